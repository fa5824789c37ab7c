#pragma once

// The one gate through which extension-catalog JSON is read, from the backend or back out of the
// sealed cache: the body is size-bounded before parsing, scanned to a bounded depth for keys that
// would claim authority (grants, roles, installation or enablement flags, which are never taken
// from a catalog answer), and only then handed to a record decoder. Also the checks the record
// decoders share and the error vocabulary of the whole catalog.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/foundation/enum_names.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

enum class ExtensionCatalogDecodingError {
    missingField,
    invalidType,
    invalidLength,
    invalidID,
    invalidVersion,
    floatingVersion,
    forbiddenAuthorityKey,
    invalidDigest,
    invalidEvidence,
    ambiguousTenantScope,
    unsupportedContractVersion,
    missingReadinessReason,
};
constexpr auto enumNames(ExtensionCatalogDecodingError) {
    using E = ExtensionCatalogDecodingError;
    return std::array{std::pair{E::missingField, "missingField"},
                      std::pair{E::invalidType, "invalidType"},
                      std::pair{E::invalidLength, "invalidLength"},
                      std::pair{E::invalidID, "invalid_id"},
                      std::pair{E::invalidVersion, "invalid_version"},
                      std::pair{E::floatingVersion, "floating_version"},
                      std::pair{E::forbiddenAuthorityKey, "forbidden_authority_key"},
                      std::pair{E::invalidDigest, "invalid_digest"},
                      std::pair{E::invalidEvidence, "invalid_evidence"},
                      std::pair{E::ambiguousTenantScope, "ambiguous_tenant_scope"},
                      std::pair{E::unsupportedContractVersion, "unsupported_contract_version"},
                      std::pair{E::missingReadinessReason, "missing_readiness_reason"}};
}

// Thrown inside the record decoders; a DecodingError so that generic readers treat it as one.
// Callers outside the decoders get an `ExtensionDecodeResult` instead.
class ExtensionCatalogDecodingFailure : public DecodingError {
  public:
    explicit ExtensionCatalogDecodingFailure(ExtensionCatalogDecodingError error)
        : DecodingError(std::string(enumName(error))), error_(error) {}
    ExtensionCatalogDecodingError error() const noexcept { return error_; }

  private:
    ExtensionCatalogDecodingError error_;
};

[[noreturn]] inline void throwCatalogError(ExtensionCatalogDecodingError error) {
    throw ExtensionCatalogDecodingFailure(error);
}

// Why a decode failed: a catalog error, or (no `catalogError`) the JSON reader's own error for a
// missing key, a wrong type or an unreadable tenant identifier, described in `detail`.
struct ExtensionDecodeFailure {
    std::optional<ExtensionCatalogDecodingError> catalogError;
    std::string detail;
    bool operator==(const ExtensionDecodeFailure&) const = default;
};

// A whole record or a failure; never a partial record.
template <typename T>
class ExtensionDecodeResult {
  public:
    ExtensionDecodeResult(T value) : value_(std::move(value)) {}               // NOLINT
    ExtensionDecodeResult(ExtensionDecodeFailure f) : value_(std::move(f)) {}  // NOLINT
    bool ok() const { return std::holds_alternative<T>(value_); }
    const T* value() const { return std::get_if<T>(&value_); }
    const ExtensionDecodeFailure* failure() const {
        return std::get_if<ExtensionDecodeFailure>(&value_);
    }
    std::optional<ExtensionCatalogDecodingError> catalogError() const {
        const auto* f = failure();
        return f ? f->catalogError : std::nullopt;
    }

  private:
    std::variant<T, ExtensionDecodeFailure> value_;
};

struct ExtensionCatalogWire {
    static constexpr std::size_t maximumRows = 128;
    static constexpr std::size_t maximumResponseBytes = 262144;
    static constexpr std::size_t maximumDisplayTextBytes = 512;
    static constexpr std::size_t maximumReasons = 64;
    static constexpr int scanDepthLimit = 32;

    // The 16 keys in wire form and the same run through camel casing: 21 distinct texts.
    static const std::array<std::string, 16>& forbiddenAuthorityKeysWireForm();
    static const std::array<std::string, 16>& forbiddenAuthorityKeys();
    static std::string camelCased(std::string_view text);

    // Size bound, parse (a scalar at top level allowed) and scan. Nothing on success.
    static std::optional<ExtensionCatalogDecodingError> rejectForbiddenAuthorityKeys(
        std::string_view bytes);
    // The same, returning the parsed document for decoding; throws
    // ExtensionCatalogDecodingFailure.
    static JsonDocument parseGuarded(std::string_view bytes);

    // The guarded entry point: `T::decodeJson(const JsonValue&)` runs only on a scanned document.
    template <typename T>
    static ExtensionDecodeResult<T> decode(std::string_view bytes) {
        return run<T>([&] {
            const JsonDocument document = parseGuarded(bytes);
            return T::decodeJson(document.root());
        });
    }

    // Runs a throwing decoder and folds its failure into a result.
    template <typename T, typename F>
    static ExtensionDecodeResult<T> run(F&& decoder) {
        try {
            return decoder();
        } catch (const ExtensionCatalogDecodingFailure& e) {
            return ExtensionDecodeFailure{e.error(), e.detail()};
        } catch (const DecodingError& e) {
            return ExtensionDecodeFailure{std::nullopt, e.detail()};
        }
    }

    // Only asked after the semantic-version rule refused a text: floating or merely invalid.
    static bool isFloatingVersionAlias(std::string_view text);
    // Throws missingField (blank) or invalidLength (over 512 bytes, untrimmed).
    static void requireDisplayText(std::string_view text);
    // The record's flat "kind", "id", "version": version judged first, then kind, then id.
    static ExtensionSelection decodeSelection(const JsonValue& record);
    static void encode(const ExtensionSelection& selection, JsonWriter& writer);

    // Shared field rules of the record decoders.
    static PluginID requirePluginID(std::string_view text);
    static SkillID requireSkillID(std::string_view text);
    static SemanticVersion requireVersion(std::string_view text);
};

// Encodes any catalog value to its JSON text.
template <typename T>
std::string encodeCatalogJson(const T& value) {
    std::string out;
    JsonWriter writer(out);
    value.encodeJson(writer);
    return out;
}

}  // namespace velnor
