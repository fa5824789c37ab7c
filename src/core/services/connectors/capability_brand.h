#pragma once

// The records behind a connector's, plugin's or skill's brand mark: what a brand belongs to, how
// callers point at it, and an approved local asset with its images per appearance, its accessible
// name and why it may be shown. Every record is valid by construction: the makers give nothing,
// and the decoders a BrandDecodingError, for invalid input.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/foundation/enum_names.h"
#include "core/foundation/error.h"
#include "core/models/hashing.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// Trims white space and newlines (category Z, U+0009 to U+000D, U+0085); nothing for an empty
// result, for one holding a control or format character, or, in exact mode, for one that needed
// trimming.
std::optional<std::string> normalizedOpaqueValue(std::string_view text, bool requireExactInput);

// A decoding failure with its kind, the coding path from the document root (keys and array
// positions) and the record's fixed message.
class BrandDecodingError : public Error {
  public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    BrandDecodingError(Kind kind, std::vector<std::string> path, std::string message);
    Kind kind() const noexcept { return kind_; }
    // For keyNotFound, the missing key is the last component.
    const std::vector<std::string>& path() const noexcept { return path_; }
    const std::string& message() const noexcept { return message_; }

  private:
    Kind kind_;
    std::vector<std::string> path_;
    std::string message_;
};

enum class CapabilityBrandKind { connector, plugin, skill };
constexpr auto enumNames(CapabilityBrandKind) {
    using K = CapabilityBrandKind;
    return std::array{std::pair{K::connector, "connector"}, std::pair{K::plugin, "plugin"},
                      std::pair{K::skill, "skill"}};
}

enum class CapabilityBrandAssetFormat { png, pdf };
constexpr auto enumNames(CapabilityBrandAssetFormat) {
    using F = CapabilityBrandAssetFormat;
    return std::array{std::pair{F::png, "png"}, std::pair{F::pdf, "pdf"}};
}

enum class CapabilityBrandAppearance { light, dark };
constexpr auto enumNames(CapabilityBrandAppearance) {
    using A = CapabilityBrandAppearance;
    return std::array{std::pair{A::light, "light"}, std::pair{A::dark, "dark"}};
}

class CapabilityBrandSubjectID {
  public:
    static std::optional<CapabilityBrandSubjectID> make(CapabilityBrandKind kind,
                                                        std::string_view stableID);
    CapabilityBrandKind kind() const { return kind_; }
    const std::string& stableID() const { return stableID_; }
    bool operator==(const CapabilityBrandSubjectID&) const = default;
    std::size_t hashValue() const { return Hasher().combine(kind_).combine(stableID_).value(); }

  private:
    CapabilityBrandSubjectID(CapabilityBrandKind kind, std::string stableID)
        : kind_(kind), stableID_(std::move(stableID)) {}
    CapabilityBrandKind kind_;
    std::string stableID_;
};

struct CapabilityBrandSubjectIDHash {
    std::size_t operator()(const CapabilityBrandSubjectID& id) const;
};

class CapabilityBrandIdentity {
  public:
    // A display name that fails the opaque-value rule becomes absent; never fails.
    CapabilityBrandIdentity(CapabilityBrandSubjectID subjectID,
                            std::optional<std::string_view> displayNameSnapshot);
    const CapabilityBrandSubjectID& subjectID() const { return subjectID_; }
    const std::optional<std::string>& displayNameSnapshot() const { return displayName_; }
    CapabilityBrandKind kind() const { return subjectID_.kind(); }
    bool operator==(const CapabilityBrandIdentity&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(subjectID_.kind())
            .combine(subjectID_.stableID())
            .combine(displayName_)
            .value();
    }

  private:
    CapabilityBrandSubjectID subjectID_;
    std::optional<std::string> displayName_;
};

// How a caller points at a brand. Not serialised.
struct CapabilityBrandReference {
    struct Canonical {
        CapabilityBrandIdentity identity;
        bool operator==(const Canonical&) const = default;
    };
    struct MappedAlias {
        std::string aliasID;
        CapabilityBrandIdentity canonical;
        bool operator==(const MappedAlias&) const = default;
    };
    struct UnresolvedAlias {
        CapabilityBrandKind kind;
        bool operator==(const UnresolvedAlias&) const = default;
    };
    struct Proxy {
        CapabilityBrandKind kind;
        std::string rawID;
        bool operator==(const Proxy&) const = default;
    };
    struct Unknown {
        std::optional<CapabilityBrandKind> kind;
        bool operator==(const Unknown&) const = default;
    };
    std::variant<Canonical, MappedAlias, UnresolvedAlias, Proxy, Unknown> value;
    bool operator==(const CapabilityBrandReference&) const = default;
    // The case index, then the case's fields in order.
    std::size_t hashValue() const;
};

class CapabilityBrandAssetKey {
  public:
    // A pathless local basename: lower-case ASCII letters, digits and inner hyphens.
    static std::optional<CapabilityBrandAssetKey> make(std::string_view resourceName,
                                                       CapabilityBrandAssetFormat format);
    const std::string& resourceName() const { return resourceName_; }
    CapabilityBrandAssetFormat format() const { return format_; }
    bool operator==(const CapabilityBrandAssetKey&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(resourceName_).combine(format_).value();
    }

