/*
 * Folds the server's readiness projection and a skill's status facts into one effective state,
 * then words that state for display. In resolve, inheritedFreshness works out how old and how
 * certain the answer is before a case is picked. Each reason kept in the blocked and partial cases
 * is mapped to a checklist requirement, which decides its sort position, and to a fixed headline
 * and next step. The explanation and the argument disclosure only read the finished state, so a
 * change to how resolve chooses a case reaches both.
 */
#include "core/services/skills/skill_readiness.h"

#include <algorithm>

#include "core/foundation/enum_names.h"

namespace velnor {

namespace {

// The next step for every reason whose state could not be read, so its wording must not sound like
// a refusal.
constexpr std::string_view kCheckAgain = "Velnor will check again. Nothing has been decided yet.";
constexpr std::string_view kReview = "A workspace owner has to review this exact version.";
constexpr std::string_view kInstall = "A workspace owner has to install this in the workspace.";
constexpr std::string_view kAssign = "A workspace owner or admin has to assign this to the agent.";
constexpr std::string_view kUpdate = "Update Velnor, or use a version that matches this runtime.";
constexpr std::string_view kNoRuntime =
    "The runtime this needs isn't available. Nothing you can do here fixes it.";
constexpr std::string_view kOffline = "Try again when the connection is back.";
constexpr std::string_view kGrant = "Someone with authority has to grant this explicitly.";
constexpr std::string_view kAskOwner = "Ask a workspace owner or admin.";
constexpr std::string_view kPolicy = "A workspace owner controls this policy.";

// Both views point at string literals, so they outlive the Copy that copyOf returns by value.
// Headlines have no final full stop and next steps have one; accessibleDescription relies on that.
struct Copy {
    std::string_view headline;
    std::string_view nextStep;
};

// In the order of the reason words.
constexpr std::array<Copy, 37> kCopy = {{
    {"This version has not been reviewed", kReview},
    {"Velnor could not read the review state", kCheckAgain},
    {"The review is out of date", kReview},
    {"The review was revoked", kReview},
    {"It is not installed in this workspace", kInstall},
    {"Velnor could not read the installation", kCheckAgain},
    {"The installed version is incompatible", kUpdate},
    {"The installation is quarantined", "A workspace owner has to clear the quarantine."},
    {"The installation was revoked", kInstall},
    {"It is not assigned to this agent", kAssign},
    {"Velnor could not read the assignment", kCheckAgain},
    {"The assignment was revoked", kAssign},
    {"The runtime it needs is missing", kNoRuntime},
    {"Velnor could not read the runtime", kCheckAgain},
    {"The runtime is not compatible", kUpdate},
    {"The runtime health check is out of date", kCheckAgain},
    {"The runtime is unavailable", kNoRuntime},
    {"The runtime is offline", kOffline},
    {"A required provider is not connected", "Connect the provider before using this."},
    {"Velnor could not read the provider connection", kCheckAgain},
    {"The provider connection is out of date", kCheckAgain},
    {"The provider connection was revoked", "Reconnect the provider."},
    {"The provider is unavailable",
     "The provider isn't available. Nothing you can do here fixes it."},
    {"The provider is offline", kOffline},
    {"The authorization it needs is missing", kGrant},
    {"Velnor could not read the authorization", kCheckAgain},
    {"The authorization has expired", kGrant},
    {"The authorization was revoked", kGrant},
    {"You may not see this authorization", kAskOwner},
    {"Workspace policy refuses this", kPolicy},
    {"Velnor could not read workspace policy", kCheckAgain},
    {"Class policy refuses this", kPolicy},
    {"Velnor could not read class policy", kCheckAgain},
    {"A kill switch is active", "A workspace owner controls this switch."},
    {"Velnor could not read the kill switches", kCheckAgain},
    {"You can't see this subject", kAskOwner},
    {"A requirement Velnor does not recognise", kCheckAgain},
}};
constexpr Copy kUnsupportedCopy = {"A requirement this version of Velnor cannot read", kCheckAgain};

Copy copyOf(const ExtensionReadinessReason& reason) {
    // The enum value is the row number, so a reason inserted in the middle needs its row at the
    // same position, or later reasons show a neighbour's text. The index is not range checked, and
    // a table with fewer than 37 rows filled in would still compile, with empty text at the end.
    if (const auto known = reason.known())
        return kCopy[static_cast<std::size_t>(*known)];
    return kUnsupportedCopy;
}

}  // namespace

std::optional<SkillReadinessRequirement> skillReadinessRequirementFromRaw(std::string_view raw) {
    return enumFromName<SkillReadinessRequirement>(raw);
}

std::string_view title(SkillReadinessRequirement requirement) {
    using R = SkillReadinessRequirement;
    switch (requirement) {
        case R::reviewedExactVersion:
            return "Reviewed exact version";
        case R::liveInstallation:
            return "Live installation";
        case R::stableAssignment:
            return "Stable agent assignment";
        case R::compatibleRuntime:
            return "Compatible runtime or adapter";
        case R::connectedProvider:
            return "Connected provider";
        case R::unexpiredGrants:
            return "Explicit unexpired grants";
        case R::workspaceAndClassPolicy:
            return "Workspace and class policy";
        case R::availableBudget:
            return "Available budget";
        case R::enabledKillSwitches:
            return "Enabled kill switches";
    }
    return {};
}

// Tries the reason's term first and its gate second. Workspace and class policy share one
// checklist step, so two different reasons can return the same requirement. Nothing here returns
// availableBudget, and a reason with neither a term nor a gate yields nothing.
std::optional<SkillReadinessRequirement> SkillBlockingReason::requirement() const {
    using R = SkillReadinessRequirement;
    if (const auto t = term(reason)) {
        switch (*t) {
            case ExtensionReadinessTerm::reviewedExactVersion:
                return R::reviewedExactVersion;
            case ExtensionReadinessTerm::liveInstallation:
                return R::liveInstallation;
            case ExtensionReadinessTerm::stableAssignment:
                return R::stableAssignment;
            case ExtensionReadinessTerm::compatibleAdapter:
                return R::compatibleRuntime;
            case ExtensionReadinessTerm::connectedProvider:
                return R::connectedProvider;
            case ExtensionReadinessTerm::explicitGrant:
                return R::unexpiredGrants;
        }
    }
    if (const auto g = gate(reason)) {
        switch (*g) {
            case ExtensionReadinessGate::workspacePolicy:
            case ExtensionReadinessGate::classPolicy:
                return R::workspaceAndClassPolicy;
            case ExtensionReadinessGate::killSwitch:
                return R::enabledKillSwitches;
        }
    }
    return std::nullopt;
}

int SkillBlockingReason::order() const {
    const auto r = requirement();
    // Requirements run from 0 to 8, so 9 puts reasons without one after the kill switches. The
    // qualifier is needed because the member function hides the free function of the same name.
    return r ? velnor::order(*r) : 9;
}

std::string_view SkillBlockingReason::headline() const {
    return copyOf(reason).headline;
}
std::string_view SkillBlockingReason::nextStep() const {
    return copyOf(reason).nextStep;
}

// Gives text such as "Enabled kill switches: A kill switch is active. A workspace owner controls
// this switch." Without a requirement it starts at the headline.
std::string SkillBlockingReason::accessibleDescription() const {
    std::string text;
    if (const auto r = requirement()) {
        text += title(*r);
        text += ": ";
    }
    text += headline();
    text += ". ";
    text += nextStep();
    return text;
}

std::vector<SkillBlockingReason> SkillBlockingReason::sorted(
    std::vector<SkillBlockingReason> reasons) {
    // UTF-8 byte order is code-point order, so comparing the ids as bytes is enough.
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const SkillBlockingReason& a, const SkillBlockingReason& b) {
                         // A workspace policy reason and a class policy reason both have order 6,
                         // so their wire words decide. Without this tie-break the result would
                         // follow the order in which the reasons arrived.
                         const int ao = a.order(), bo = b.order();
                         if (ao != bo)
                             return ao < bo;
                         return a.reason.wireValue() < b.reason.wireValue();
                     });
    return reasons;
}

