// The agent passport in the secondary pane: which member's passport and profile card are
// presented, opening a passport as a new route root, closing it, changing its page, and keeping
// the presented member in step with whatever passport the route shows.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

SecondaryNavigationRouter WorkspaceStore::secondaryRouter() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return SecondaryNavigationRouter(tenantPresentation_);
}

const std::optional<WorkspaceMember>& WorkspaceStore::presentedPassportAgent() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return secondary_.presentedPassportAgent;
}

const std::optional<WorkspaceMember>& WorkspaceStore::presentedAgentProfile() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return secondary_.presentedAgentProfile;
}

// Changes one field in a copy and goes through the common setter, which also renews the
// resolution; writing the field directly would leave the resolution of the previous member beside
// the new one.
void WorkspaceStore::setPresentedPassportAgent(std::optional<WorkspaceMember> member) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto next = secondary_;
    next.presentedPassportAgent = std::move(member);
    setSecondaryPresentation(std::move(next));
}

void WorkspaceStore::setPresentedAgentProfile(std::optional<WorkspaceMember> member) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto next = secondary_;
    next.presentedAgentProfile = std::move(member);
    setSecondaryPresentation(std::move(next));
}

// The member whose passport is visible, as opposed to merely remembered. With an unmounted route,
// no active destination or a passport on the route, the remembered member is returned; under
// another destination the answer is empty although secondary_ still holds the member.
std::optional<WorkspaceMember> WorkspaceStore::mountedPassportAgent() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto& member = secondary_.presentedPassportAgent;
    if (!member)
        return std::nullopt;
    const SecondaryNavigationRouter router(tenantPresentation_);
    if (!router.isMounted() || !router.activeDestination() || router.isPresentingAgentPassport())
        return member;
    return std::nullopt;  // connectors or extensions cover the canvas
}

// Tries to put the passport on the route, and presents the member whether or not that works. With
// inactive tenant work, no installation or a refused route change, the member is still shown, and
// the returned resolution tells the caller what is known of the installation.
AgentInstallationResolution WorkspaceStore::openAgentPassport(
    const WorkspaceMember& member, const SecondaryPrimaryDestination& from,
    const SecondaryFocusControlID& opener) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto resolution = resolveAgentPassportSubject(member);
    const auto installation = resolution.installationID();
    if (isTenantWorkActive_ && installation && tenantPresentation_) {
        auto copy = *tenantPresentation_;
        const SecondaryNavigationRouter router(copy);
        // A passport always opens on the overview page's overview tab.
        const auto reduction = router.openAgentPassport(
            *installation, AgentPassportPage::overview(AgentPassportTab::overview), from, opener);
        if (reduction && reduction->outcome.isApplied()) {
            // Focus is built from the reduced route, not from the current one, so that the two
            // parts given to adopt describe the same route. The anchor is the control that opened
            // the passport.
            SecondaryNavigationFocusState focus(reduction->state,
                                                SecondaryFocusAnchor::control(opener));
            // The route identifies a passport by its installation only. This snapshot lets
            // syncPresentedPassportToRoute find the member to show, so it is kept just for
            // passports whose route change was admitted.
            if (commitPresentation(copy, copy.adopt(reduction->state, focus)))
                passportDisplaySnapshots_[*installation] = member;
        }
    }
    setPresentedPassportAgent(member);
    return resolution;
}

// Without a tenant there is nothing to resolve against, and the answer is loading instead of a
// failure. A missing installation snapshot is passed on as a null pointer for the resolver to
// judge.
AgentInstallationResolution WorkspaceStore::resolveAgentPassportSubject(
    const WorkspaceMember& member) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!tenantPresentation_)
        return AgentInstallationResolution::of(AgentInstallationResolution::Kind::loading);
    return AgentInstallationResolver::resolve(
        member, tenantPresentation_->tenant(),
        agentInstallationSnapshot_ ? &*agentInstallationSnapshot_ : nullptr);
}

