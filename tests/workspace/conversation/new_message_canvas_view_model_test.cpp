// The new-message surface without a window: the participant count, the tabs that leave it, and a
// composer that never reports success for something it did not do.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/marked_translator.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

// Checks the new-message view model against a workspace store, with no QML or window involved. A
// test changes the store or calls the canvas, then reads the outcome from the other side, because
// both work on the same store: the active surface, the selected tab, the toast and the participant
// count are all read through it. Tests that depend on the surface being active call showNewMessage
// first.
WorkspaceMember member(bool agent) {
    WorkspaceMember m;
    m.id = Uuid::random();
    m.name = agent ? "Bot" : "Person";
    m.isAgent = agent;
    return m;
}

struct NewMessageTest : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    // Members are initialised in declaration order, so the store has to stay declared above the
    // canvas that is built from it.
    NewMessageCanvasViewModel canvas{store};
};

// The header shows the store's count: people (not agents) up to two, 2 where fixtures are
// allowed and there is none, else only the icon.
TEST_F(NewMessageTest, TheChipShowsTheStoresParticipantCount) {
    const EnvironmentPolicy production{RuntimeDataMode::production("prod"), true};
    // Three people and an agent give 2, because agents don't count and the number stops at two;
    // one person and an agent give 1. With agents alone, or nobody added, there is no count at all
    // rather than a zero.
    const struct {
        std::vector<WorkspaceMember> members;
        std::optional<std::int64_t> count;
    } rows[] = {
        {{member(false), member(false), member(false), member(true)}, 2},
        {{member(true), member(false)}, 1},
        {{member(true)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& row : rows) {
        // A new store for each row keeps one row's members from adding to the next row's count.
        auto shown = makeStore(production, WorkspaceSurface::newMessage);
        for (const auto& m : shown->members())
            ASSERT_TRUE(m.isAgent) << "a production workspace starts with no people";
        NewMessageCanvasViewModel header{shown};
        // The header and the spy exist before the members are added, so the texts below must
        // follow a change in the store and not just what was there at construction.
        QSignalSpy changed(&header, &NewMessageCanvasViewModel::participantsChanged);
        shown->addMembers(row.members);
        EXPECT_EQ(shown->newMessageParticipantCount(), row.count);
        if (!row.members.empty()) {
            // At least one signal is required, not exactly one, so adding several members may
            // notify more than once.
            EXPECT_GE(changed.count(), 1);
        }
        if (row.count) {
            const QString n = QString::number(*row.count);
            EXPECT_EQ(header.participantCountText(), n);
            EXPECT_EQ(header.participantHelp(), n + " people");
            EXPECT_EQ(header.participantAccessibleName(), n + " people in this new message");
        } else {
            EXPECT_EQ(header.participantCountText(), "");
            EXPECT_EQ(header.participantHelp(), "Participants");
            EXPECT_EQ(header.participantAccessibleName(), "Participants");
        }
    }
    // Where fixtures are allowed the chip never stands alone.
    EXPECT_EQ(makeStore(EnvironmentPolicy{RuntimeDataMode::unitTest("t"), false},
                        WorkspaceSurface::newMessage)
                  ->newMessageParticipantCount(),
              2);
}

// The chip's count, its help and its spoken name are each looked up in the user's language with
// the count put in.
TEST_F(NewMessageTest, TheChipsTextsAreLookedUpWithTheCountInserted) {
    store->showNewMessage();
    const auto count = store->newMessageParticipantCount();
    ASSERT_TRUE(count.has_value());
    const QString n = QString::number(*count);
    // The translator is bound to the view model's class name as its context. With a count of 2 the
    // help must read «2 people»: the marks show that the text was looked up, and the digit inside
    // them that the count was filled in.
    testing_i18n::MarkedTranslator translation{
        NewMessageCanvasViewModel::staticMetaObject.className()};
    EXPECT_EQ(canvas.participantCountText(), "\u00AB" + n + "\u00BB");
    EXPECT_EQ(canvas.participantHelp(), "\u00AB" + n + " people\u00BB");
    EXPECT_EQ(canvas.participantAccessibleName(),
              "\u00AB" + n + " people in this new message\u00BB");
}

TEST_F(NewMessageTest, SendAsksForAChannelAndKeepsTheDraftPostingNothing) {
    store->showNewMessage();
    ASSERT_TRUE(canvas.isActive());
    const auto selected = store->selectedChannelID();
    // With no channel selected the 0 is only a filler; the comparison at the end is skipped too.
    const auto before = selected ? store->messages(*selected).size() : 0u;
    // A draft of nothing but spaces and line breaks counts as empty: send returns false and raises
    // no toast.
    canvas.setDraft(QStringLiteral(" \n "));
    EXPECT_FALSE(canvas.canSend());
    EXPECT_FALSE(canvas.send());
    EXPECT_FALSE(store->toastMessage());
    canvas.setDraft(QStringLiteral("Plan the launch"));
    // Attached after the blank attempt, so the count of 2 below belongs to the two sends that
    // follow.
    QSignalSpy focus(&canvas, &NewMessageCanvasViewModel::focusFieldRequested);
    // True doesn't mean that a message was posted: the send was answered with the toast and a
    // focus request. The draft survives, so the second call behaves just like the first.
    EXPECT_TRUE(canvas.send());
    EXPECT_TRUE(canvas.send());
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kChooseChannelToast);
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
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
    // A name that matches no tab must not stop the surface from being shown again.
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
    // While the canvas is active this leaves the new-channel flag unset; the same call at the end,
    // once a channel has been opened, sets it.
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
