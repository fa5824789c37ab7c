/*
 * Turns catalog words into typed values that survive words the client has never seen. fromWire
 * scans the wireWords table of an enumeration and holds either the matching enumerator or a
 * cleaned token; wireValue goes the other way, and blockingCause chooses between the hook for
 * known words and the hook for unsupported ones. The enumerations below plug into the template
 * through overloads in the same namespace, so a new one needs an enum, its word table and, where
 * use can be blocked, the two cause functions.
 */
#pragma once

// The words the extension catalog sends about plugins and skills. Every enumeration here is open:
// a word the client does not know is kept (as `unsupported`) instead of failing the answer, and
// that value then reports a blocking cause so nobody routes, installs or shows it as usable.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/models/hashing.h"

namespace velnor {

// Why a catalog value blocks use.
enum class ExtensionBlockingCause {
    unsupportedValue,
    notPublished,
    quarantined,
    revoked,
    evidenceNotVerified,
    unsupportedScope,
};
constexpr auto enumNames(ExtensionBlockingCause) {
    using C = ExtensionBlockingCause;
    // std::pair deduces const char* for the literals, so words of different lengths share one
    // element type and std::array can deduce its size.
    return std::array{std::pair{C::unsupportedValue, "unsupported_value"},
                      std::pair{C::notPublished, "not_published"},
                      std::pair{C::quarantined, "quarantined"},
                      std::pair{C::revoked, "revoked"},
                      std::pair{C::evidenceNotVerified, "evidence_not_verified"},
                      std::pair{C::unsupportedScope, "unsupported_scope"}};
}
// Kept by hand beside enumNames: the compiler does not notice a cause missing from either list, so
// a new enumerator has to be added to both.
inline constexpr ExtensionBlockingCause kAllExtensionBlockingCauses[] = {
    ExtensionBlockingCause::unsupportedValue,    ExtensionBlockingCause::notPublished,
    ExtensionBlockingCause::quarantined,         ExtensionBlockingCause::revoked,
    ExtensionBlockingCause::evidenceNotVerified, ExtensionBlockingCause::unsupportedScope};
std::string_view rawValue(ExtensionBlockingCause cause);
std::optional<ExtensionBlockingCause> extensionBlockingCauseFromRaw(std::string_view raw);

// The text an unsupported value keeps: the word itself when it is 1 to 64 bytes of ASCII letters,
// digits, "-", "." and "_", otherwise "unrecognized" so a hostile word never travels on.
std::string extensionUnsupportedToken(std::string_view token);

// An open wire enumeration over the known words of `Known`. A word is matched exactly (no
// trimming, no case folding). `Known` supplies, found by argument-dependent lookup:
//   constexpr auto wireWords(Known)  -> array of {Known, "word"}
// and, when the enumeration has blocking causes,
//   std::optional<ExtensionBlockingCause> wireBlockingCause(Known)
//   ExtensionBlockingCause unsupportedWireBlockingCause(Known)
template <typename Known>
class OpenWireEnumeration {
  public:
    // Implicit so that `value == Known::x` reads naturally.
    OpenWireEnumeration(Known known) : value_(known) {}  // NOLINT(google-explicit-constructor)

    // For the definition lifecycle "active" becomes the enumerator, while "Active" misses all four
    // entries and is kept as text, and "on hold" is kept as "unrecognized" because of its space.
    static OpenWireEnumeration fromWire(std::string_view word) {
        // Known{} is just a tag that selects the overload. The call depends on the template
        // parameter, so tables declared after this template are still found when it is
        // instantiated.
        for (const auto& [known, text] : wireWords(Known{}))
            if (word == std::string_view(text))
                return OpenWireEnumeration(known);
        return OpenWireEnumeration(Unsupported{extensionUnsupportedToken(word)});
    }
    // Skips the table, so unsupported("draft") does not equal the known draft, although wireValue
    // gives "draft" for both. Text that may be a known word belongs in fromWire.
    static OpenWireEnumeration unsupported(std::string_view word) {
        return OpenWireEnumeration(Unsupported{extensionUnsupportedToken(word)});
    }

    std::optional<Known> known() const {
        if (const Known* k = std::get_if<Known>(&value_))
            return *k;
        return std::nullopt;
    }
    bool isUnsupported() const { return std::holds_alternative<Unsupported>(value_); }

    // A known value yields a view of a string literal; an unsupported one yields a view into this
    // object, so copy the text if it must outlive the object or a later assignment.
    std::string_view wireValue() const {
        if (const Unsupported* u = std::get_if<Unsupported>(&value_))
            return u->rawValue;
        const Known k = std::get<Known>(value_);
        for (const auto& [known, text] : wireWords(Known{}))
            if (known == k)
                return text;
        return {};
    }

