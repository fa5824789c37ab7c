/*
 * Assembles the page view models over one shared workspace store and hands them to the canvas view
 * model. The pages are first gathered in a local aggregate, because the directory and the passport
 * have to be connected to each other before ownership moves into the canvas. The wiring is taken
 * by value and used up on the way: a callback that a single page needs is moved into it, while one
 * needed again later is copied until its last use.
 */
#include "workspace/app/workspace_canvas_factory.h"

#include "workspace/support/workspace_header_store_adapter.h"

// Has to stand before the next include, since a header sees only the macros defined ahead of it.
#define VELNOR_CORE_HEADER "core/stores/workspace/workspace_store_calendar_access.h"
#include "workspace/viewmodels/common/core_header_access.h"

namespace velnor {

std::unique_ptr<WorkspaceCanvasViewModel> makeWorkspaceCanvas(WorkspaceCanvasWiring w) {
    // A reference into `w`, so `w.store` must not be moved from while the pages are being built.
    // Being const, it can only be copied by whatever takes a share of the store.
    const auto& store = w.store;
    // The agents' figures, shared by the profile card and the passport.
    const auto statistics = std::make_shared<AgentStatistics>(store);
    // `reduceMotion` is passed by copy to the passport and the header here; moving it in either
    // place would leave an empty function for the canvas below.
    WorkspaceCanvasViewModel::Pages pages{
        .refreshButton = std::make_unique<WorkspaceRefreshButtonViewModel>(store, w.clock),
        .profileOverlay = std::make_unique<AgentProfileOverlayViewModel>(
            WorkspacePassportStore::over(store), nullptr, statistics),
        .passport = std::make_unique<AgentPassportViewModel>(AgentPassportViewModel::Dependencies{
            WorkspacePassportStore::over(store), statistics, w.passportInitialTab,
            std::move(w.connectorMounted), w.reduceMotion}),
        .updateCard = std::make_unique<UpdateReadyCardViewModel>(w.updates),
        .accountMenu =
            std::make_unique<AccountMenuCardViewModel>(AccountMenuCardViewModel::Dependencies{
                store, w.updates, std::move(w.openURL), std::move(w.signOut), w.pricingURL}),
        .header = std::make_unique<WorkspaceHeaderViewModel>(
            std::make_shared<WorkspaceHeaderStoreAdapter>(store), w.reduceMotion),
        .onboarding = std::make_unique<OnboardingViewModel>(
            OnboardingViewModel::Dependencies{WorkspaceOnboardingStore::over(store), {}}),
        .marketplace =
            std::make_unique<AgentMarketplaceViewModel>(WorkspaceMarketplaceStore::over(store)),
        .people = std::make_unique<PeopleAccessViewModel>(PeopleAccessViewModel::Dependencies{
            WorkspaceTeamAccessStore::over(store), w.executor, w.clock}),
        .invite = std::make_unique<InviteWindowViewModel>(WorkspaceTeamAccessStore::over(store)),
        .directory =
            std::make_unique<AgentDirectoryViewModel>(AgentDirectoryViewModel::Dependencies{
                WorkspaceAgentPagesStore::over(store, w.agentInstaller), w.executor,
                w.passportSlow}),
        .gallery = std::make_unique<AvatarGalleryViewModel>(WorkspaceAgentPagesStore::over(store)),
        .calendar = std::make_unique<CalendarTabViewModel>(
            std::make_shared<WorkspaceStoreCalendarAccess>(store)),
        .signalsTab = std::make_unique<SignalsTabViewModel>(WorkspaceSignalsStore::over(store)),
        .files = std::make_unique<FilesTabViewModel>(FilesTabViewModel::Dependencies{
            WorkspaceFilesStore::over(store), std::move(w.openFile)}),
        .board = std::make_unique<IssueBoardViewModel>(WorkspaceBoardStore::over(store)),
        .connectors = w.connectors,
        .pluginsSkills = w.pluginsSkills,
    };
    // The directory's delayed passport fades in on the passport page.
    QObject::connect(pages.directory.get(), &AgentDirectoryViewModel::passportOpensSlowly,
                     pages.passport.get(), &AgentPassportViewModel::fadeInNextOpening);
    // Moving `pages` hands over the pointers, not the view models themselves, so the connection
    // made above stays in place. This is the last use of `reduceMotion`, which is why it may be
    // moved now.
    return std::make_unique<WorkspaceCanvasViewModel>(WorkspaceCanvasViewModel::Dependencies{
        .store = store,
        .tenantContext = std::move(w.tenantContext),
        .reduceMotion = std::move(w.reduceMotion),
        .pages = std::move(pages),
    });
}

}  // namespace velnor
