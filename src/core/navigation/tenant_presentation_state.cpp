/*
 * Builds one workspace's combined route, focus and selection state and decides what may change it.
 * Incoming parts go through adopt, which tests them all before it writes a member; results of
 * earlier requests go through accept, which compares their fence with the state. invalidateTenant
 * runs the focus and selection reducers on the current parts and writes their results into a copy
 * of the state, which it also unmounts. From then on that copy answers unmountedTenant to adopt,
 * accept and a second invalidation.
 */
#include "core/navigation/tenant_presentation_state.h"

namespace velnor {

namespace {

using Rejection = TenantPresentationRejection;

// The workspace is compared first, so the generation only matters within one workspace. With own
// at workspace A, generation 2, a part from B at generation 1 gives wrongTenant, while A at 1 or
// at 3 gives staleMountGeneration: any difference counts, not just a lower number.
std::optional<Rejection> tenantMismatch(const SecondaryNavigationTenant& part,
                                        const SecondaryNavigationTenant& own) {
    if (part.workspaceID != own.workspaceID)
        return Rejection::wrongTenant;
    if (part.mountGeneration != own.mountGeneration)
        return Rejection::staleMountGeneration;
    return std::nullopt;
}

// unmountedTenant, wrongTenant and staleMountGeneration pass through; anything else means the
// parts no longer fit together.
Rejection carried(std::optional<Rejection> reason) {
    return reason ? *reason : Rejection::inconsistentComposition;
}

std::optional<Rejection> ofRoute(SecondaryNavigationRejection r) {
    switch (r) {
        case SecondaryNavigationRejection::unmountedTenant:
            return Rejection::unmountedTenant;
        case SecondaryNavigationRejection::wrongTenant:
            return Rejection::wrongTenant;
        case SecondaryNavigationRejection::staleMountGeneration:
            return Rejection::staleMountGeneration;
        // An empty result is not success: the caller passes it through carried, which turns it
        // into inconsistentComposition.
        default:
            return std::nullopt;
    }
}

std::optional<Rejection> ofSelection(StableSelectionRejection r) {
    switch (r) {
        case StableSelectionRejection::unmountedTenant:
            return Rejection::unmountedTenant;
        case StableSelectionRejection::wrongTenant:
            return Rejection::wrongTenant;
        case StableSelectionRejection::staleMountGeneration:
            return Rejection::staleMountGeneration;
        default:
            return std::nullopt;
    }
}

std::optional<Rejection> ofCommand(const SecondaryCommandOutcome& outcome) {
    const auto* r = outcome.rejection();
    // No rejection also yields an empty result, so a reduction that was neither rejected nor a
    // tenant invalidation still ends as inconsistentComposition in carried.
    if (!r)
        return std::nullopt;
    using K = SecondaryCommandRejection::Kind;
    switch (r->kind) {
        case K::unmountedTenant:
            return Rejection::unmountedTenant;
        case K::wrongTenant:
            return Rejection::wrongTenant;
        case K::staleMountGeneration:
            return Rejection::staleMountGeneration;
        case K::navigation:
            // A focus command can fail because its route step failed; the tenant reason is then
            // one level down. The dereference relies on navigation being set whenever the kind is
            // navigation.
            return ofRoute(*r->navigation);
        default:
            return std::nullopt;
    }
}

// True only if the reduction has an effect and it is the tenant invalidation; a missing effect
// counts as failure. decay_t strips the const reference from *effect so that its nested Kind can
// be named for each reducer's effect type.
template <typename Reduction>
bool invalidatedTenant(const Reduction& reduction) {
    const auto* effect = reduction.outcome.effect();
    return effect && effect->kind == std::decay_t<decltype(*effect)>::Kind::invalidatedTenant;
}

}  // namespace

// focus_ is built from navigation_, so navigation_ must stay declared before it in the class. The
// two selections differ in scope, which adopt later checks. The state starts mounted at request
// generation 0.
TenantPresentationState::TenantPresentationState(SecondaryNavigationTenant tenant)
    : tenant_(tenant),
      navigation_(tenant),
      focus_(navigation_, std::nullopt),
      connectorSelection_(StableSelectionContext<TenantPresentationScope>{
          tenant, TenantPresentationScope::connectors}),
      extensionSelection_(StableSelectionContext<TenantPresentationScope>{
          tenant, TenantPresentationScope::extensions}) {}

TenantPresentationAdmission TenantPresentationState::adopt(
    const std::optional<SecondaryNavigationState>& navigation,
    const std::optional<SecondaryNavigationFocusState>& focus,
    const std::optional<ConnectorSelectionState>& connectorSelection,
    const std::optional<ExtensionSelectionState>& extensionSelection) {
    if (!isMounted_)
        return TenantPresentationAdmission::rejected(Rejection::unmountedTenant);
    // An absent part becomes a null pointer and is skipped below. The array order decides which
    // mismatch is reported when several parts fail: route, focus, connectors, then extensions.
    const SecondaryNavigationTenant* tenants[] = {
        navigation ? &navigation->tenant : nullptr, focus ? &focus->tenant : nullptr,
        connectorSelection ? &connectorSelection->context.tenant : nullptr,
        extensionSelection ? &extensionSelection->context.tenant : nullptr};
    for (const auto* part : tenants)
        if (part)
            if (auto r = tenantMismatch(*part, tenant_))
                return TenantPresentationAdmission::rejected(*r);
    // Both selections carry the same tenant, so the check above cannot tell one list's context
    // from the other's; the scope does.
    if (connectorSelection &&
        connectorSelection->context.scope != TenantPresentationScope::connectors)
        return TenantPresentationAdmission::rejected(Rejection::inconsistentComposition);
    if (extensionSelection &&
        extensionSelection->context.scope != TenantPresentationScope::extensions)
        return TenantPresentationAdmission::rejected(Rejection::inconsistentComposition);
    // Writing starts only here, after the last possible rejection. A new check belongs above this
    // line, or a refused call could leave some parts replaced.
    if (navigation)
        navigation_ = *navigation;
    if (focus)
        focus_ = *focus;
    if (connectorSelection)
        connectorSelection_ = *connectorSelection;
    if (extensionSelection)
        extensionSelection_ = *extensionSelection;
    return TenantPresentationAdmission::accepted();
}

TenantPresentationAdmission TenantPresentationReducer::accept(
    const TenantPresentationRequestFence& fence, const TenantPresentationState& state) {
    if (!state.isMounted())
        return TenantPresentationAdmission::rejected(Rejection::unmountedTenant);
    if (auto r = tenantMismatch(fence.tenant, state.tenant()))
        return TenantPresentationAdmission::rejected(*r);
    // The test is for equality, so at state generation 3 a fence with 2 or with 4 is refused.
    if (fence.generation != state.requestGeneration())
        return TenantPresentationAdmission::rejected(Rejection::staleRequestGeneration);
    return TenantPresentationAdmission::accepted();
}

TenantPresentationInvalidationReduction TenantPresentationReducer::invalidateTenant(
    const TenantPresentationState& state) {
    // The result starts with a copy of the input state, which stays untouched until the commit at
    // the end; each early return therefore hands back the old state.
    TenantPresentationInvalidationReduction result{state,        std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt};
    if (!state.isMounted_) {
        result.rejection = Rejection::unmountedTenant;
        return result;
    }
    // The fence comes from the state being reduced, so it matches the current route by
    // construction.
    const auto fence = state.navigation_.currentFence();
    const SecondaryCommandContext context{
        SecondaryTopLayer::none(), SecondaryFocusFallback{fence, {}, {}, {}, {}, {}, {}}, false};
    // This one call reduces both focus and route; the route's own reduction comes back inside
    // focus.navigation.
    auto focus = SecondaryNavigationFocusReducer::reduce(
        state.focus_, state.navigation_,
        SecondaryNavigationCommand{SecondaryNavigationCommand::InvalidateTenant{}}, fence, context);
    result.navigation = focus.navigation;
    result.focus = focus;
    // Both levels must report the invalidation. The presence test has to precede the dereference,
    // since focus.navigation may be empty.
    if (!invalidatedTenant(focus) || !focus.navigation || !invalidatedTenant(*focus.navigation)) {
        result.rejection = carried(ofCommand(focus.outcome));
        return result;
    }
    // Both selections are reduced before either is checked, so a rejection by one still leaves
    // both reductions in the result. If both fail, the connectors' reason is the one reported.
    auto connectors = ConnectorSelectionReducer::reduce(
        state.connectorSelection_, ConnectorSelectionReducer::Action::invalidateTenant(),
        state.connectorSelection_.currentFence());
    auto extensions = ExtensionSelectionReducer::reduce(
        state.extensionSelection_, ExtensionSelectionReducer::Action::invalidateTenant(),
        state.extensionSelection_.currentFence());
    result.connectorSelection = connectors;
    result.extensionSelection = extensions;
    if (!invalidatedTenant(connectors)) {
        const auto* r = connectors.outcome.rejection();
        result.rejection = carried(r ? ofSelection(*r) : std::nullopt);
        return result;
    }
    if (!invalidatedTenant(extensions)) {
        const auto* r = extensions.outcome.rejection();
        result.rejection = carried(r ? ofSelection(*r) : std::nullopt);
        return result;
    }
    // All four reducers have succeeded by now and nothing below returns early, so the commit is
    // complete.
    auto& committed = result.state;
    committed.isMounted_ = false;
    // Moves on by one, for example 7 to 8, which makes older request fences stale, but stays put
    // at kLargestGeneration rather than passing it. Even there accept refuses old fences, because
    // it tests the mounted flag first.
    if (committed.requestGeneration_.rawValue != kLargestGeneration)
        ++committed.requestGeneration_.rawValue;
    committed.navigation_ = focus.navigation->state;
    committed.focus_ = focus.state;
    committed.connectorSelection_ = connectors.state;
    committed.extensionSelection_ = extensions.state;
    return result;
}

}  // namespace velnor