// Starts from the projection and lowers it: a server fact never restores the origin, and a later
// time never replaces an earlier one. For example, a server projection at time 100 with a cached
// installation at 90 and a server assignment at 80 gives the cached origin and time 80. The
// revision stays the projection's own.
Freshness SkillEffectiveReadiness::inheritedFreshness(
    const ExtensionReadinessProjection& projection, const SkillStatusFacts& facts) {
    Freshness current{projection.provenance().origin, projection.provenance().verifiedAt,
                      projection.provenance().revision};
    // The readiness fact is this answer itself, so it is not visited.
    for (const auto* fact :
         {&facts.catalogMembership, &facts.installation, &facts.assignment, &facts.authorization}) {
        const auto freshness = fact->freshness();
        if (!freshness)
            continue;
        // If several facts have different origins other than the server, the last one visited
        // wins, so the order of the list above matters.
        if (freshness->origin != DataOrigin::server)
            current.origin = freshness->origin;
        if (freshness->verifiedAt < current.verifiedAt)
            current.verifiedAt = freshness->verifiedAt;
    }
    return current;
}

std::vector<SkillReadinessRequirement> SkillEffectiveReadiness::orderedRequirements(
    const std::vector<SkillBlockingReason>& reasons) {
    std::vector<SkillReadinessRequirement> requirements;
    // Reasons without a requirement are left out, and several reasons on one requirement add it
    // once. The sort below then follows the order of the enum's declarations.
    for (const auto& reason : reasons)
        if (const auto r = reason.requirement();
            r && std::find(requirements.begin(), requirements.end(), *r) == requirements.end())
            requirements.push_back(*r);
    std::sort(requirements.begin(), requirements.end());
    return requirements;
}

