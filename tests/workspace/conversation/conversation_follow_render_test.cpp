// What moves a long conversation drawn on screen: a new message brings the newest row to the
// bottom edge, the list's foot below it, while a notice that comes at the list's foot (the run
// stopped early by its budget), or the newest row's own "Worked for" line as its run ends, leaves
// the reader where they are.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/platform/storage/user_defaults.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

// An answer that writes its words, then waits for the test before it ends, stopped early by the
// run's budget unless told to end whole.
class BudgetStoppedRoad final : public AgentReplyRoad {
  public:
    explicit BudgetStoppedRoad(bool budgetStops = true,
                               std::string words = "Drafting the milestones from the roadmap.")
        : budgetStops_(budgetStops), words_(std::move(words)) {}
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest&, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        writer.append(words_);
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return released_; }))
            throw CancelledError();
        writer.reportUsage(
            {.promptTokens = 10, .completionTokens = 20},
            budgetStops_ ? std::optional<std::string>("the token budget") : std::nullopt);
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

  private:
    const bool budgetStops_;
    const std::string words_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool released_ = false;
};

struct LongConversation {
    // Made before the window: animations step only as `until` steps them.
    testing_render::SteppedAnimations animations;
    std::shared_ptr<BudgetStoppedRoad> road;
    ManualMainExecutor executor;
    // The store stamps by the executor's clock, which the tests set.
    SystemWorkspaceDateProvider dates{executor.clock()};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    std::shared_ptr<WorkspaceStore> store;
    std::unique_ptr<ConversationViewModel> conversation;
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
    QQuickItem* list = nullptr;

    LongConversation() : LongConversation(std::make_shared<BudgetStoppedRoad>()) {}
    explicit LongConversation(std::shared_ptr<BudgetStoppedRoad> answer) : road(std::move(answer)) {
        AppearanceFonts::load();
        executor.clock().setNow(testing_workspace::kReference);
        store = WorkspaceStore::create({
            .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
            .executor = executor,
            .dateProvider = dates,
            .environmentPolicy = testing_workspace::qaPolicy(),
            .initialSurface = WorkspaceSurface::workspace,
            .toastDuration = WorkspaceStore::kToastDuration,
            .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
            .clock = executor.clock(),
            .agentProviderFactory = WorkspaceStore::fixedAgentProvider(road),
        });
        for (int i = 0; i < 40; ++i)
            say("Earlier note " + std::to_string(i), -3600 + i * 60);
        conversation = std::make_unique<ConversationViewModel>(store);
        DesignTheme::attach(engine, appearance);
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setInitialProperties({{"conversation", QVariant::fromValue(conversation.get())}});
        view->resize(1100, 820);
        view->setSource(QUrl(
            QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/ChannelConversationView.qml")));
        if (view->status() != QQuickView::Ready)
            return;
        view->show();
        if (QTest::qWaitForWindowExposed(view.get()))
            list = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("conversation-list"));
    }
    const Uuid& channel() const { return *store->selectedChannelID(); }
    // A message of another member, `seconds` after the reference time.
    void say(const std::string& text, std::int64_t seconds) {
        auto message = testing_workspace::WorkspaceStoreFixture::message(channel(), text, seconds);
        message.author = store->members().front();
        ASSERT_TRUE(store->insertMessage(std::move(message)));
    }
    // Runs the store's main thread and the view's events, a frame at a time, until `done`; the
    // answer is written on a worker of its own.
    bool until(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                executor.runUntilIdle();
                animations.driver.advanceBy(16);
                return done();
            },
            10000);
    }
    qreal contentY() const { return list->property("contentY").toReal(); }
    bool atEnd() const { return list->property("atYEnd").toBool(); }
    bool lastRowAtBottomEdge() const { return testing_workspace::lastRowAtBottomEdge(list); }
    // Laid out and standing at one place for `frames` frames in a row.
    bool still(int frames = 20) {
        qreal last = -1;
        int run = 0;
        return until([&] {
            const bool laidOut = QQuickTest::qWaitForPolish(view.get());
            run = laidOut && !list->property("moving").toBool() && contentY() == last ? run + 1 : 0;
            last = contentY();
            return run >= frames;
        });
    }
};