// The same resolution for callers that hold an installation id, such as one read from the route,
// and no member.
AgentInstallationResolution WorkspaceStore::resolveAgentPassportSubject(
    const AgentInstallationID& installationID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!tenantPresentation_)
        return AgentInstallationResolution::of(AgentInstallationResolution::Kind::loading);
    return AgentInstallationResolver::resolve(
        installationID, tenantPresentation_->tenant(),
        agentInstallationSnapshot_ ? &*agentInstallationSnapshot_ : nullptr);
}

const std::optional<AgentInstallationResolution>& WorkspaceStore::presentedPassportResolution()
    const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return secondary_.presentedPassportResolution;
}

const std::optional<AgentInstallationResolution>& WorkspaceStore::presentedAgentProfileResolution()
    const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return secondary_.presentedAgentProfileResolution;
}

// Looks like a write of the same value, but the setter resolves both presented members again. It
// is needed after the tenant or the installation snapshot changed while the members did not.
void WorkspaceStore::refreshPresentedAgentResolutions() {
    setSecondaryPresentation(secondary_);
}

// An admitted close leaves the choice of member to the sync with the route. On every other path,
// including a refused close or a route without a passport, the presented member is simply cleared.
void WorkspaceStore::closeAgentPassport() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (isTenantWorkActive_ && tenantPresentation_) {
        auto copy = *tenantPresentation_;
        const SecondaryNavigationRouter router(copy);
        if (router.isPresentingAgentPassport()) {
            const auto reduction = router.closeRoot();
            if (reduction && reduction->outcome.isApplied()) {
                SecondaryNavigationFocusState focus(reduction->state, std::nullopt);
                if (commitPresentation(copy, copy.adopt(reduction->state, focus))) {
                    syncPresentedPassportToRoute();
                    return;
                }
            }
        }
    }
    setPresentedPassportAgent(std::nullopt);
}

// Reads the stored presentation, so it has to run after the commit. A route without a passport
// clears the presented member. An unmounted route, or a passport with no snapshot, leaves the
// member as it is, since there is nothing better to show.
void WorkspaceStore::syncPresentedPassportToRoute() {
    const SecondaryNavigationRouter router(tenantPresentation_);
    if (!router.isMounted())
        return;
    const auto installation = router.agentPassportInstallationID();
    if (!installation) {
        setPresentedPassportAgent(std::nullopt);
        return;
    }
    const auto snapshot = passportDisplaySnapshots_.find(*installation);
    if (snapshot != passportDisplaySnapshots_.end())
        setPresentedPassportAgent(snapshot->second);
}

// Shared path for page changes inside an open passport; the callback picks the page on a router
// over a copy. An empty result means no passport was open, the router gave no reduction or the
// admission was refused. A reduction that was not applied is handed back unchanged so the caller
// can read its outcome, and nothing is stored.
std::optional<SecondaryNavigationReduction> WorkspaceStore::adoptPassportPageReduction(
    const std::function<
        std::optional<SecondaryNavigationReduction>(const SecondaryNavigationRouter&)>& page) {
    if (!isTenantWorkActive_ || !tenantPresentation_)
        return std::nullopt;
    auto copy = *tenantPresentation_;
    const SecondaryNavigationRouter router(copy);
    if (!router.isPresentingAgentPassport())
        return std::nullopt;
    auto reduction = page(router);
    if (!reduction || !reduction->outcome.isApplied())
        return reduction;
    if (!commitPresentation(copy, copy.adopt(reduction->state)))
        return std::nullopt;
    return reduction;
}

std::optional<SecondaryNavigationReduction> WorkspaceStore::showAgentPassportUsage(
    AgentUsageRange range) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return adoptPassportPageReduction(
        [range](const SecondaryNavigationRouter& router) { return router.showAgentUsage(range); });
}

std::optional<SecondaryNavigationReduction> WorkspaceStore::showAgentPassportOverview(
    AgentPassportTab tab) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return adoptPassportPageReduction([tab](const SecondaryNavigationRouter& router) {
        return router.showPassportOverview(tab);
    });
}

}  // namespace velnor
