/*
 * Compares two plugin versions property by property and decides which rollback targets, terminal
 * states and installation scopes the plugin screens present. A PluginDiffLine works out its
 * additions, removals and kind of change once, in its constructor; PluginVersionDiff::lines()
 * builds these lines anew on each call and wideningLines() filters them. A rollback target
 * likewise settles its ineligibility on construction, and eligibleTargets() merely reads the
 * result. Terminal presentations come from make(), whose check the later wording relies on. The
 * scope functions form a chain from declared to supported scopes to wire values.
 */
#include "core/services/extensions/plugin_version_diff.h"

#include <algorithm>
#include <functional>
#include <set>

#include "core/foundation/enum_names.h"
#include "core/services/extensions/extension_control_policy.h"
#include "core/services/extensions/plugin_consequence_projection.h"
#include "core/services/extensions/plugin_operations.h"

namespace velnor {

namespace {
// The distinct values of `from` that `other` lacks, in code-point order (std::string compares
// bytes, and UTF-8 byte order is code-point order).
std::vector<std::string> missingFrom(const std::vector<std::string>& from,
                                     const std::vector<std::string>& other) {
    const std::set<std::string> others(other.begin(), other.end());
    // The set both drops repeats and sorts. With from {b, a, b} and other {a}, the result is {b}.
    std::set<std::string> missing;
    for (const auto& value : from)
        if (!others.contains(value))
            missing.insert(value);
    return {missing.begin(), missing.end()};
}

// Keeps the given order and repeats. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += values[i];
    }
    return text;
}
}  // namespace

std::optional<PluginDiffChange> pluginDiffChangeFromRaw(std::string_view raw) {
    return enumFromName<PluginDiffChange>(raw);
}

std::string_view word(PluginDiffChange change) {
    // Without a default label, compilers can warn when a new enumerator has no text here.
    switch (change) {
        case PluginDiffChange::unchanged:
            return "Unchanged";
        case PluginDiffChange::widened:
            return "Widened \u2014 this version names something the previous one did not";
        case PluginDiffChange::narrowed:
            return "Narrowed \u2014 this version drops something the previous one named";
        case PluginDiffChange::widenedAndNarrowed:
            return "Widened and narrowed";
    }
    // Reached only by a value outside the enumerators, which gets an empty view.
    return {};
}

// Members are initialised in the order the class declares them, not the order written here. The
// last two read the stored lists, because the parameters have been moved from by then, so both
// lists must stay declared ahead of them.
PluginDiffLine::PluginDiffLine(std::string label, std::vector<std::string> previousValues,
                               std::vector<std::string> candidateValues)
    : label_(std::move(label)),
      previousValues_(std::move(previousValues)),
      candidateValues_(std::move(candidateValues)),
      added_(missingFrom(candidateValues_, previousValues_)),
      removed_(missingFrom(previousValues_, candidateValues_)) {
    // The double test has to come first, or a line with additions and removals would be taken for
    // a plain widening. {read} to {read, write} is widened, {read, write} to {read} is narrowed,
    // and {read} to {write} is both.
    if (!added_.empty() && !removed_.empty())
        change_ = PluginDiffChange::widenedAndNarrowed;
    else if (!added_.empty())
        change_ = PluginDiffChange::widened;
    else if (!removed_.empty())
        change_ = PluginDiffChange::narrowed;
    else
        change_ = PluginDiffChange::unchanged;
}

std::string PluginDiffLine::accessibleDescription() const {
    std::string text = label_ + ": " + std::string(word(change_)) + ".";
    // The added and removed parts are sorted and free of repeats, and are left out when empty. The
    // "Was" and "Now" parts always follow and show the lists as given.
    if (!added_.empty())
        text += " Added: " + joined(added_) + ".";
    if (!removed_.empty())
        text += " Removed: " + joined(removed_) + ".";
    text += " Was: " + joined(previousValues_) + ".";
    text += " Now: " + joined(candidateValues_) + ".";
    return text;
}

// Hashes the label and the two input lists; the other members follow from these, so they add
// nothing.
std::size_t PluginDiffLine::hashValue() const {
    std::size_t seed = std::hash<std::string>{}(label_);
    // Multiplying before adding makes position count, which suits an equality that also compares
    // the lists in order. The arithmetic is unsigned, so overflow wraps harmlessly.
    for (const auto* list : {&previousValues_, &candidateValues_})
        for (const auto& value : *list)
            seed = seed * 31 + std::hash<std::string>{}(value);
    return seed;
}

std::vector<PluginDiffLine> PluginVersionDiff::lines() const {
    using P = CapabilityConsequencePresentation;
    // Single values are wrapped in one-element lists. A changed one is therefore both added and
    // removed: 1.0.0 to 1.1.0 gives widenedAndNarrowed, never plain widened. List entries are
    // compared as whole strings, so an edited entry also counts as one removal and one addition.
    return {
        {"Version", {previous.version.rawValue()}, {candidate.version.rawValue()}},
        {"Manifest digest", {previous.digest.prefix}, {candidate.digest.prefix}},
        {"Dependency lock", previous.dependencyPins, candidate.dependencyPins},
        {std::string(P::dataHeading), previous.dataClasses, candidate.dataClasses},
        {std::string(P::effectHeading), previous.effects, candidate.effects},
        {std::string(P::egressHeading), previous.egress, candidate.egress},
        {std::string(P::connectorHeading), previous.requiredConnectorIDs,
         candidate.requiredConnectorIDs},
        {"Runtime range", {previous.runtimeRange}, {candidate.runtimeRange}},
    };
}