TEST(ConversationRender, ANoticeAtTheFootStaysBelowWhileANewMessageIsFollowed) {
    LongConversation drawn;
    ASSERT_NE(drawn.list, nullptr);
    drawn.conversation->composer()->setDraft(QStringLiteral("Plan the launch"));
    ASSERT_TRUE(drawn.conversation->composer()->send());
    ASSERT_TRUE(drawn.until([&] {
        return drawn.store->messages(drawn.channel()).back().text ==
               "Drafting the milestones from the roadmap.";
    }));
    // The answer followed: its row at the bottom edge, the list's bottom padding below it.
    ASSERT_TRUE(drawn.still());
    EXPECT_TRUE(drawn.lastRowAtBottomEdge())
        << "the answer's row ends at " << testing_workspace::lastRowBottom(drawn.list)
        << " in a list " << drawn.list->height() << " high";
    EXPECT_FALSE(drawn.atEnd()) << "the foot came into view";
    ASSERT_TRUE(drawn.conversation->isLastMessageVisible());
    ASSERT_FALSE(drawn.conversation->showsRuntimeNotice());
    const qreal readerAt = drawn.contentY();

    // The run ends stopped by its budget: the notice comes at the foot, below the reader.
    drawn.road->release();
    ASSERT_TRUE(drawn.until([&] { return !drawn.store->isReplyPending(drawn.channel()); }));
    QQuickItem* notice = nullptr;
    ASSERT_TRUE(drawn.until([&] {
        notice = drawn.list->findChild<QQuickItem*>(QStringLiteral("runtime-notice"));
        return notice && notice->height() > 0;
    }));
    ASSERT_TRUE(drawn.still());
    // The list may round its place to a whole pixel as it lays out its foot again.
    EXPECT_NEAR(drawn.contentY(), readerAt, 1) << "the notice pulled the list down";
    EXPECT_FALSE(drawn.atEnd());
    EXPECT_TRUE(drawn.conversation->isLastMessageVisible());

    // A new message brings the newest row to the bottom edge; the notice stays below it.
    drawn.say("Here is the budget for it", 60);
    ASSERT_TRUE(drawn.until([&] { return drawn.contentY() > readerAt + 1; }));
    ASSERT_TRUE(drawn.still());
    EXPECT_TRUE(drawn.lastRowAtBottomEdge())
        << "the newest row ends at " << testing_workspace::lastRowBottom(drawn.list)
        << " in a list " << drawn.list->height() << " high";
    EXPECT_GE(notice->mapToItem(drawn.list, QPointF(0, 0)).y(), drawn.list->height() - 0.5)
        << "the notice came into view under the newest row";
    EXPECT_FALSE(drawn.atEnd());
    EXPECT_TRUE(drawn.conversation->isLastMessageVisible());
}

// A run that ends whole gives its row a "Worked for" line: the row grows below the reader, who
// stays where they are, and the next message is followed.
TEST(ConversationRender, TheNewestRowsWorkedForLineStaysBelowWhileANewMessageIsFollowed) {
    // An answer taller than a card's least height, so that the line makes the row grow.
    const std::string answer =
        "Drafting the milestones from the roadmap.\n\nFirst the beta, then the launch review, "
        "then the press kit.\n\nEach step has an owner and a date.";
    LongConversation drawn(std::make_shared<BudgetStoppedRoad>(false, answer));
    ASSERT_NE(drawn.list, nullptr);
    drawn.conversation->composer()->setDraft(QStringLiteral("Plan the launch"));
    ASSERT_TRUE(drawn.conversation->composer()->send());
    ASSERT_TRUE(
        drawn.until([&] { return drawn.store->messages(drawn.channel()).back().text == answer; }));
    ASSERT_TRUE(drawn.still());
    ASSERT_TRUE(drawn.lastRowAtBottomEdge());
    ASSERT_TRUE(drawn.conversation->isLastMessageVisible());
    const qreal readerAt = drawn.contentY();
    // The newest row's line, where it shows.
    const auto lastWorkedLine = [&]() -> QQuickItem* {
        QQuickItem* row = nullptr;
        const int count = drawn.list->property("count").toInt();
        QMetaObject::invokeMethod(drawn.list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                  Q_ARG(int, count - 1));
        return row ? testing_render::itemNamed(row, QStringLiteral("worked-duration"), true)
                   : nullptr;
    };
    ASSERT_EQ(lastWorkedLine(), nullptr);

    // A minute and a half of work, then the run ends: the line comes under the answer's text
    // and the row grows by it.
    drawn.executor.clock().setNow(testing_workspace::kReference + std::chrono::seconds(90));
    drawn.road->release();
    ASSERT_TRUE(drawn.until([&] { return !drawn.store->isReplyPending(drawn.channel()); }));
    ASSERT_TRUE(drawn.until([&] {
        auto* line = lastWorkedLine();
        return line && line->height() > 0;
    }));
    ASSERT_FALSE(drawn.conversation->showsRuntimeNotice());
    ASSERT_TRUE(drawn.still());
    EXPECT_NEAR(drawn.contentY(), readerAt, 1) << "the row's own growth pulled the list down";
    EXPECT_GT(testing_workspace::lastRowBottom(drawn.list), drawn.list->height() + 1)
        << "the row did not grow";
    EXPECT_TRUE(drawn.conversation->isLastMessageVisible());

    // A new message brings the newest row to the bottom edge.
    drawn.say("Here is the budget for it", 120);
    ASSERT_TRUE(drawn.until([&] { return drawn.contentY() > readerAt + 1; }));
    ASSERT_TRUE(drawn.still());
    EXPECT_TRUE(drawn.lastRowAtBottomEdge());
    EXPECT_TRUE(drawn.conversation->isLastMessageVisible());
}

}  // namespace
}  // namespace velnor
