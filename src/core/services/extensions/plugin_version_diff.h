/*
 * Defines the values behind the version comparison, rollback choice, terminal-state notice and
 * scope filter of the plugin screens. Two PluginVersionFacet values go into a PluginVersionDiff,
 * which yields PluginDiffLine objects that already know their kind of change. Rollback targets and
 * diff lines are classes with private data and no setters, because their verdicts are computed
 * once and must stay in step with the inputs. A terminal-state presentation can be obtained only
 * through its factory, which may refuse. The policy structs have no data and serve as namespaces
 * for static functions.
 */
#pragma once

// What changes between two plugin versions (an update or a rollback), which rollback targets are
// eligible, how a quarantined or revoked plugin is explained, and which installation scopes the
// plugin screens may show.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/extensions/extension_control_policy.h"
#include "core/services/extensions/extension_wire_vocabulary.h"
#include "core/services/extensions/plugin_evidence_projection.h"
#include "core/services/extensions/plugin_lifecycle_state.h"

namespace velnor {

// Widened means that the candidate has a value the previous version lacked; narrowed means the
// reverse. A replaced value is both.
enum class PluginDiffChange { unchanged, widened, narrowed, widenedAndNarrowed };
// The combined case is spelled in snake case, unlike its enumerator. Raw text uses these
// spellings, so changing one changes what stored or received values match.
constexpr auto enumNames(PluginDiffChange) {
    using C = PluginDiffChange;
    return std::array{std::pair{C::unchanged, "unchanged"}, std::pair{C::widened, "widened"},
                      std::pair{C::narrowed, "narrowed"},
                      std::pair{C::widenedAndNarrowed, "widened_and_narrowed"}};
}
std::optional<PluginDiffChange> pluginDiffChangeFromRaw(std::string_view raw);
std::string_view word(PluginDiffChange change);
// A mixed change counts as widening, since it also adds something; what it drops does not cancel
// that.
constexpr bool isWidening(PluginDiffChange change) {
    return change == PluginDiffChange::widened || change == PluginDiffChange::widenedAndNarrowed;
}

// One compared property. Order and repetition of values do not count as change.
class PluginDiffLine {
  public:
    PluginDiffLine(std::string label, std::vector<std::string> previousValues,
                   std::vector<std::string> candidateValues);

    const std::string& label() const { return label_; }
    // The label serves as identity, so the lines of one diff need distinct labels.
    const std::string& id() const { return label_; }
    const std::vector<std::string>& previousValues() const { return previousValues_; }
    const std::vector<std::string>& candidateValues() const { return candidateValues_; }
    PluginDiffChange change() const { return change_; }
    const std::vector<std::string>& added() const { return added_; }
    const std::vector<std::string>& removed() const { return removed_; }
    std::string accessibleDescription() const;
    std::size_t hashValue() const;
    // Stricter than change(): it compares the lists in order and with repeats. {a, b} and {b, a}
    // as candidates can give the same change and still make two unequal lines.
    bool operator==(const PluginDiffLine&) const = default;

  private:
    std::string label_;
    // Must stay declared before added_ and removed_, whose initialisers read this list and the
    // next one.
    std::vector<std::string> previousValues_;
    std::vector<std::string> candidateValues_;
    // Has no initialiser; the constructor body sets it on every path once the differences are
    // known.
    PluginDiffChange change_;
    // Derived from the two lists, sorted and without repeats, as is removed_.
    std::vector<std::string> added_;
    std::vector<std::string> removed_;
};

// What one version declares, in the form needed for comparison. The lists are compared as sets of
// strings, so their order here affects display and equality but not the kind of change.
struct PluginVersionFacet {
    SemanticVersion version;
    PluginDigestDisplay digest;
    // Not compared by PluginVersionDiff::lines(). It is read for the candidate through
    // candidateEvidenceIsVerified().
    PluginEvidenceField signature;
    std::vector<std::string> dependencyPins;
    std::vector<std::string> dataClasses;
    std::vector<std::string> effects;
    std::vector<std::string> egress;
    std::vector<std::string> requiredConnectorIDs;
    std::string runtimeRange;
    bool operator==(const PluginVersionFacet&) const = default;
};

// The direction matters: swapping the two facets turns additions into removals. For a rollback,
// the candidate is the version being returned to.
struct PluginVersionDiff {
    PluginVersionFacet previous;
    PluginVersionFacet candidate;