  private:
    CapabilityBrandAssetKey(std::string name, CapabilityBrandAssetFormat format)
        : resourceName_(std::move(name)), format_(format) {}
    std::string resourceName_;
    CapabilityBrandAssetFormat format_;
};

class CapabilityBrandAssetVariant {
  public:
    // The digest as 64 lower-case hexadecimal digits.
    static std::optional<CapabilityBrandAssetVariant> make(CapabilityBrandAssetKey key,
                                                           std::string_view sha256);
    const CapabilityBrandAssetKey& key() const { return key_; }
    const std::string& sha256() const { return sha256_; }
    bool operator==(const CapabilityBrandAssetVariant&) const = default;
    std::size_t hashValue() const { return Hasher().combine(key_).combine(sha256_).value(); }

  private:
    CapabilityBrandAssetVariant(CapabilityBrandAssetKey key, std::string sha256)
        : key_(std::move(key)), sha256_(std::move(sha256)) {}
    CapabilityBrandAssetKey key_;
    std::string sha256_;
};

class CapabilityBrandAssetVariants {
  public:
    // At least one image.
    static std::optional<CapabilityBrandAssetVariants> make(
        std::optional<CapabilityBrandAssetVariant> universal,
        std::optional<CapabilityBrandAssetVariant> light,
        std::optional<CapabilityBrandAssetVariant> dark);
    const std::optional<CapabilityBrandAssetVariant>& universal() const { return universal_; }
    const std::optional<CapabilityBrandAssetVariant>& light() const { return light_; }
    const std::optional<CapabilityBrandAssetVariant>& dark() const { return dark_; }
    // The appearance's own image, else the universal one; never the other appearance's.
    const std::optional<CapabilityBrandAssetVariant>& asset(
        CapabilityBrandAppearance appearance) const;
    bool operator==(const CapabilityBrandAssetVariants&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(universal_).combine(light_).combine(dark_).value();
    }

  private:
    CapabilityBrandAssetVariants() = default;
    std::optional<CapabilityBrandAssetVariant> universal_;
    std::optional<CapabilityBrandAssetVariant> light_;
    std::optional<CapabilityBrandAssetVariant> dark_;
};

class CapabilityBrandAssetProvenance {
  public:
    // Required texts trimmed by the opaque-value rule; a failing trademark text becomes absent.
    static std::optional<CapabilityBrandAssetProvenance> make(
        std::string_view manifestEntryID, std::string_view sourceReference,
        std::string_view licenseReference, std::optional<std::string_view> trademarkReference,
        std::string_view approvalReceiptReference);
    const std::string& manifestEntryID() const { return manifestEntryID_; }
    const std::string& sourceReference() const { return sourceReference_; }
    const std::string& licenseReference() const { return licenseReference_; }
    const std::optional<std::string>& trademarkReference() const { return trademarkReference_; }
    const std::string& approvalReceiptReference() const { return approvalReceiptReference_; }
    bool operator==(const CapabilityBrandAssetProvenance&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(manifestEntryID_)
            .combine(sourceReference_)
            .combine(licenseReference_)
            .combine(trademarkReference_)
            .combine(approvalReceiptReference_)
            .value();
    }

  private:
    CapabilityBrandAssetProvenance() = default;
    std::string manifestEntryID_;
    std::string sourceReference_;
    std::string licenseReference_;
    std::optional<std::string> trademarkReference_;
    std::string approvalReceiptReference_;
};

class CapabilityBrandAssetRecord {
  public:
    static std::optional<CapabilityBrandAssetRecord> make(
        CapabilityBrandSubjectID subjectID, std::string_view accessibilityLabel,
        CapabilityBrandAssetVariants variants, CapabilityBrandAssetProvenance provenance);
    const CapabilityBrandSubjectID& subjectID() const { return subjectID_; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    const CapabilityBrandAssetVariants& variants() const { return variants_; }
    const CapabilityBrandAssetProvenance& provenance() const { return provenance_; }
    bool operator==(const CapabilityBrandAssetRecord&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(subjectID_)
            .combine(accessibilityLabel_)
            .combine(variants_)
            .combine(provenance_)
            .value();
    }

  private:
    CapabilityBrandAssetRecord(CapabilityBrandSubjectID subjectID, std::string label,
                               CapabilityBrandAssetVariants variants,
                               CapabilityBrandAssetProvenance provenance)
        : subjectID_(std::move(subjectID)),
          accessibilityLabel_(std::move(label)),
          variants_(std::move(variants)),
          provenance_(std::move(provenance)) {}
    CapabilityBrandSubjectID subjectID_;
    std::string accessibilityLabel_;
    CapabilityBrandAssetVariants variants_;
    CapabilityBrandAssetProvenance provenance_;
};

// Decoders that keep the coding path: `path` is where `j` sits in the document. They ignore keys
// they do not name and throw BrandDecodingError.
CapabilityBrandSubjectID decodeBrandSubjectID(const Json& j, std::vector<std::string>& path);
CapabilityBrandIdentity decodeBrandIdentity(const Json& j, std::vector<std::string>& path);
CapabilityBrandAssetRecord decodeBrandAssetRecord(const Json& j, std::vector<std::string>& path);

Json encodeBrand(const CapabilityBrandSubjectID& id);
Json encodeBrand(const CapabilityBrandIdentity& identity);
Json encodeBrand(const CapabilityBrandAssetRecord& record);

}  // namespace velnor
