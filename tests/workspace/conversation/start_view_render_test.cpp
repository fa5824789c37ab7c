// The empty channel's start cards, drawn, clicked and reached by Tab: the invite card opens People
// & access with the invitation composer, by a click, Return or Space, in a workspace of the app's
// own making (nothing switches it on by hand), the create card says why it cannot be used and
// opens nothing, and a pressed card dims, shrinks and shows its outline. While a full page covers
// the channel the cards are gone; when People & access closes they are back, the invite card
// focused.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {
namespace {

// Through the visual tree: the cards come from a Repeater inside a Loader.
QQuickItem* childNamed(QQuickItem* item, const char* name) {
    for (auto* child : item->childItems()) {
        if (child->objectName() == QString::fromUtf8(name))
            return child;
        if (auto* found = childNamed(child, name))
            return found;
    }
    return nullptr;
}

QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A store with a mounted workspace whose capability snapshot is verified; `unavailable` is
// switched off in it with "not launched".
std::shared_ptr<WorkspaceStore> mountedStore(ManualMainExecutor& executor,
                                             FixedWorkspaceDateProvider& dates,
                                             std::optional<FeatureKey> unavailable) {
    auto store = WorkspaceStore::create({
        .stateRepository = std::make_shared<FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    const TenantID<WorkspaceScope> workspace(Uuid::random());
    store->mountTenantPresentation({workspace, 1});
    auto snapshot = CapabilitySnapshot::failClosed(workspace);
    snapshot.revision = 1;
    snapshot.verifiedAt = kReference;
    if (unavailable)
        snapshot.entries[*unavailable] =
            FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
    store->setCapabilities(snapshot);
    return store;
}

// The start cards stand 18 % of the height the whole conversation is offered down (at least 60
// points), not 18 % of what the composer leaves of it.
TEST(ConversationRender, TheStartCardsStandEighteenPercentOfTheOfferedHeightDown) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    const auto store = mountedStore(executor, dates, std::nullopt);
    store->addChannel("launch");
    ConversationViewModel conversation(store);
    for (const int height : {760, 300}) {
        ConversationWindow ui(conversation, {1000, height});
        ASSERT_NE(ui.root, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
        ASSERT_TRUE(conversation.showsStartView());
        auto* start = ui.find("empty-channel-start");
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return childNamed(start, "start-card-invite-people"); }));
        auto* card = childNamed(start, "start-card-invite-people");
        EXPECT_NEAR(card->mapToItem(ui.root, QPointF(0, 0)).y(), std::max(0.18 * height, 60.0),
                    0.5)
            << height;
    }
}

// The cards stand 22 points inside the message list's column on either side (centred, then moved
// 46 to the left on a wide window), as the start-state notice does: 834 wide in a wide window.
TEST(ConversationRender, TheStartCardsStandTwentyTwoPointsInsideTheListsColumn) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    const auto store = mountedStore(executor, dates, std::nullopt);
    store->addChannel("launch");
    ConversationViewModel conversation(store);
    struct Case {
        int width;
        double left, right;  // the cards' outer edges in the conversation
    };
    // Wide: column min(878, W - 68), centred and moved 46 left. Compact: W - 40, centred.
    for (const auto& [width, left, right] : {Case{1000, 37, 871}, Case{1400, 237, 1071},
                                             Case{700, 42, 658}}) {
        ConversationWindow ui(conversation, {width, 760});
        ASSERT_NE(ui.root, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
        auto* start = ui.find("empty-channel-start");
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return childNamed(start, "start-card-invite-people"); }));
        auto* create = childNamed(start, "start-card-create-task");
        auto* invite = childNamed(start, "start-card-invite-people");
        ASSERT_NE(create, nullptr);
        const QRectF first = create->mapRectToItem(ui.root, create->boundingRect());
        const QRectF second = invite->mapRectToItem(ui.root, invite->boundingRect());
        EXPECT_NEAR(first.left(), left, 0.5) << width;
        EXPECT_NEAR(std::max(first.right(), second.right()), right, 0.5) << width;
    }
}

