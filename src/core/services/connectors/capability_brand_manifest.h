#pragma once

// The list of approved local brand assets, a JSON resource of the application. The decoder is
// strict: every record valid, no value shaped like a URL, each subject once, and no top-level key
// beyond the three it defines.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/services/connectors/capability_brand.h"

namespace velnor {

class CapabilityBrandManifestError : public Error {
  public:
    struct MalformedJSON {
        std::string description;
        bool operator==(const MalformedJSON&) const = default;
    };
    struct UnknownTopLevelKey {
        std::string key;
        bool operator==(const UnknownTopLevelKey&) const = default;
    };
    struct UnsupportedSchemaVersion {
        std::int64_t version = 0;
        bool operator==(const UnsupportedSchemaVersion&) const = default;
    };
    struct MalformedRecord {
        std::int64_t index = 0;
        std::string reason;
        bool operator==(const MalformedRecord&) const = default;
    };
    struct URLShapedValue {
        std::int64_t index = 0;
        std::string field;
        bool operator==(const URLShapedValue&) const = default;
    };
    struct DuplicateSubjectID {
        CapabilityBrandKind kind = CapabilityBrandKind::connector;
        std::string stableID;
        bool operator==(const DuplicateSubjectID&) const = default;
    };
    using Case = std::variant<MalformedJSON, UnknownTopLevelKey, UnsupportedSchemaVersion,
                              MalformedRecord, URLShapedValue, DuplicateSubjectID>;

    explicit CapabilityBrandManifestError(Case error);
    const Case& error() const noexcept { return error_; }
    // The case name: "malformedJSON", "unknownTopLevelKey", ...
    std::string_view reasonCode() const;
    bool operator==(const CapabilityBrandManifestError& other) const {
        return error_ == other.error_;
    }

  private:
    Case error_;
};

struct CapabilityBrandManifest {
    static constexpr std::int64_t supportedSchemaVersion = 1;
    static constexpr std::string_view resourceName = "capability-brand-manifest";
    static constexpr std::string_view resourceExtension = "json";

    std::int64_t schemaVersion = supportedSchemaVersion;
    std::vector<CapabilityBrandAssetRecord> records;  // document order

    // Throws CapabilityBrandManifestError.
    static CapabilityBrandManifest decode(std::string_view bytes);
    bool operator==(const CapabilityBrandManifest&) const = default;
};

// "typeMismatch:" and the path, "missingKey:" and the path ending in the key, ..., "root" for
// an empty path.
std::string describeBrandDecodingError(const BrandDecodingError& error);

}  // namespace velnor
