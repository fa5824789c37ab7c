/*
 * Turns a surface state into its texts and next step, and decides for each control whether it is
 * offered, disabled or absent. The text methods try the state's data-carrying cases first and
 * finish with a switch over the plain ones; accessibleSummary joins their results. resolveControls
 * runs one ordered chain of checks per control and stores the outcome in an ExtensionControlSet,
 * whose queries then read it back without judging again. Nothing here changes shared state.
 */
#include "core/services/extensions/extension_control_policy.h"

#include <algorithm>

namespace velnor {

// A control added to the enum counts as a durable mutation unless it is named here.
ExtensionControlEffect effect(ExtensionControl control) {
    return control == ExtensionControl::useInComposer ? ExtensionControlEffect::readOnly
                                                      : ExtensionControlEffect::durableMutation;
}

// Only retry shows the attempt number: attempt 2 reads "Try again (attempt 2)". The labels carry
// no full stop because accessibleSummary adds one.
std::string ExtensionNextAction::label() const {
    switch (kind) {
        case Kind::retry:
            return "Try again (attempt " + std::to_string(attempt) + ")";
        case Kind::retryWhenOnline:
            return "Try again when you're back online";
        case Kind::reauthenticate:
            return "Sign in again";
        case Kind::cancelPending:
            return "Cancel the queued change";
        case Kind::cancelRetry:
            return "Stop trying";
    }
    // Every enumerator returns inside the switch, so this serves only a value outside the enum.
    return {};
}

std::string ExtensionSurfaceState::headline() const {
    using S = Simple;
    // The qualified call is needed because the member headline hides the free function of the same
    // name.
    if (const auto* u = as<Unavailable>())
        return std::string(velnor::headline(u->reason));
    if (const auto* f = as<Forbidden>())
        return std::string(f->reason.headline());
    if (as<Partial>())
        return "Incomplete";
    if (as<Error>())
        return "Something went wrong";
    if (as<Retrying>())
        return "Retrying";
    // The five data-carrying cases have returned by now, so the variant holds Simple and std::get
    // cannot throw for them. A new case in the variant needs its own test above, or it would throw
    // here. The same holds for detail().
    switch (std::get<Simple>(value)) {
        case S::live:
            return "Up to date";
        case S::loading:
            return "Loading";
        case S::empty:
            return std::string(ExtensionCopy::emptyHeadline);
        case S::offline:
            return "Offline";
        case S::stale:
            return "Saved";
        case S::pending:
            return "Pending";
    }
    return {};
}

std::string ExtensionSurfaceState::detail() const {
    using S = Simple;
    // The fixed sentence comes first and the reason's own next step follows it after a space.
    if (const auto* u = as<Unavailable>())
        return std::string(ExtensionCopy::unavailableDetail) + " " +
               std::string(nextStep(u->reason));
    if (const auto* f = as<Forbidden>())
        return std::string(f->reason.detail());
    if (const auto* p = as<Partial>()) {
        std::vector<std::string> words;
        for (const auto dimension : p->missing)
            words.emplace_back(enumName(dimension));
        // Sorting by name makes the sentence independent of the order in which the dimensions were
        // collected: b and a read "a, b".
        std::sort(words.begin(), words.end());
        std::string list;
        for (std::size_t i = 0; i < words.size(); ++i)
            list += (i ? ", " : "") + words[i];
        return "Part of this answer is missing: " + list + ". Totals are incomplete.";
    }
    if (const auto* e = as<Error>())
        return e->retry.retryAttempt ? "Velnor couldn't finish that. You can try again."
                                     : "Velnor couldn't finish that.";
    if (const auto* r = as<Retrying>())
        return "Trying again. Attempt " + std::to_string(r->attempt) + ".";
    switch (std::get<Simple>(value)) {
        case S::live:
            return "Verified just now.";
        case S::loading:
            return "Velnor is reading the library.";
        case S::empty:
            return std::string(ExtensionCopy::emptyDetail);
        case S::offline:
            return "Velnor can't reach the library. Anything shown is saved data.";
        case S::stale:
            return "This is saved data. It was verified earlier and may be out of date.";
        case S::pending:
            return "Queued. Nothing has been applied yet.";
    }
    return {};
}

// States without a step for the user give nothing: unavailable, partial, live, loading, empty and
// stale. A refusal has one only when signing in again could lift it, and an error only when it
// carries an attempt number.
std::optional<ExtensionNextAction> ExtensionSurfaceState::nextAction() const {
    using K = ExtensionNextAction::Kind;
    if (const auto* f = as<Forbidden>())
        return f->reason.code == DenialReason::Code::requiresReauthentication
                   ? std::optional(ExtensionNextAction{K::reauthenticate})
                   : std::nullopt;
    if (const auto* e = as<Error>())
        return e->retry.retryAttempt
                   ? std::optional(ExtensionNextAction{K::retry, *e->retry.retryAttempt})
                   : std::nullopt;
    if (as<Retrying>())
        return ExtensionNextAction{K::cancelRetry};
    if (is(Simple::offline))
        return ExtensionNextAction{K::retryWhenOnline};
    if (is(Simple::pending))
        return ExtensionNextAction{K::cancelPending};
    return std::nullopt;
}

std::string ExtensionSurfaceState::accessibleSummary() const {
    // The headline lacks a full stop and gets one here, while the detail texts written above bring
    // their own. Offline reads "Offline. Velnor can't reach the library. Anything shown is saved
    // data. Try again when you're back online."
    std::string summary = headline() + ". " + detail();
    if (const auto action = nextAction())
        summary += " " + action->label() + ".";
    return summary;
}

std::string ExtensionControlBlock::headline() const {
    if (const auto* s = std::get_if<ExtensionSurfaceState>(&value))
        return s->headline();
    if (const auto* r = std::get_if<AvailabilityReason>(&value))
        return std::string(velnor::headline(*r));
    return std::string(std::get<DenialReason>(value).headline());
}

std::string ExtensionControlBlock::detail() const {
    if (const auto* s = std::get_if<ExtensionSurfaceState>(&value))
        return s->detail();
    // Gives the next step alone, without the general sentence that a surface state's detail() puts
    // in front of it.
    if (const auto* r = std::get_if<AvailabilityReason>(&value))
        return std::string(nextStep(*r));
    return std::string(std::get<DenialReason>(value).detail());
}

// Returns by value, since the fallback for a missing entry is built on the spot and has no stored
// object to refer to.
ExtensionControlResolution ExtensionControlSet::resolution(ExtensionControl control) const {
    if (const auto it = entries.find(control); it != entries.end())
        return it->second;
    return {ExtensionControlAvailability::absent(),
            {ExtensionControlRationale::Kind::operationNotImplemented, std::nullopt}};
}

ExtensionControlAvailability ExtensionControlSet::availability(ExtensionControl control) const {
    return resolution(control).availability;
}

// Collects offered and disabled controls alike. The order is that of kAllExtensionControls, not of
// insertion into the set.
std::vector<ExtensionControl> ExtensionControlSet::presentControls() const {
    std::vector<ExtensionControl> out;
    for (const auto control : kAllExtensionControls)
        if (availability(control).kind != ExtensionControlAvailability::Kind::absent)
            out.push_back(control);
    return out;
}

std::vector<ExtensionControl> ExtensionControlSet::offeredControls() const {
    std::vector<ExtensionControl> out;
    for (const auto control : kAllExtensionControls)
        if (availability(control).kind == ExtensionControlAvailability::Kind::offered)
            out.push_back(control);
    return out;
}

const ExtensionOperationSupport& ExtensionOperationSupport::shippedToday() {
    // A function-local static, so the returned reference stays valid after the call.
    static const ExtensionOperationSupport none{};
    return none;
}

// Judges the role alone: owners and admins may use every control, members only useInComposer,
// guests and unknown roles none. A role value outside the enum falls through to refused.
ExtensionRoleStanding ExtensionControlPolicy::roleStanding(ExtensionControl control,
                                                           WorkspaceRole role) {
    switch (role) {
        case WorkspaceRole::owner:
        case WorkspaceRole::admin:
            return ExtensionRoleStanding::permitted;
        case WorkspaceRole::member:
            return control == ExtensionControl::useInComposer ? ExtensionRoleStanding::permitted
                                                              : ExtensionRoleStanding::refused;
        case WorkspaceRole::guest:
        case WorkspaceRole::unknown:
            return ExtensionRoleStanding::refused;
    }
    return ExtensionRoleStanding::refused;
}

// The first matching rule wins, so the order of the chain is the policy. Tenant, support and role
// come first and leave a control absent; only a control that passes them can be shown disabled
// because of the state. With everything implemented and the state offline, a member gets
// useInComposer offered and install absent, while an admin gets install disabled.
ExtensionControlSet ExtensionControlPolicy::resolveControls(
    WorkspaceRole role, const ExtensionOperationSupport& operationSupport,
    const ExtensionSurfaceState& state, ExtensionTenantStanding tenant) {
    using A = ExtensionControlAvailability;
    using R = ExtensionControlRationale::Kind;
    // Built once and copied into each disabled result, so the rationale keeps the whole state even
    // where the block holds just a reason.
    const ExtensionControlRationale notLive{R::stateNotLive, state};
    ExtensionControlSet set;
    for (const auto control : kAllExtensionControls) {
        ExtensionControlResolution resolution{A::absent(), {R::offered, std::nullopt}};
        if (tenant == ExtensionTenantStanding::retired) {
            resolution = {A::absent(), {R::tenantRetired, std::nullopt}};
        } else if (operationSupport.supports(control) == ExtensionSupportStanding::notImplemented) {
            resolution = {A::absent(), {R::operationNotImplemented, std::nullopt}};
        } else if (roleStanding(control, role) == ExtensionRoleStanding::refused) {
            resolution = {A::absent(), {R::roleDoesNotPermit, std::nullopt}};
        } else if (const auto* u = state.as<ExtensionSurfaceState::Unavailable>()) {
            // Unavailable and Forbidden are tested before the useInComposer branch, so they
            // disable that control as well.
            resolution = {A::disabled(ExtensionControlBlock::unavailable(u->reason)), notLive};
        } else if (const auto* f = state.as<ExtensionSurfaceState::Forbidden>()) {
            resolution = {A::disabled(ExtensionControlBlock::denied(f->reason)), notLive};
        } else if (control == ExtensionControl::useInComposer) {
            // Reading needs no live answer: of the states that get this far, loading alone blocks
            // it, and offline, stale, partial or error still offer it.
            if (state.is(ExtensionSurfaceState::Simple::loading))
                resolution = {A::disabled(ExtensionControlBlock::notLive(state)), notLive};
            else
                resolution = {A::offered(), {R::offered, std::nullopt}};
        } else if (state.is(ExtensionSurfaceState::Simple::live)) {
            resolution = {A::offered(), {R::offered, std::nullopt}};
        } else {
            // Every other control needs exactly live, so even an empty or stale answer disables
            // it.
            resolution = {A::disabled(ExtensionControlBlock::notLive(state)), notLive};
        }
        set.entries.emplace(control, std::move(resolution));
    }
    return set;
}

}  // namespace velnor
