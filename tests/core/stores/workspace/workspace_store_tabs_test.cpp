/*
 * Checks how a workspace store moves between its tabs and the full pages shown over them. Tests
 * take a store from the shared fixture, drive it with show and select calls, and compare the four
 * page flags as one value, so a page left open fails the check. They also look at what a selection
 * leaves behind: a stamp and a push, or no stamp once tenant work has ended.
 */
#include <gtest/gtest.h>

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

// Filled by position, so the order of the flags must match the braces in pagesOf and in the tests:
// {false, false, false, true} means only the gallery is open.
struct Pages {
    bool directory, marketplace, people, gallery;
    bool operator==(const Pages&) const = default;
};

Pages pagesOf(const WorkspaceStore& store) {
    const auto& s = store.secondaryPresentation();
    return {s.isAgentDirectoryPresented, s.isMarketplacePresented, s.isPeoplePresented,
            s.isAvatarGalleryPresented};
}

using Tabs = WorkspaceStoreFixture;

TEST_F(Tabs, TheShowOperationsLeaveOnePageOpen) {
    const auto store = makeStore(qaPolicy(), WorkspaceSurface::newMessage);
    store->showAvatarGallery();
    EXPECT_EQ(pagesOf(*store), (Pages{false, false, false, true}));
    EXPECT_EQ(store->state().activeSurface, WorkspaceSurface::workspace);
    store->showAgentDirectory();
    EXPECT_EQ(pagesOf(*store), (Pages{true, false, false, false}));
    store->showAvatarGallery();
    EXPECT_EQ(pagesOf(*store), (Pages{false, false, false, true}));
}

// Selecting a tab, even the selected one, returns to the workspace, closes the full pages and
// stamps the choice for the user-state sync.
TEST_F(Tabs, SelectingATabClosesThePagesAndIsStampedEachTime) {
    const auto store = makeStore(qaPolicy(), WorkspaceSurface::newMessage);
    int pushes = 0;
    store->setUserStatePushHandler([&] { ++pushes; });
    store->showAgentDirectory();
    store->selectTab(WorkspaceTab::channel);
    EXPECT_EQ(store->state().activeSurface, WorkspaceSurface::workspace);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::channel);
    EXPECT_EQ(pagesOf(*store), (Pages{false, false, false, false}));
    EXPECT_TRUE(store->syncKeyStamps().contains("selectedTab"));
    // The handler was set before the directory opened, so this total covers both calls: one push,
    // not one for each.
    EXPECT_EQ(pushes, 1);

    int presentationChanges = 0;
    // Registered after the pages were closed, so it counts only what the repeated selection
    // announces.
    auto token =
        store->observe({WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::presentation)},
                       [&] { ++presentationChanges; });
    store->selectTab(WorkspaceTab::channel);
    EXPECT_EQ(pushes, 2);
    EXPECT_EQ(presentationChanges, 0) << "pages already closed announce nothing";

    store->selectTab(WorkspaceTab::calendar);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::calendar);
}

TEST_F(Tabs, WithTenantWorkEndedATabStillSwitchesButNothingIsStamped) {
    const auto store = makeStore();
    store->showAgentDirectory();
    // The directory is opened first, so that there is still a page to close after the tear-down.
    store->tearDownTenantWork();
    store->selectTab(WorkspaceTab::files);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
    EXPECT_EQ(pagesOf(*store), (Pages{false, false, false, false}));
    EXPECT_FALSE(store->syncKeyStamps().contains("selectedTab"));
}

TEST_F(Tabs, OpeningTheDirectorySeedsTheCoordinatorsAddressOnce) {
    const auto store = makeStore();
    store->showAgentDirectory();
    // Fatal on purpose: begin() of an empty map must not be dereferenced below.
    ASSERT_EQ(store->agentEmails().size(), 1u);
    EXPECT_EQ(store->agentEmails().begin()->second, WorkspaceStore::kCoordinatorEmail);
    EXPECT_EQ(store->toastMessage(), std::nullopt) << "seeding shows no toast";
}

}  // namespace
}  // namespace velnor::testing_workspace
