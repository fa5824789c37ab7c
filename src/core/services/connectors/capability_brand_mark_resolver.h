#pragma once

// Turns a brand reference into the mark a view draws: the approved local asset when exactly one
// approved record names the subject, else a neutral mark that says why. Never reads files.

#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/services/connectors/capability_brand.h"

namespace velnor {

enum class CapabilityBrandFallbackReason {
    unknownIdentity,
    unresolvedAlias,
    proxyIdentity,
    missingManifestEntry,
    ambiguousManifestEntry
};

constexpr auto enumNames(CapabilityBrandFallbackReason) {
    using R = CapabilityBrandFallbackReason;
    return std::array{std::pair{R::unknownIdentity, "unknownIdentity"},
                      std::pair{R::unresolvedAlias, "unresolvedAlias"},
                      std::pair{R::proxyIdentity, "proxyIdentity"},
                      std::pair{R::missingManifestEntry, "missingManifestEntry"},
                      std::pair{R::ambiguousManifestEntry, "ambiguousManifestEntry"}};
}

// A reason is written as its raw value; reading any other text, at `path`, is a data-corrupted
// error, and a value that is no text a type mismatch.
Json encodeBrand(CapabilityBrandFallbackReason reason);
CapabilityBrandFallbackReason decodeBrandFallbackReason(const Json& j,
                                                        const std::vector<std::string>& path);

struct CapabilityBrandMark {
    std::optional<CapabilityBrandIdentity> identity;
    std::optional<CapabilityBrandKind> kind;
    // The artwork (whose accessible name is its record's label), or the neutral mark's reason.
    std::variant<CapabilityBrandAssetRecord, CapabilityBrandFallbackReason> content;
    bool operator==(const CapabilityBrandMark&) const = default;
    // The content's case index, then its payload.
    std::size_t hashValue() const;
};

class CapabilityBrandMarkResolver {
  public:
    // A subject named by two or more records is ambiguous and never drawn with artwork.
    explicit CapabilityBrandMarkResolver(const std::vector<CapabilityBrandAssetRecord>& records);
    static CapabilityBrandMarkResolver admitted(const std::vector<CapabilityBrandAssetRecord>& r) {
        return CapabilityBrandMarkResolver(r);
    }
    // The application's resolver: no records yet, so every brand is drawn neutral.
    static const CapabilityBrandMarkResolver& production();

    std::size_t admittedRecordCount() const { return recordsBySubject_.size(); }
    CapabilityBrandMark resolve(const CapabilityBrandReference& reference) const;

  private:
    CapabilityBrandMark resolveIdentity(const CapabilityBrandIdentity& identity) const;

    std::unordered_map<CapabilityBrandSubjectID, CapabilityBrandAssetRecord,
                       CapabilityBrandSubjectIDHash>
        recordsBySubject_;
    std::unordered_set<CapabilityBrandSubjectID, CapabilityBrandSubjectIDHash> ambiguousSubjects_;
};

}  // namespace velnor
