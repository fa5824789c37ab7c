#pragma once

// The skill library the plugins-and-skills page lists: the built-in skills, built once from the
// generated capability catalogue. Every row is validated with the rules applied to server data;
// rows that cannot be trusted are recorded as rejections, and values this build does not
// recognise stay in the entry as unsupported with a blocking cause, never dropped silently.
// The wire values are the extension catalogue's open vocabulary.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/generated/capability_catalog_generated.h"
#include "core/models/hashing.h"
#include "core/models/skill_catalog.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/extensions/extension_wire_vocabulary.h"

namespace velnor {

// How an entry runs, as the page presents it.
struct SkillExecutionModePresentation {
    enum class Kind {
        toolBound,
        toolBoundUndeclaredBinding,
        // Tool-bound, but the contract status is missing or not a value this build knows, so
        // whether the binding is declared is not yet answered.
        toolBoundNotYetAnswered,
        unsupported,
        promptOnly,
    };
    Kind kind = Kind::promptOnly;
    std::string payload;  // the tool name, or the unsupported raw value

    static SkillExecutionModePresentation derive(
        const ExtensionExecutionMode& executionMode, const std::optional<std::string>& toolBinding,
        const std::optional<std::string>& toolContractStatus);

    bool isToolBound() const;
    std::string label() const;
    bool mayStateConsequences() const {
        return kind == Kind::toolBound || kind == Kind::promptOnly;
    }
    std::optional<std::string> boundToolName() const;
    std::optional<ExtensionBlockingCause> blockingCause() const;
    std::string accessibleDescription() const;
    bool operator==(const SkillExecutionModePresentation&) const = default;
    std::size_t hashValue() const { return Hasher().combine(kind).combine(payload).value(); }
};

enum class SkillLibraryState {
    builtIn,
    installed,
    assigned,
    ready,
    needsConnection,
    needsAuthorization,
    runtimeUnavailable,
    incompatible,
    disabled,
    revoked,
};
namespace skill_library_state {
std::string_view rawValue(SkillLibraryState state);
std::optional<SkillLibraryState> fromRawValue(std::string_view raw);
std::string_view label(SkillLibraryState state);
std::string_view meaning(SkillLibraryState state);
}  // namespace skill_library_state

struct SkillLibraryEntry {
    SkillID skillID;
    std::string displayName;
    std::string blurb;
    SkillCategory category;
    SemanticVersion version;
    ExtensionSourceKind source;
    ExtensionDefinitionLifecycle lifecycle;
    SkillExecutionModePresentation executionMode;
    std::optional<ExtensionEffectClass> declaredEffect;
    std::optional<ExtensionEgressClass> declaredEgress;
    std::optional<ExtensionDataClass> declaredDataClass;
    std::int64_t catalogRevision = 0;

    const std::string& id() const { return skillID.rawValue(); }
    std::string_view sourceLabel() const;
    // "system", "workspace_custom" or the unsupported token.
    std::string sourceKey() const;
    std::optional<SkillLibraryState> locallyKnowableState() const;
    ExtensionSelection selection() const { return ExtensionSelection::skill(skillID, version); }
    std::string exactIdentityLine() const;
    std::optional<ExtensionBlockingCause> blockingCause() const;
    bool operator==(const SkillLibraryEntry&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(skillID)
            .combine(displayName)
            .combine(blurb)
            .combine(category)
            .combine(version)
            .combine(source)
            .combine(lifecycle)
            .combine(executionMode)
            .combine(declaredEffect)
            .combine(declaredEgress)
            .combine(declaredDataClass)
            .combine(catalogRevision)
            .value();
    }
};

struct SkillLibraryProjectionRejection {
    enum class Cause { invalidSkillID, invalidVersion, floatingVersion, unrecognisedCategory };
    static std::string_view rawValue(Cause cause);
    std::string rawID;
    Cause cause;
    bool operator==(const SkillLibraryProjectionRejection&) const = default;
    // The cause by its raw value, as stored.
    std::size_t hashValue() const {
        return Hasher().combine(rawID).combine(rawValue(cause)).value();
    }
};

struct SkillLibrarySectionProjection {
    SkillCategory category;
    std::vector<SkillLibraryEntry> entries;
    std::string_view id() const { return rawValue(category); }
    bool operator==(const SkillLibrarySectionProjection&) const = default;
    std::size_t hashValue() const { return Hasher().combine(category).combine(entries).value(); }
};

class SkillLibraryProjection {
  public:
    static constexpr std::string_view builtInSourceLabel = "Built in";
    static constexpr std::string_view undeclaredToolContractStatus = "undeclared";
    static constexpr std::string_view declaredToolContractStatus = "declared";
    static constexpr std::string_view noTrustRootReason =
        "Velnor's built-in skills have no package trust root, so there is no publisher record, "
        "no signature, and no digest to show.";
    static constexpr std::int64_t catalogRevision = CapabilityCatalogGenerated::catalogRevision;

    struct Build {
        std::vector<SkillLibraryEntry> entries;
        std::vector<SkillLibraryProjectionRejection> rejections;
    };
    // Validates rows in order; deterministic and never failing.
    static Build build(const std::vector<CapabilityCatalogGenerated::Skill>& rows,
                       std::int64_t revision);

    // Built once from the generated catalogue.
    static const std::vector<SkillLibraryEntry>& entries();
    static const std::vector<SkillLibraryProjectionRejection>& rejections();
    static std::vector<SkillLibrarySectionProjection> sections(
        const std::vector<SkillLibraryEntry>& entries = SkillLibraryProjection::entries());
    static const SkillLibraryEntry* entry(std::string_view id);
    static std::size_t toolBoundCount();
    static std::size_t promptOnlyCount();
    static std::vector<std::string> undeclaredBindingIDs();

  private:
    static const Build& shared();
};

}  // namespace velnor