TEST(ConversationRender, TheStartCardsOpenTheInviteFlowAndSayWhyATaskCannotBeAdded) {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    // A mounted workspace whose capability snapshot has not launched board tasks.
    const auto store = mountedStore(executor, dates, FeatureKey::boardTasks);
    store->addChannel("launch");
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
    ASSERT_TRUE(conversation.showsStartView());
    auto* start = ui.find("empty-channel-start");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return childNamed(start, "start-card-invite-people"); }));
    auto* invite = childNamed(start, "start-card-invite-people");
    auto* create = childNamed(start, "start-card-create-task");
    ASSERT_NE(create, nullptr);

    // No workspace is mounted: the create card carries its reason and opens no editor.
    auto* status = childNamed(create, "start-card-status");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(status->property("text").toString().isEmpty());
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centreOf(create));
    EXPECT_FALSE(conversation.taskEditor()->presented());
    EXPECT_FALSE(childNamed(invite, "start-card-status")->isVisible());

    // Under the pointer the faint outline shows at once, also on the closed create card.
    auto* outline = childNamed(invite, "start-card-outline");
    ASSERT_NE(outline, nullptr);
    QTest::mouseMove(&ui.window, centreOf(create));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return qFuzzyCompare(childNamed(create, "start-card-outline")->opacity(), 0.14);
    }));
    QTest::mouseMove(&ui.window, centreOf(invite));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outline->opacity() > 0; }));
    EXPECT_DOUBLE_EQ(outline->opacity(), 0.14) << "no fade for the pointer";

    // Pressed: 0.98 and 0.86, with the stronger outline; released, back to 1.
    QTest::mousePress(&ui.window, Qt::LeftButton, {}, centreOf(invite));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return qFuzzyCompare(invite->scale(), 0.98) && qFuzzyCompare(invite->opacity(), 0.86) &&
               qFuzzyCompare(outline->opacity(), 0.22);
    })) << invite->scale()
        << " " << invite->opacity() << " " << outline->opacity();
    QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, centreOf(invite));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::invite));

    // People & access covers the channel: the start cards go, and the notice says why.
    const auto inviteCard = [&] { return childNamed(start, "start-card-invite-people"); };
    EXPECT_FALSE(conversation.showsStartView());
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return inviteCard() == nullptr; }));
    EXPECT_EQ(conversation.startNotice().value("message").toString(),
              QStringLiteral("Unavailable. Another workspace page is open."));

    // The pane closes: the cards are back, and the invite card has the keyboard focus again.
    store->setOverlayPresented(WorkspaceOverlay::people, false);
    EXPECT_TRUE(conversation.showsStartView());
    EXPECT_TRUE(start->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return inviteCard() && inviteCard()->hasActiveFocus(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return qFuzzyCompare(inviteCard()->scale(), 1.0) &&
               qFuzzyCompare(inviteCard()->opacity(), 1.0);
    }));

    // Every other full page covers it too.
    for (const auto page : {WorkspaceOverlay::marketplace, WorkspaceOverlay::agentDirectory,
                            WorkspaceOverlay::avatarGallery}) {
        store->setOverlayPresented(page, true);
        EXPECT_FALSE(start->isVisible());
        store->setOverlayPresented(page, false);
        EXPECT_TRUE(start->isVisible());
    }

    // By keyboard: Tab reaches the card from the top of the view, and Return or Space opens the
    // same flow; the card has the focus back when the pane closes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window));
    for (const auto key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        store->setOverlayPresented(WorkspaceOverlay::invite, false);
        ui.root->forceActiveFocus();
        ASSERT_NE(inviteCard(), nullptr);
        for (int i = 0; i < 20 && !inviteCard()->hasActiveFocus(); ++i)
            QTest::keyClick(&ui.window, Qt::Key_Tab);
        ASSERT_TRUE(inviteCard()->hasActiveFocus());
        QTest::keyClick(&ui.window, key);
        EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
        EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::invite));
        EXPECT_FALSE(start->isVisible());
        store->setOverlayPresented(WorkspaceOverlay::people, false);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return inviteCard() && inviteCard()->hasActiveFocus(); }));
    }
}

}  // namespace
}  // namespace velnor::testing_workspace