    static constexpr std::string_view zeroGrantSentence = ExtensionCopy::installDoesNotGrant;
    // Eight lines, always in the same order.
    std::vector<PluginDiffLine> lines() const;
    // A subset of lines() in the same order, empty when the candidate adds or replaces nothing.
    std::vector<PluginDiffLine> wideningLines() const;
    // Looks at the candidate alone; the previous version's signature has no influence.
    bool candidateEvidenceIsVerified() const { return candidate.signature.isVerified(); }
    bool operator==(const PluginVersionDiff&) const = default;
};

// Listed in the order in which PluginRollbackTarget tests them, so an earlier reason hides a later
// one.
enum class PluginRollbackIneligibility {
    serverDidNotListIt,
    versionRevoked,
    versionQuarantined,
    reviewNotAccepted,
};
constexpr auto enumNames(PluginRollbackIneligibility) {
    using R = PluginRollbackIneligibility;
    return std::array{std::pair{R::serverDidNotListIt, "server_did_not_list_it"},
                      std::pair{R::versionRevoked, "version_revoked"},
                      std::pair{R::versionQuarantined, "version_quarantined"},
                      std::pair{R::reviewNotAccepted, "review_not_accepted"}};
}
std::optional<PluginRollbackIneligibility> pluginRollbackIneligibilityFromRaw(std::string_view raw);
std::string_view sentence(PluginRollbackIneligibility reason);

class PluginRollbackTarget {
  public:
    // The two flags are used to settle the reason and are not kept. If either changes, a new
    // target has to be built.
    PluginRollbackTarget(SemanticVersion version, ExtensionVersionLifecycle lifecycle,
                         bool listedByServer, bool reviewAccepted);

    const SemanticVersion& version() const { return version_; }
    // The version is the identity, so two targets for the same version share an id even if their
    // lifecycle differs.
    const SemanticVersion& id() const { return version_; }
    const ExtensionVersionLifecycle& lifecycle() const { return lifecycle_; }
    const std::optional<PluginRollbackIneligibility>& ineligibility() const {
        return ineligibility_;
    }
    // Eligibility is the absence of a reason, not a flag of its own, so the two cannot disagree.
    bool isEligible() const { return !ineligibility_.has_value(); }
    std::string accessibleName() const;
    bool operator==(const PluginRollbackTarget&) const = default;

  private:
    SemanticVersion version_;
    ExtensionVersionLifecycle lifecycle_;
    std::optional<PluginRollbackIneligibility> ineligibility_;
};

struct PluginRollbackRule {
    // The eligible targets in the given order; nothing sorted, merged or added.
    static std::vector<PluginRollbackTarget> eligibleTargets(
        const std::vector<PluginRollbackTarget>& targets);
};

// How a plugin that reached a server-side terminal state is explained. Never offers enabling.
class PluginTerminalStatePresentation {
  public:
    // Only for quarantined and revoked states.
    static std::optional<PluginTerminalStatePresentation> make(PluginLifecycleState state,
                                                               Timestamp occurredAt);

    const PluginLifecycleState& state() const { return state_; }
    Timestamp occurredAt() const { return occurredAt_; }
    // Builds the text from the state on each call and returns it by value.
    std::string reason() const { return state_.sentence(); }
    // Ends with its own full stop, as whatIsRetained does, because accessibleDescription() joins
    // them with just a space.
    static constexpr std::string_view whatStops =
        "This version is out of the runnable set for this workspace, effective before the next "
        "effect.";
    static constexpr std::string_view whatIsRetained =
        "The installation history and the audit record are kept.";
    std::string_view whoCanChange() const;
    bool exposesEnableControl() const;
    std::string accessibleDescription() const;
    bool operator==(const PluginTerminalStatePresentation&) const = default;

  private:
    // Private so that make() and its check cannot be bypassed; whoCanChange() treats whatever is
    // not quarantined as final.
    PluginTerminalStatePresentation(PluginLifecycleState state, Timestamp occurredAt)
        : state_(std::move(state)), occurredAt_(occurredAt) {}
    PluginLifecycleState state_;
    Timestamp occurredAt_;
};

// The plugin screens render system and workspace plugin installations only.
struct PluginScopePolicy {
    // The full list of scopes considered, including the two skill scopes that mayRender() turns
    // down.
    static std::vector<ExtensionInstallationScope> declaredScopes();
    static bool mayRender(const ExtensionInstallationScope& scope);
    static std::vector<ExtensionInstallationScope> supportedScopes();
    // The wire text of the supported scopes, in the same order.
    static std::vector<std::string> filterOptionWireValues();
};

}  // namespace velnor
