// The new-message surface without a window: the participant count, the tabs that leave it, and a
// composer that never reports success for something it did not do.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

WorkspaceMember member(bool agent) {
    WorkspaceMember m;
    m.id = Uuid::random();
    m.name = agent ? "Bot" : "Person";
    m.isAgent = agent;
    return m;
}

TEST(NewMessageParticipants, PeopleAreCountedUpToTwoAndFixturesFillTheGap) {
    using V = NewMessageCanvasViewModel;
    const struct {
        std::vector<WorkspaceMember> members;
        bool fixtures;
        std::optional<int> count;
    } rows[] = {
        {{member(false), member(false), member(false), member(true)}, false, 2},
        {{member(true), member(false)}, false, 1},
        {{member(true)}, false, std::nullopt},
        {{member(true)}, true, 2},
        {{}, false, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(V::participantCount(row.members, row.fixtures), row.count);
}

struct NewMessageTest : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    NewMessageCanvasViewModel canvas{store};
};

TEST_F(NewMessageTest, SendAsksForAChannelAndKeepsTheDraftPostingNothing) {
    store->showNewMessage();
    ASSERT_TRUE(canvas.isActive());
    const auto selected = store->selectedChannelID();
    const auto before = selected ? store->messages(*selected).size() : 0u;
    canvas.setDraft(QStringLiteral(" \n "));
    EXPECT_FALSE(canvas.canSend());
    EXPECT_FALSE(canvas.send());
    EXPECT_FALSE(store->toastMessage());
    canvas.setDraft(QStringLiteral("Plan the launch"));
    QSignalSpy focus(&canvas, &NewMessageCanvasViewModel::focusFieldRequested);
    EXPECT_TRUE(canvas.send());
    EXPECT_TRUE(canvas.send());
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kChooseChannelToast);
    EXPECT_EQ(canvas.draft(), "Plan the launch");
    EXPECT_EQ(focus.count(), 2);
    if (selected) {
        EXPECT_EQ(store->messages(*selected).size(), before) << "nothing is posted";
    }
}

TEST_F(NewMessageTest, TheToolsAreUnavailableWithTheirReasonNeverASuccessToast) {
    EXPECT_FALSE(canvas.toolsAvailable());
    EXPECT_EQ(canvas.addFilesHelp(),
              "Add files: Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");
    EXPECT_TRUE(canvas.voiceHelp().startsWith("Voice input: "));
    EXPECT_TRUE(canvas.addFromDeviceHelp().startsWith("Add from device: "));
}

TEST_F(NewMessageTest, ATabLeavesTheSurfaceAndShowingItAgainStartsTheComposerOver) {
    store->showNewMessage();
    canvas.setDraft(QStringLiteral("draft"));
    canvas.selectTab(QStringLiteral("Files"));
    EXPECT_FALSE(canvas.isActive());
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
    canvas.selectTab(QStringLiteral("Nowhere"));
    store->showNewMessage();
    EXPECT_TRUE(canvas.isActive());
    EXPECT_EQ(canvas.draft(), QString());
    EXPECT_EQ(canvas.tabs(), (QStringList{"Channel", "Files", "Calendar", "Signals"}));
    EXPECT_EQ(canvas.title(), "new-message");
}

TEST_F(NewMessageTest, BesideTheCanvasTheSidebarListsDestinationsAndNewChannelStaysThere) {
    ChannelSidebarViewModel sidebar(store);
    store->showNewMessage();
    EXPECT_TRUE(sidebar.isNewMessageActive());
    sidebar.newChannel();
    EXPECT_TRUE(store->isNewMessageActive());
    EXPECT_FALSE(store->state().isNewChannelPresented);
    // Choosing a destination opens it and leaves the canvas.
    ASSERT_GT(sidebar.channels()->rowCount(), 0);
    sidebar.openChannel(0);
    EXPECT_FALSE(store->isNewMessageActive());
    EXPECT_FALSE(canvas.isActive());
    sidebar.newChannel();
    EXPECT_TRUE(store->state().isNewChannelPresented);
}

}  // namespace
}  // namespace velnor