// Picks the case by elimination: no projection, routable, no reasons, at least one definite
// reason, and finally only reasons that await a check. It never yields Forbidden, though the
// functions that read the state handle it.
SkillEffectiveReadiness SkillEffectiveReadiness::resolve(
    const std::optional<ExtensionReadinessProjection>& projection, const SkillStatusFacts& facts) {
    using K = SkillFactUnavailableReason::Kind;
    if (!projection)
        return Unavailable{SkillFactUnavailableReason::of(K::noReadinessResolver)};
    const Freshness freshness = inheritedFreshness(*projection, facts);
    // Only the server's routable answer makes a skill ready; reasons it carries are dropped.
    if (projection->outcome() == ExtensionReadinessOutcomeWord::routableNow)
        return Ready{freshness};
    // An answer that is neither routable nor explained is treated like no answer. Without this
    // check the empty list would hold nothing definite and come out as Partial.
    if (projection->reasons().empty())
        return Unavailable{SkillFactUnavailableReason::of(K::noReadinessResolver)};
    std::vector<SkillBlockingReason> reasons;
    for (const auto& reason : projection->reasons())
        reasons.push_back({reason});
    reasons = SkillBlockingReason::sorted(std::move(reasons));
    // One definite reason is enough: with one of those and two that await a check the state is
    // Blocked, and all three stay in the list.
    const bool definite = std::any_of(reasons.begin(), reasons.end(),
                                      [](const auto& r) { return !r.isAwaitingCheck(); });
    if (definite)
        return Blocked{std::move(reasons), freshness};
    // Has to run before reasons is moved away. A braced list is initialised from left to right, so
    // computing this inside the return would see an empty vector.
    auto awaiting = orderedRequirements(reasons);
    return Partial{std::move(reasons), std::move(awaiting), freshness};
}

std::vector<SkillBlockingReason> SkillEffectiveReadiness::reasons() const {
    if (const auto* blocked = std::get_if<Blocked>(&value))
        return blocked->reasons;
    if (const auto* partial = std::get_if<Partial>(&value))
        return partial->reasons;
    return {};
}

std::optional<Freshness> SkillEffectiveReadiness::freshness() const {
    if (const auto* ready = std::get_if<Ready>(&value))
        return ready->freshness;
    if (const auto* blocked = std::get_if<Blocked>(&value))
        return blocked->freshness;
    if (const auto* partial = std::get_if<Partial>(&value))
        return partial->freshness;
    // Unavailable and forbidden have no freshness, so an announcement for them adds no closing
    // remark about saved data.
    return std::nullopt;
}