    // Exists only for enumerations that supply wireBlockingCause. The constraint tests that one
    // function, so the unsupported hook has to be declared along with it.
    std::optional<ExtensionBlockingCause> blockingCause() const requires requires(Known k) {
        wireBlockingCause(k);
    }
    {
        // Tested first because std::get<Known> throws on a value holding text. The hook returns a
        // plain cause and not an optional, so an unknown word cannot come out as unblocked.
        if (isUnsupported())
            return unsupportedWireBlockingCause(Known{});
        return wireBlockingCause(std::get<Known>(value_));
    }

    // Agrees with operator==: equal tokens hash alike, and so do equal enumerators, whose hash is
    // their ordinal (1 for active in the definition lifecycle). Reordering an enumeration changes
    // these hashes, so do not store them.
    std::size_t hashValue() const {
        if (const Unsupported* u = std::get_if<Unsupported>(&value_))
            return std::hash<std::string>{}(u->rawValue) ^ 0x9e3779b97f4a7c15ULL;
        return static_cast<std::size_t>(std::get<Known>(value_));
    }
    // Unsupported values compare by their kept token: "a b" and "c/d" both become "unrecognized"
    // and are therefore equal.
    bool operator==(const OpenWireEnumeration&) const = default;

  private:
    // Private, so outside text can enter only through fromWire and unsupported, both of which pass
    // it through extensionUnsupportedToken first.
    struct Unsupported {
        std::string rawValue;
        bool operator==(const Unsupported&) const = default;
    };
    explicit OpenWireEnumeration(Unsupported u) : value_(std::move(u)) {}
    std::variant<Known, Unsupported> value_;
};

// ---- the known words ----------------------------------------------------------------------

enum class ExtensionPackageKindWord { declarativeManifest };
constexpr auto wireWords(ExtensionPackageKindWord) {
    return std::array{
        std::pair{ExtensionPackageKindWord::declarativeManifest, "declarative_manifest"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionPackageKindWord);
// The argument carries no information: blockingCause passes Known{}, the first enumerator. An
// implementation must answer for the whole type and not read it as the catalog's word.
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionPackageKindWord);
using ExtensionPackageKind = OpenWireEnumeration<ExtensionPackageKindWord>;

// A definition is active where a version is published, so "published" or "quarantined" is an
// unsupported word here.
enum class ExtensionDefinitionLifecycleWord { draft, active, deprecated, revoked };
constexpr auto wireWords(ExtensionDefinitionLifecycleWord) {
    using W = ExtensionDefinitionLifecycleWord;
    return std::array{std::pair{W::draft, "draft"}, std::pair{W::active, "active"},
                      std::pair{W::deprecated, "deprecated"}, std::pair{W::revoked, "revoked"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionDefinitionLifecycleWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionDefinitionLifecycleWord);
using ExtensionDefinitionLifecycle = OpenWireEnumeration<ExtensionDefinitionLifecycleWord>;

enum class ExtensionVersionLifecycleWord { draft, published, deprecated, quarantined, revoked };
constexpr auto wireWords(ExtensionVersionLifecycleWord) {
    using W = ExtensionVersionLifecycleWord;
    return std::array{std::pair{W::draft, "draft"}, std::pair{W::published, "published"},
                      std::pair{W::deprecated, "deprecated"},
                      std::pair{W::quarantined, "quarantined"}, std::pair{W::revoked, "revoked"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionVersionLifecycleWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionVersionLifecycleWord);
using ExtensionVersionLifecycle = OpenWireEnumeration<ExtensionVersionLifecycleWord>;

enum class ExtensionSourceKindWord { system, workspaceCustom };
constexpr auto wireWords(ExtensionSourceKindWord) {
    using W = ExtensionSourceKindWord;
    // The lookup compares the wire text, not the enumerator name, so "workspaceCustom" would not
    // match.
    return std::array{std::pair{W::system, "system"},
                      std::pair{W::workspaceCustom, "workspace_custom"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionSourceKindWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionSourceKindWord);
using ExtensionSourceKind = OpenWireEnumeration<ExtensionSourceKindWord>;

enum class ExtensionExecutionModeWord { promptOnly, toolBound };
constexpr auto wireWords(ExtensionExecutionModeWord) {
    using W = ExtensionExecutionModeWord;
    return std::array{std::pair{W::promptOnly, "prompt_only"},
                      std::pair{W::toolBound, "tool_bound"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionExecutionModeWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionExecutionModeWord);
using ExtensionExecutionMode = OpenWireEnumeration<ExtensionExecutionModeWord>;

// The order is no ranking: OpenWireEnumeration offers equality but no less-than.
enum class ExtensionEffectClassWord { read, write, external, admin };
constexpr auto wireWords(ExtensionEffectClassWord) {
    using W = ExtensionEffectClassWord;
    return std::array{std::pair{W::read, "read"}, std::pair{W::write, "write"},
                      std::pair{W::external, "external"}, std::pair{W::admin, "admin"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionEffectClassWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionEffectClassWord);
using ExtensionEffectClass = OpenWireEnumeration<ExtensionEffectClassWord>;

enum class ExtensionEgressClassWord {
    // A known word like the others, so a declared "none" stays distinct from a word the client
    // cannot read.
    none,
    workspaceInternal,
    firstPartyService,
    namedExternalProvider
};
constexpr auto wireWords(ExtensionEgressClassWord) {
    using W = ExtensionEgressClassWord;
    return std::array{std::pair{W::none, "none"},
                      std::pair{W::workspaceInternal, "workspace_internal"},
                      std::pair{W::firstPartyService, "first_party_service"},
                      std::pair{W::namedExternalProvider, "named_external_provider"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionEgressClassWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionEgressClassWord);
using ExtensionEgressClass = OpenWireEnumeration<ExtensionEgressClassWord>;

// Labels only: the data classes are never compared by level.
enum class ExtensionDataClassWord { d0, d1, d2, d3, d4 };
constexpr auto wireWords(ExtensionDataClassWord) {
    using W = ExtensionDataClassWord;
    // The capital letter matters: "d0" matches nothing and is kept as unsupported text.
    return std::array{std::pair{W::d0, "D0"}, std::pair{W::d1, "D1"}, std::pair{W::d2, "D2"},
                      std::pair{W::d3, "D3"}, std::pair{W::d4, "D4"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionDataClassWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionDataClassWord);
using ExtensionDataClass = OpenWireEnumeration<ExtensionDataClassWord>;

// "system" is also a source kind, but the two aliases are separate types, so comparing a scope
// with a source kind does not compile.
enum class ExtensionInstallationScopeWord {
    system,
    workspacePlugin,
    workspaceSkill,
    personalSkill
};
constexpr auto wireWords(ExtensionInstallationScopeWord) {
    using W = ExtensionInstallationScopeWord;
    return std::array{std::pair{W::system, "system"},
                      std::pair{W::workspacePlugin, "workspace_plugin"},
                      std::pair{W::workspaceSkill, "workspace_skill"},
                      std::pair{W::personalSkill, "personal_skill"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionInstallationScopeWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionInstallationScopeWord);
using ExtensionInstallationScope = OpenWireEnumeration<ExtensionInstallationScopeWord>;

// The catalog can send "unknown" as a word of its own; fromWire then gives a known value, and
// isUnsupported() is false for it.
enum class ExtensionEvidenceStateWord { unknown, unverified, invalid, verified };
constexpr auto wireWords(ExtensionEvidenceStateWord) {
    using W = ExtensionEvidenceStateWord;
    return std::array{std::pair{W::unknown, "unknown"}, std::pair{W::unverified, "unverified"},
                      std::pair{W::invalid, "invalid"}, std::pair{W::verified, "verified"}};
}
std::optional<ExtensionBlockingCause> wireBlockingCause(ExtensionEvidenceStateWord);
ExtensionBlockingCause unsupportedWireBlockingCause(ExtensionEvidenceStateWord);
using ExtensionEvidenceState = OpenWireEnumeration<ExtensionEvidenceStateWord>;

// No blocking cause: the trust root is shown, never judged here.
enum class ExtensionTrustRootKindWord { firstPartyInTree };
// With no wireBlockingCause overload for this enumeration, calling blockingCause() on
// ExtensionTrustRootKind does not compile.
constexpr auto wireWords(ExtensionTrustRootKindWord) {
    return std::array{
        std::pair{ExtensionTrustRootKindWord::firstPartyInTree, "first_party_in_tree"}};
}
using ExtensionTrustRootKind = OpenWireEnumeration<ExtensionTrustRootKindWord>;

// Whether an installation scope can be installed into at all, with the sentence saying why not.
struct ExtensionScopeSupport {
    std::optional<std::string> blockedBy;  // nothing: supported
    // Tests presence, not content: an empty sentence would still count as blocked.
    bool isSupported() const { return !blockedBy.has_value(); }
    std::size_t hashValue() const { return Hasher().combine(blockedBy).value(); }
    bool operator==(const ExtensionScopeSupport&) const = default;
};
ExtensionScopeSupport support(const ExtensionInstallationScope& scope);

}  // namespace velnor
