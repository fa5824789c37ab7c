/*
 * Decides which blocking cause, if any, a catalog word carries, and turns causes and unsupported
 * words into text. Each vocabulary has two overloads chosen by enum type: `wireBlockingCause` for
 * a known word, which may answer with no cause, and `unsupportedWireBlockingCause` for a word
 * outside the vocabulary, which returns a cause in every case. An unrecognized word is thus
 * treated as blocking, not ignored.
 */
#include "core/services/extensions/extension_wire_vocabulary.h"

#include "core/foundation/enum_names.h"

namespace velnor {

std::string_view rawValue(ExtensionBlockingCause cause) {
    return enumName(cause);
}

// Reverse of `rawValue`; a name that belongs to no cause gives an empty optional.
std::optional<ExtensionBlockingCause> extensionBlockingCauseFromRaw(std::string_view raw) {
    return enumFromName<ExtensionBlockingCause>(raw);
}

// Returns the token unchanged or one fixed word, never a trimmed or partly cleaned token:
// `beta-2.1` comes back as it is, `beta 2` becomes `unrecognized` because of the space.
std::string extensionUnsupportedToken(std::string_view token) {
    static constexpr std::size_t kMaximumTokenBytes = 64;
    if (token.empty())
        return "unrecognized";
    for (const char ch : token) {
        // As an unsigned value, each byte of a non-ASCII UTF-8 letter is 128 or more and misses
        // every range, whether or not plain char is signed.
        const auto c = static_cast<unsigned char>(ch);
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!allowed)
            return "unrecognized";
    }
    // Only ASCII is left at this point, so bytes equal characters: 64 are kept, 65 are not.
    if (token.size() > kMaximumTokenBytes)
        return "unrecognized";
    return std::string(token);
}

using C = ExtensionBlockingCause;

// The parameter has no name because only its type matters: no known package kind blocks.
std::optional<C> wireBlockingCause(ExtensionPackageKindWord) {
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionPackageKindWord) {
    return C::unsupportedValue;
}

std::optional<C> wireBlockingCause(ExtensionDefinitionLifecycleWord w) {
    // Without a default label, a compiler with switch warnings enabled can point out an enumerator
    // added without a case.
    switch (w) {
        case ExtensionDefinitionLifecycleWord::draft:
            return C::notPublished;
        case ExtensionDefinitionLifecycleWord::revoked:
            return C::revoked;
        case ExtensionDefinitionLifecycleWord::active:
        case ExtensionDefinitionLifecycleWord::deprecated:
            return std::nullopt;
    }
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionDefinitionLifecycleWord) {
    return C::unsupportedValue;
}

std::optional<C> wireBlockingCause(ExtensionVersionLifecycleWord w) {
    switch (w) {
        case ExtensionVersionLifecycleWord::draft:
            return C::notPublished;
        case ExtensionVersionLifecycleWord::quarantined:
            return C::quarantined;
        case ExtensionVersionLifecycleWord::revoked:
            return C::revoked;
        // Deprecated counts like published here: it brings no blocking cause.
        case ExtensionVersionLifecycleWord::published:
        case ExtensionVersionLifecycleWord::deprecated:
            return std::nullopt;
    }
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionVersionLifecycleWord) {
    return C::unsupportedValue;
}

// Known source kinds carry no cause, and the same goes for the execution modes and the effect,
// egress and data classes below.
std::optional<C> wireBlockingCause(ExtensionSourceKindWord) {
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionSourceKindWord) {
    return C::unsupportedValue;
}
std::optional<C> wireBlockingCause(ExtensionExecutionModeWord) {
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionExecutionModeWord) {
    return C::unsupportedValue;
}
std::optional<C> wireBlockingCause(ExtensionEffectClassWord) {
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionEffectClassWord) {
    return C::unsupportedValue;
}
std::optional<C> wireBlockingCause(ExtensionEgressClassWord) {
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionEgressClassWord) {
    return C::unsupportedValue;
}
std::optional<C> wireBlockingCause(ExtensionDataClassWord) {
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionDataClassWord) {
    return C::unsupportedValue;
}

// Both skill scopes block although they are known words; `support` gives the text for each and
// must be kept in step.
std::optional<C> wireBlockingCause(ExtensionInstallationScopeWord w) {
    switch (w) {
        case ExtensionInstallationScopeWord::workspaceSkill:
        case ExtensionInstallationScopeWord::personalSkill:
            return C::unsupportedScope;
        case ExtensionInstallationScopeWord::system:
        case ExtensionInstallationScopeWord::workspacePlugin:
            return std::nullopt;
    }
    return std::nullopt;
}
// Differs from the other vocabularies: an unrecognized scope reports `unsupportedScope`, the same
// cause as the known skill scopes.
C unsupportedWireBlockingCause(ExtensionInstallationScopeWord) {
    return C::unsupportedScope;
}

std::optional<C> wireBlockingCause(ExtensionEvidenceStateWord w) {
    switch (w) {
        // This `unknown` is a word of the vocabulary and means evidence not verified; a word
        // outside the vocabulary yields `unsupportedValue` instead.
        case ExtensionEvidenceStateWord::unknown:
        case ExtensionEvidenceStateWord::unverified:
            return C::evidenceNotVerified;
        case ExtensionEvidenceStateWord::invalid:
            return C::quarantined;
        case ExtensionEvidenceStateWord::verified:
            return std::nullopt;
    }
    return std::nullopt;
}
C unsupportedWireBlockingCause(ExtensionEvidenceStateWord) {
    return C::unsupportedValue;
}

// Gives a text for exactly those scopes that have a blocking cause, and an empty result for
// `system` and `workspacePlugin`.
ExtensionScopeSupport support(const ExtensionInstallationScope& scope) {
    const auto known = scope.known();
    if (!known)
        return {"unrecognized installation scope"};
    switch (*known) {
        case ExtensionInstallationScopeWord::system:
        case ExtensionInstallationScopeWord::workspacePlugin:
            return {};
        case ExtensionInstallationScopeWord::workspaceSkill:
            return {"no tenant authority for skill installation exists"};
        case ExtensionInstallationScopeWord::personalSkill:
            return {"no user-private tenant persistence exists"};
    }
    return {"unrecognized installation scope"};
}

}  // namespace velnor