SkillStatusFactValue SkillEffectiveReadiness::factValue() const {
    using V = SkillStatusFactValue;
    if (const auto* unavailable = std::get_if<Unavailable>(&value))
        return {V::Unavailable{unavailable->reason}};
    if (const auto* forbidden = std::get_if<Forbidden>(&value))
        return {V::Forbidden{forbidden->denial}};
    if (const auto* ready = std::get_if<Ready>(&value))
        return {V::Confirmed{ready->freshness}};
    if (const auto* blocked = std::get_if<Blocked>(&value))
        return {V::ConfirmedAbsent{blocked->freshness}};
    // Still checking: nothing is definitely unmet, so no negative claim.
    return {V::NotYetAnswered{}};
}

std::string SkillReadinessExplanation::headline() const {
    using R = SkillEffectiveReadiness;
    if (const auto* unavailable = std::get_if<R::Unavailable>(&readiness.value))
        return std::string(unavailable->reason.headline());
    if (const auto* forbidden = std::get_if<R::Forbidden>(&readiness.value))
        return std::string(forbidden->denial.headline());
    if (readiness.isReady())
        return "Ready to run";
    if (std::holds_alternative<R::Blocked>(readiness.value))
        return "Not ready";
    return "Still checking";
}

std::string SkillReadinessExplanation::detail() const {
    using R = SkillEffectiveReadiness;
    if (const auto* unavailable = std::get_if<R::Unavailable>(&readiness.value))
        return std::string(unavailable->reason.explanation());
    if (const auto* forbidden = std::get_if<R::Forbidden>(&readiness.value))
        return std::string(forbidden->denial.detail());
    if (const auto* ready = std::get_if<R::Ready>(&readiness.value))
        return ready->freshness.origin == DataOrigin::verifiedCache
                   ? "The server said yes when it last checked. This is saved data."
                   : "The server checked every requirement and this can run now.";
    if (const auto* blocked = std::get_if<R::Blocked>(&readiness.value))
        return blocked->reasons.size() == 1
                   ? "One requirement is not met."
                   : std::to_string(blocked->reasons.size()) + " requirements are not met.";
    // The four other cases have returned above. std::get throws std::bad_variant_access for a case
    // added to the variant without a branch here.
    const auto& partial = std::get<R::Partial>(readiness.value);
    // Empty when none of the reasons maps to a requirement; the list form would then end in a bare
    // colon.
    if (partial.awaiting.empty())
        return "The server has not finished checking.";
    std::string text = "The server is still checking: ";
    // With live installation and compatible runtime awaiting, the result is "The server is still
    // checking: Live installation, Compatible runtime or adapter."
    for (std::size_t i = 0; i < partial.awaiting.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += title(partial.awaiting[i]);
    }
    return text + ".";
}

// Reads out the headline, the detail and then each reason in full, in the order resolve stored
// them. A reason's description ends with a full stop, so a leading space is enough to join them.
std::string SkillReadinessExplanation::announcement() const {
    std::string text = headline() + ". " + detail();
    for (const auto& reason : reasons())
        text += " " + reason.accessibleDescription();
    if (const auto freshness = readiness.freshness();
        freshness && freshness->origin == DataOrigin::verifiedCache)
        text += " This is saved data and may be out of date.";
    return text;
}

// The execution mode is tested before readiness, so a prompt-only or unsupported skill reports
// that a form does not apply even when its readiness is unavailable. The arguments are handed on
// only for a ready skill and are dropped in the other cases.
SkillArgumentDisclosure SkillArgumentDisclosure::resolve(
    const SkillEffectiveReadiness& readiness, const SkillExecutionModePresentation& executionMode,
    std::vector<std::string> requiredArguments) {
    using M = SkillExecutionModePresentation::Kind;
    using R = SkillEffectiveReadiness;
    if (executionMode.kind == M::unsupported || executionMode.kind == M::promptOnly)
        return {NotApplicablePromptOnly{}};
    if (std::holds_alternative<R::Unavailable>(readiness.value) ||
        std::holds_alternative<R::Forbidden>(readiness.value))
        return {AbsentBecauseReadinessNotAnswered{}};
    if (readiness.isReady())
        return {Offered{std::move(requiredArguments)}};
    return {AbsentBecauseBlocked{readiness.reasons().size()}};
}

}  // namespace velnor