// Because a changed single value counts as widening, a new version, digest or runtime range
// appears here along with real additions to the lists.
std::vector<PluginDiffLine> PluginVersionDiff::wideningLines() const {
    std::vector<PluginDiffLine> widening;
    // The loop owns the temporary vector, so a line can be moved out once its change has been
    // read.
    for (auto& line : lines())
        if (isWidening(line.change()))
            widening.push_back(std::move(line));
    return widening;
}

std::optional<PluginRollbackIneligibility> pluginRollbackIneligibilityFromRaw(
    std::string_view raw) {
    return enumFromName<PluginRollbackIneligibility>(raw);
}

std::string_view sentence(PluginRollbackIneligibility reason) {
    switch (reason) {
        case PluginRollbackIneligibility::serverDidNotListIt:
            return "This version isn't in the workspace's eligible rollback list.";
        case PluginRollbackIneligibility::versionRevoked:
            return "This version was revoked.";
        case PluginRollbackIneligibility::versionQuarantined:
            return "This version is quarantined.";
        case PluginRollbackIneligibility::reviewNotAccepted:
            return "This version has no accepted review.";
    }
    return {};
}

PluginRollbackTarget::PluginRollbackTarget(SemanticVersion version,
                                           ExtensionVersionLifecycle lifecycle, bool listedByServer,
                                           bool reviewAccepted)
    : version_(std::move(version)), lifecycle_(std::move(lifecycle)) {
    using W = ExtensionVersionLifecycleWord;
    // The first matching reason wins and the rest are not recorded. A revoked version that is also
    // unlisted reports serverDidNotListIt; a listed, revoked one without an accepted review
    // reports versionRevoked. When no branch applies, the reason stays empty and the target is
    // eligible.
    if (!listedByServer)
        ineligibility_ = PluginRollbackIneligibility::serverDidNotListIt;
    else if (lifecycle_ == W::revoked)
        ineligibility_ = PluginRollbackIneligibility::versionRevoked;
    else if (lifecycle_ == W::quarantined)
        ineligibility_ = PluginRollbackIneligibility::versionQuarantined;
    else if (!reviewAccepted)
        ineligibility_ = PluginRollbackIneligibility::reviewNotAccepted;
}

std::string PluginRollbackTarget::accessibleName() const {
    if (!ineligibility_)
        return "Roll back to version " + version_.rawValue();
    return "Version " + version_.rawValue() + " \u2014 " + std::string(sentence(*ineligibility_));
}

std::vector<PluginRollbackTarget> PluginRollbackRule::eligibleTargets(
    const std::vector<PluginRollbackTarget>& targets) {
    std::vector<PluginRollbackTarget> eligible;
    // Copies the matches, leaving the caller's list untouched. If none is eligible, the result is
    // empty.
    std::copy_if(targets.begin(), targets.end(), std::back_inserter(eligible),
                 [](const PluginRollbackTarget& target) { return target.isEligible(); });
    return eligible;
}

std::optional<PluginTerminalStatePresentation> PluginTerminalStatePresentation::make(
    PluginLifecycleState state, Timestamp occurredAt) {
    // The state is tested before it is moved into the result. A state that is not terminal gives
    // an empty optional, not an error.
    if (!state.isServerTerminal())
        return std::nullopt;
    return PluginTerminalStatePresentation(std::move(state), occurredAt);
}

std::string_view PluginTerminalStatePresentation::whoCanChange() const {
    if (state_.kind() == PluginLifecycleKind::quarantined)
        return "Only a reviewer can change this.";
    // Tells two states apart and no more: it depends on make() having turned away the states that
    // are not terminal.
    return "Nobody in this workspace can change this.";
}

bool PluginTerminalStatePresentation::exposesEnableControl() const {
    return PluginLifecycleRule::exposesEnableControl(state_);
}

std::string PluginTerminalStatePresentation::accessibleDescription() const {
    // The state's word gets its full stop here; the other parts bring their own. The closing
    // sentence is fixed and does not consult exposesEnableControl(), so the two must be kept in
    // agreement.
    return std::string(state_.word()) + ". " + state_.sentence() + " " + std::string(whatStops) +
           " " + std::string(whatIsRetained) + " " + std::string(whoCanChange()) +
           " No action is available here.";
}

std::vector<ExtensionInstallationScope> PluginScopePolicy::declaredScopes() {
    using W = ExtensionInstallationScopeWord;
    return {W::system, W::workspacePlugin, W::workspaceSkill, W::personalSkill};
}

bool PluginScopePolicy::mayRender(const ExtensionInstallationScope& scope) {
    using W = ExtensionInstallationScopeWord;
    // An allow-list: a scope not named here is refused, including one added later.
    return scope == W::system || scope == W::workspacePlugin;
}

std::vector<ExtensionInstallationScope> PluginScopePolicy::supportedScopes() {
    std::vector<ExtensionInstallationScope> scopes;
    // Filtering the declared list keeps its order and yields system, then workspacePlugin. A new
    // scope must be both declared and admitted by mayRender() to appear.
    for (auto& scope : declaredScopes())
        if (mayRender(scope))
            scopes.push_back(std::move(scope));
    return scopes;
}

// Built from the supported scopes, so the filter cannot offer a scope that mayRender() refuses.
std::vector<std::string> PluginScopePolicy::filterOptionWireValues() {
    std::vector<std::string> values;
    for (const auto& scope : supportedScopes())
        values.emplace_back(scope.wireValue());
    return values;
}

}  // namespace velnor
