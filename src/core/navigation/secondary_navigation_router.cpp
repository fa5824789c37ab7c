/*
 * Answers questions about a stored copy of one presentation and turns navigation intents into
 * reductions of its route. The constructor keeps the presentation only if it passes the mount
 * check; otherwise the queries report nothing and the intents return no reduction. Queries about
 * the passport page share one lookup, passportPage, and the intent methods go through the private
 * reduce, which supplies the route and its fence. Since the methods work on the stored copy, an
 * adopted reduction is not visible here: build a new router from the new presentation before
 * asking again.
 */
#include "core/navigation/secondary_navigation_router.h"

namespace velnor {

namespace {

// The tenant, the route and the focus must all be mounted and name the same workspace and mount.
// Focus is compared with the route for the workspace and with the tenant for the mount; the
// equalities chain, so all three agree. A route at mount 2 beside a focus at mount 1 fails.
bool isConsistentMount(const TenantPresentationState& p) {
    const auto& tenant = p.tenant();
    const auto& route = p.navigation().tenant;
    const auto& focus = p.focus().tenant;
    return p.isMounted() && p.navigation().isMounted && p.focus().isMounted &&
           tenant.workspaceID == route.workspaceID &&
           tenant.mountGeneration == route.mountGeneration &&
           route.workspaceID == focus.workspaceID &&
           tenant.mountGeneration == focus.mountGeneration;
}

}  // namespace

SecondaryNavigationRouter::SecondaryNavigationRouter(
    const std::optional<TenantPresentationState>& presentation) {
    // The presence test comes first because the check dereferences the optional. A presentation
    // that fails is treated exactly like an absent one, so callers see a single unmounted case.
    if (presentation && isConsistentMount(*presentation))
        presentation_ = presentation;
}

std::optional<SecondaryNavigationTenant> SecondaryNavigationRouter::tenant() const {
    if (!presentation_)
        return std::nullopt;
    return presentation_->tenant();
}

std::optional<SecondaryDestination> SecondaryNavigationRouter::activeDestination() const {
    if (!presentation_)
        return std::nullopt;
    return presentation_->navigation().activeDestination;
}

std::optional<SecondaryNavigationFence> SecondaryNavigationRouter::currentFence() const {
    if (!presentation_)
        return std::nullopt;
    return presentation_->navigation().currentFence();
}

// The token lives inside the route's return token, so it is empty both when unmounted and when the
// route has nothing to return to.
std::optional<SecondaryFocusOriginToken> SecondaryNavigationRouter::focusOriginToken() const {
    if (!presentation_ || !presentation_->navigation().returnToken)
        return std::nullopt;
    return presentation_->navigation().returnToken->focusOrigin;
}

std::optional<AgentInstallationID> SecondaryNavigationRouter::agentPassportInstallationID() const {
    if (!presentation_ || !presentation_->navigation().activeDestination)
        return std::nullopt;
    if (const auto* p = presentation_->navigation().activeDestination->asAgentPassport())
        return p->agentInstallationID;
    return std::nullopt;
}

// Returns null when unmounted, when no destination is active, or when the destination is not a
// passport. The pointer refers into the stored presentation, so the public methods copy what they
// need instead of handing it out.
const AgentPassportPage* SecondaryNavigationRouter::passportPage() const {
    if (!presentation_ || !presentation_->navigation().activeDestination)
        return nullptr;
    const auto* p = presentation_->navigation().activeDestination->asAgentPassport();
    return p ? &p->page : nullptr;
}

std::optional<AgentPassportPage> SecondaryNavigationRouter::agentPassportPage() const {
    const auto* page = passportPage();
    return page ? std::optional(*page) : std::nullopt;
}

bool SecondaryNavigationRouter::isPresentingAgentUsage() const {
    const auto* page = passportPage();
    return page && page->asUsage();
}

// The return tab belongs to the usage page, so a passport on another page gives an empty result,
// not a default tab.
std::optional<AgentPassportTab> SecondaryNavigationRouter::agentUsageReturnTab() const {
    const auto* page = passportPage();
    return page && page->asUsage() ? std::optional(page->asUsage()->returnTab) : std::nullopt;
}

std::optional<AgentUsageRange> SecondaryNavigationRouter::agentUsageRange() const {
    const auto* page = passportPage();
    return page && page->asUsage() ? std::optional(page->asUsage()->range) : std::nullopt;
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::reduce(
    const SecondaryNavigationAction& action) const {
    if (!presentation_)
        return std::nullopt;
    const auto& route = presentation_->navigation();
    // The fence comes from the very state being reduced, so the two always match. The check
    // therefore says nothing about whether that state is still the latest one; the caller ensures
    // this by building the router from the current presentation.
    return SecondaryNavigationReducer::reduce(route, action, route.currentFence());
}

// The page is part of the destination, so a passport can open straight on its usage page in one
// step, without a later showAgentUsage.
std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::openAgentPassport(
    const AgentInstallationID& id, const AgentPassportPage& page,
    const SecondaryPrimaryDestination& from, const SecondaryFocusControlID& opener) const {
    return reduce(SecondaryNavigationAction::openRoot(SecondaryDestination::agentPassport(id, page),
                                                      from, opener));
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::openConnectors(
    const SecondaryPrimaryDestination& from, const SecondaryFocusControlID& opener) const {
    return reduce(
        SecondaryNavigationAction::openRoot(SecondaryDestination::connectors(), from, opener));
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::openExtensions(
    ExtensionsTab tab, const SecondaryPrimaryDestination& from,
    const SecondaryFocusControlID& opener) const {
    return reduce(SecondaryNavigationAction::openRoot(
        SecondaryDestination::extensions(*ExtensionsDestination::make(tab, std::nullopt)), from,
        opener));
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::switchExtensionsTab(
    ExtensionsTab tab) const {
    return reduce(SecondaryNavigationAction::switchExtensionsTab(tab));
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::showAgentUsage(
    AgentUsageRange range) const {
    return reduce(SecondaryNavigationAction::showUsage(range));
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::showPassportOverview(
    AgentPassportTab tab) const {
    return reduce(SecondaryNavigationAction::showPassportOverview(tab));
}

// Back and escape both unwind but stay distinct values in the action, so the reducer knows which
// was used.
std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::back() const {
    return reduce(SecondaryNavigationAction::unwind(SecondaryUnwindAction::back));
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::escape() const {
    return reduce(SecondaryNavigationAction::unwind(SecondaryUnwindAction::escape));
}

std::optional<SecondaryNavigationReduction> SecondaryNavigationRouter::closeRoot() const {
    return reduce(SecondaryNavigationAction::unwind(SecondaryUnwindAction::closeRoot));
}

}  // namespace velnor
