// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/models/workspace_reply_rules.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/stores/workspace/capability_gate.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing_workspace::FakeWorkspaceStateRepository;
using testing_workspace::kReference;
using testing_workspace::qaPolicy;
using Row = ConversationRow;
using Model = ConversationMessageListModel;

// The stores and view models below that are given a coordinator get this identity. The checks
// compare with it, because a member's name can be changed or shared.
const Uuid kSoline = Uuid::fromLiteral("5D986E19-748B-46FC-A1CE-0C98BEF68AC9");

// A reply road the test drives: each text it feeds is written, and the answer ends when told.
class DrivenRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return true; }
    // Takes the queued steps one at a time until a step without text ends the answer normally, or
    // a stop ends it with CancelledError. While the queue is empty it blocks, so a test decides
    // when the answer goes on.
    void respond(const AgentReplyRequest&, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        {
            // The count is raised under the mutex that `waitStarted` holds while it tests its
            // condition, so a start cannot slip in unseen between that test and the sleep.
            std::lock_guard lock(mutex_);
            ++started_;
        }
        changed_.notify_all();
        while (true) {
            std::unique_lock lock(mutex_);
            // With a stop token the wait returns the value of its predicate, which is true if a
            // step is queued even though a stop was asked for. The second test lets the stop win
            // over steps that are still waiting.
            if (!changed_.wait(lock, stop, [&] { return !steps_.empty(); }) ||
                stop.stop_requested())
                throw CancelledError();
            // The step is moved out under the lock and written after the lock is released, so
            // `feed` can queue more text while the writer is at work.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            lock.unlock();
            if (!step)
                return;
            writer.append(*step);
        }
    }
    // Text to append; none ends the answer.
    void feed(std::optional<std::string> step) {
        {
            // An empty string is still a step and is passed to the writer as empty text; it takes
            // a missing value to end the answer.
            std::lock_guard lock(mutex_);
            steps_.push_back(std::move(step));
        }
        changed_.notify_all();
    }
    // `count` is the total of answers started since the road was made, not of new ones. If it is
    // not reached within ten seconds the result is false, so a test fails and does not hang.
    bool waitStarted(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return started_ >= count; });
    }

  private:
    std::mutex mutex_;
    // The `_any` variant is needed because `std::condition_variable` has no wait that takes a stop
    // token. Without it a stop could not wake an answer that waits for its next step.
    std::condition_variable_any changed_;
    std::deque<std::optional<std::string>> steps_;
    int started_ = 0;
};

// The store's date, which a test may move on.
class MovableDates final : public WorkspaceDateProvider {
  public:
    Timestamp now() const override { return at; }
    // The date stands still until a test assigns it. Advancing the executor's clock does not move
    // it, so a test that needs both to pass has to move both.
    Timestamp at = kReference;
};

// The fixture outlives the locals of a test body, so a store held only by such locals is gone
// before the executor, dates and repository it was made with.
struct ConversationFixture : ::testing::Test {
    ManualMainExecutor executor;
    MovableDates dates;
    std::shared_ptr<FakeWorkspaceStateRepository> repository =
        std::make_shared<FakeWorkspaceStateRepository>();
    // A test that drives the answer itself puts its road here before it calls `makeStore`, which
    // hands the road on to the store.
    std::shared_ptr<AgentReplyRoad> road = AgentReplyRoad::none();

    // The toast and reply delays are the store's own, but they are measured on the executor's
    // clock, so a test passes them by advancing the executor and not by waiting.
    std::shared_ptr<WorkspaceStore> makeStore() {
        return WorkspaceStore::create(
            {.stateRepository = repository,
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = qaPolicy(),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .agentProviderFactory = WorkspaceStore::fixedAgentProvider(road),
             .coordinatorID = kSoline});
    }
    // The tests insert and count messages here without opening the channel first, so they rely on
    // a store from `makeStore` starting with this channel selected.
    static const Uuid& pod() { return WorkspaceChannel::productDeliveryPodID(); }
};

// ---- the rows, as plain decisions ----------------------------------------------------------

WorkspaceMember person(std::string name, WorkspaceMember::AvatarStyle style) {
    // The identity is new on every call, so two persons of one name are still different members.
    // The `false` stands where the agents in these tests have `true`.
    return {Uuid::random(), std::move(name), "Designer", style, {}, false, std::nullopt};
}

TEST(ConversationRows, EachMessageIsDrawnByTheBodyItsKindAuthorAndChannelAskFor) {
    using K = Row::Kind;
    using MK = WorkspaceMessage::Kind;
    // The person with the `currentUser` style stands for the reader. A message by that person
    // takes the user's row, or in a public channel the same bubble that a prompt takes there.
    const auto me = person("Ada", WorkspaceMember::AvatarStyle::currentUser);
    const auto other = person("Bo", WorkspaceMember::AvatarStyle::blue);
    const auto agent = WorkspaceMember{kSoline, "Soline", "", {}, {}, true, std::nullopt};
    struct Case {
        const char* name;
        MK kind;
        std::optional<WorkspaceMember> author;
        bool isPublic;
        std::function<void(WorkspaceMessage&)> tweak;
        K expected;
    };
    // An agent's row kind is tested once plain facts such as the kind are fixed, so the tweak sets
    // just the one flag or text that a case is about, and the other fields keep their defaults.
    const std::vector<Case> cases{
        {"prompt", MK::prompt, std::nullopt, false, {}, K::prompt},
        {"prompt in a public channel", MK::prompt, std::nullopt, true, {}, K::publicUserBubble},
        {"own message", MK::message, me, false, {}, K::userMessage},
        {"own message, public", MK::message, me, true, {}, K::publicUserBubble},
        {"another person", MK::message, other, false, {}, K::agentMessage},
        {"no author", MK::message, std::nullopt, false, {}, K::agentMessage},
        {"structured", MK::message, agent, false,
         [](WorkspaceMessage& m) { m.isStructured = true; }, K::structuredAgentMessage},
        {"rename", MK::system, std::nullopt, false,
         [](WorkspaceMessage& m) { m.isRenameEvent = true; }, K::renameEvent},
        {"membership inferred from text", MK::system, std::nullopt, false,
         [](WorkspaceMessage& m) { m.text = "Bo added Soline to the channel"; },
         K::membershipEvent},
        {"other system text", MK::system, std::nullopt, false,
         [](WorkspaceMessage& m) { m.text = "The channel was archived"; }, K::systemEvent},
        {"authorization", MK::authorization, agent, false, {}, K::authorization},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceMessage message;
        message.kind = c.kind;
        message.author = c.author;
        message.text = "hello";
        // A case written with `{}` holds an empty `std::function`; calling it would throw
        // `std::bad_function_call`.
        if (c.tweak)
            c.tweak(message);
        // Bo and Soline are passed as the members, and they are the names in the text of the
        // membership case. The archive text names neither of them and ends as an ordinary system
        // event.
        EXPECT_EQ(conversation_rows::kindOf(message, c.isPublic, {other, agent}), c.expected);
    }
}

TEST(ConversationRows, TheTimestampShowsTheTimeTodayAndNeverAYear) {
    const auto at = [](const char* iso) {
        // The text has no offset, so Qt reads it as local time. The captions expected below
        // therefore do not depend on the zone of the machine that runs the test.
        return timestampFromMillis(
            QDateTime::fromString(QString::fromUtf8(iso), Qt::ISODate).toMSecsSinceEpoch());
    };
    const auto now = at("2026-06-15T15:00:00");
    // The calendar day decides, not the age. One second after midnight is almost fifteen hours
    // before `now` and shows a bare time, while 23:59, just 61 seconds earlier still, gets its
    // date.
    const QString today = conversation_rows::timestampText(at("2026-06-15T00:00:01"), now);
    const QString earlier = conversation_rows::timestampText(at("2026-06-14T23:59:00"), now);
    // A year and a day before `now` looks just like a date of this year, so the caption alone does
    // not tell them apart.
    const QString lastYear = conversation_rows::timestampText(at("2025-06-14T09:15:00"), now);
    EXPECT_EQ(today, QStringLiteral("12:00 AM"));
    EXPECT_EQ(earlier, QStringLiteral("Jun 14, 11:59 PM"));
    EXPECT_EQ(lastYear, QStringLiteral("Jun 14, 9:15 AM"));

}

TEST(ConversationRows, AnAgentCardsMinimumHeightFollowsSeedingAuthorAndOpening) {
    struct Case {
        bool seeded;
        bool coordinator;
        const char* text;
        int height;
    };
    // The rows show an order of precedence. Unseeded cards stay at 104; a seeded card of the
    // coordinator is 131 even when it opens with "Thanks!"; for another seeded agent the opening
    // decides, by exact characters: "Thanks!" gives 77, "thanks!" gives 81.
    for (const auto& c : std::vector<Case>{
             {false, false, "Thanks!", 104},
             {false, true, "Hi", 104},
             {true, true, "Thanks!", 131},
             {true, false, "I\u2019ve drafted the brief.", 86},
             {true, false, "I've drafted the brief.", 81},  // a straight apostrophe
             {true, false, "Thanks! On it.", 77},
             {true, false, "thanks!", 81},
         })
        EXPECT_EQ(conversation_rows::agentCardMinimumHeight(c.seeded, c.coordinator, c.text),
                  c.height)
            << c.text << " " << c.seeded << c.coordinator;
}

// The coordinator's card goes by the author's identity, whatever its name; the ring needs both a
// run and the store's word that the answer is in flight.
TEST(ConversationRows, TheCoordinatorIsToldByIdentityAndTheRingByTheStoresInFlightAnswer) {
    const std::vector<WorkspaceMessage> none;
    const std::vector<WorkspaceMember> members;
    const std::map<Uuid, AgentRunActivity> runs;
    // The source asks through a lambda that holds this variable by reference, so changing it later
    // changes the answer without building the source again.
    bool inFlight = false;
    ConversationSource source{.messages = none,
                              .members = members,
                              .activeRuns = runs,
                              .coordinatorID = kSoline,
                              .replyInFlight = [&](const WorkspaceMessage&) { return inFlight; },
                              .now = kReference};
    // Makes one row from an author and, if given, a run. The source's member list is empty, so
    // whether the author is the coordinator must come from the message's author and the source's
    // `coordinatorID`.
    const auto rowBy = [&](std::optional<WorkspaceMember> author,
                           const AgentRunActivity* run = nullptr) {
        WorkspaceMessage message;
        message.id = Uuid::random();
        message.kind = WorkspaceMessage::Kind::message;
        message.author = std::move(author);
        message.text = "On it.";
        return conversation_rows::messageRow(message, 1, source, run);
    };
    const auto agent = [](Uuid id, std::string name) {
        return WorkspaceMember{id, std::move(name), "Chief of staff", {}, {}, true, std::nullopt};
    };
    // This person carries the coordinator's identity but is no agent, which shows that a matching
    // identity alone does not make a coordinator.
    auto personWithTheID = person("Mira", WorkspaceMember::AvatarStyle::blue);
    personWithTheID.id = kSoline;
    struct Case {
        const char* name;
        std::optional<WorkspaceMember> author;
        bool coordinator;
    };
    for (const auto& c : std::vector<Case>{
             {"the coordinator", agent(kSoline, "Soline"), true},
             {"the coordinator renamed", agent(kSoline, "Mira"), true},
             {"another agent named Soline", agent(Uuid::random(), "Soline"), false},
             {"a person named Soline", person("Soline", WorkspaceMember::AvatarStyle::blue), false},
             {"a person with the coordinator's identity", personWithTheID, false},
             {"no author", std::nullopt, false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowBy(c.author).isCoordinator, c.coordinator);
    }

    AgentRunActivity run;
    const auto soline = agent(kSoline, "Soline");
    // The flag is still false here and stays true from the next step on, so the order of these
    // checks matters. Author and text are the same in the three rows; the run and the flag make
    // the difference.
    EXPECT_FALSE(rowBy(soline, &run).showsWorkingRing);  // a run the store has not in flight
    inFlight = true;
    EXPECT_TRUE(rowBy(soline, &run).showsWorkingRing);
    EXPECT_FALSE(rowBy(soline).showsWorkingRing);  // in flight but no run
}

TEST(ConversationRows, SpacingRunStateAndTheStoppedLineFollowTheirTables) {
    using MK = WorkspaceMessage::Kind;
    // At position 1 the kind decides: 12 for a prompt, 37 for a system line, 9 for an
    // authorization and 13 for a message. A message at position 2 gets 21; from 3 to 7 the odd
    // positions get 13 and the even ones 12.
    const std::vector<std::tuple<std::size_t, MK, int>> paddings{
        {0, MK::system, 25},       {1, MK::prompt, 12},  {1, MK::system, 37},
        {1, MK::authorization, 9}, {1, MK::message, 13}, {2, MK::message, 21},
        {3, MK::message, 13},      {4, MK::message, 12}, {5, MK::message, 13},
        {6, MK::message, 12},      {7, MK::message, 13}, {4, MK::prompt, 12},
        {5, MK::system, 37}};
    for (const auto& [position, kind, expected] : paddings)
        EXPECT_EQ(conversation_rows::topPadding(position, kind), expected) << position;

    using R = Row::RunState;
    AgentRunActivity run;
    // The states are tested from the weakest to the strongest: no run, a run without a character,
    // then a run with one character received.
    EXPECT_EQ(conversation_rows::runStateOf(nullptr), R::none);
    EXPECT_EQ(conversation_rows::runStateOf(&run), R::waiting);
    run.charactersReceived = 1;
    EXPECT_EQ(conversation_rows::runStateOf(&run), R::streaming);
    run.toolName = "";  // an empty tool name is still a tool
    // The run still has its one received character, so this also shows that a tool outranks
    // streaming.
    EXPECT_EQ(conversation_rows::runStateOf(&run), R::usingTool);

    AgentRunActivity stopped;
    stopped.outcome = AgentRunActivity::Outcome::cancelled;
    stopped.endedAt = kReference;
    AgentRunActivity completed = stopped;
    completed.outcome = AgentRunActivity::Outcome::completed;
    using conversation_rows::showsStoppedLine;
    // The last argument is a time that is compared with the run's end. None, or the very moment of
    // the end, keeps the line; one second later takes it away.
    EXPECT_TRUE(showsStoppedLine(nullptr, &stopped, std::nullopt));
    EXPECT_TRUE(showsStoppedLine(nullptr, &stopped, kReference));
    EXPECT_FALSE(showsStoppedLine(nullptr, &stopped, kReference + 1s));
    // A run that is going on hides the line even though the last concluded one was cancelled.
    EXPECT_FALSE(showsStoppedLine(&run, &stopped, std::nullopt));
    EXPECT_FALSE(showsStoppedLine(nullptr, &completed, std::nullopt));
    stopped.endedAt.reset();
    // Without an end time there is nothing to compare with, so a cancelled run shows no line, even
    // when no later time is given.
    EXPECT_FALSE(showsStoppedLine(nullptr, &stopped, std::nullopt));
}

// ---- the conversation over a real store ----------------------------------------------------

using Conversation = ConversationFixture;

TEST_F(Conversation, ASentMessageAndItsSimulatedAnswerEachAddOneRow) {
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    auto* model = conversation.messages();
    // In fatal mode the tester aborts the test program as soon as the model's signals and its
    // contents disagree, for example when a row is added without being announced.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(conversation.hasChannel());
    EXPECT_FALSE(conversation.showsStartView());
    ASSERT_EQ(model->rowCount(), static_cast<int>(store->messages(pod()).size()));
    // The spies are set after the conversation has opened its channel, so they count just what
    // sending and answering do.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy scrolls(&conversation, &ConversationViewModel::scrollToBottomRequested);

    conversation.composer()->setDraft(QStringLiteral("What is next?"));
    ASSERT_TRUE(conversation.composer()->send());
    // The row is there as soon as `send` returns, before the executor has run anything; saving and
    // the answer come later.
    EXPECT_EQ(inserted.count(), 1);
    const auto& mine = model->at(model->rowCount() - 1);
    EXPECT_EQ(mine.kind, Row::Kind::userMessage);
    EXPECT_EQ(mine.text, QStringLiteral("What is next?"));
    // Delivered once the device holds it: until the writer says so it is on its way.
    EXPECT_EQ(mine.delivery, MessageDeliveryState::pending);
    EXPECT_EQ(mine.deliveryText, QStringLiteral("Sending…"));
    EXPECT_GE(scrolls.count(), 1);
    store->flushPersistence();
    // After the flush the executor has to run as well, so that the result of the save reaches the
    // store and then the row.
    executor.runUntilIdle();
    // The row is fetched again, because its contents change with the save and `mine` was taken
    // before it.
    const auto& saved = model->at(model->rowCount() - 1);
    EXPECT_EQ(saved.delivery, MessageDeliveryState::sent);
    EXPECT_TRUE(saved.deliveryText.isEmpty());

    executor.advance(1100ms);
    // One insertion was the question and the second is the answer. The simulated reply waits on
    // the executor's clock, which moves only when it is advanced, so the test does not sleep.
    EXPECT_EQ(inserted.count(), 2);
    const auto& answer = model->at(model->rowCount() - 1);
    EXPECT_EQ(answer.kind, Row::Kind::agentMessage);
    EXPECT_EQ(answer.authorName, QStringLiteral("Soline"));
    EXPECT_TRUE(answer.isCoordinator);
    EXPECT_EQ(answer.runState, Row::RunState::none);
    EXPECT_TRUE(answer.showsText);
    EXPECT_FALSE(answer.text.isEmpty());
    // A reset would make a view drop its delegates and its place in the list, so a new message has
    // to arrive as an inserted row.
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(Conversation, AStreamedAnswerGrowsOneRowAndFollowsOnlyWhileTheLastRowIsOnScreen) {
    auto driven = std::make_shared<DrivenRoad>();
    road = driven;
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    auto* model = conversation.messages();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    conversation.composer()->setDraft(QStringLiteral("Plan the launch"));
    ASSERT_TRUE(conversation.composer()->send());
    // This blocks the test's thread without running the executor, so it can succeed only because
    // the answer is produced on another thread.
    ASSERT_TRUE(driven->waitStarted(1));
    // The question is delivered once saved, which changes its row: settled here, so that the
    // changes below are the answer's alone.
    store->flushPersistence();
    executor.runUntilIdle();
    EXPECT_TRUE(conversation.composer()->isStopping());
    // Before any text the agent is shown waiting, in the row its answer will fill.
    const int count = model->rowCount();
    // A copy, because the row itself changes while the answer grows; its identity is compared
    // below to show that the text went into this row.
    const auto waiting = model->at(count - 1);
    EXPECT_EQ(waiting.runState, Row::RunState::waiting);
    EXPECT_FALSE(waiting.showsText);
    EXPECT_EQ(waiting.authorName, QStringLiteral("Soline"));

    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy scrolls(&conversation, &ConversationViewModel::scrollToBottomRequested);
    const auto lastText = [&] { return model->at(model->rowCount() - 1).text; };

    driven->feed("Here is ");
    // Each piece is awaited before the next is fed. Fed together, the two could arrive as one
    // change, and the check for at least two changes would not hold.
    ASSERT_TRUE(executor.runUntil([&] { return lastText() == QStringLiteral("Here is "); }));
    driven->feed("the plan.");
    ASSERT_TRUE(
        executor.runUntil([&] { return lastText() == QStringLiteral("Here is the plan."); }));
    EXPECT_EQ(model->rowCount(), count);
    EXPECT_EQ(model->at(count - 1).id, waiting.id);
    EXPECT_EQ(model->at(count - 1).runState, Row::RunState::streaming);
    // Growth must come as a change of the row. An insertion, a removal or a reset would each make
    // this sum greater than zero.
    EXPECT_EQ(inserted.count() + removed.count() + reset.count(), 0);
    ASSERT_GE(changed.count(), 2);
    for (const auto& signal : changed) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), count - 1);
        EXPECT_EQ(signal.at(1).toModelIndex().row(), count - 1);
    }
    // A delta names the roles it changed: the text, not the lists the row shows, which a
    // delegate would otherwise build again for every delta.
    const auto roles = changed.last().at(2).value<QList<int>>();
    // The third argument of `dataChanged` lists the roles. In Qt an empty list means that any role
    // may have changed, so the text has to be named here explicitly.
    EXPECT_TRUE(roles.contains(Model::TextRole));
    for (const int role : {Model::ReactionsRole, Model::AttachmentsRole, Model::AttachmentNamesRole,
                           Model::AuthorNameRole, Model::KindRole})
        EXPECT_FALSE(roles.contains(role)) << role;
    EXPECT_GE(scrolls.count(), 2);  // pinned while at the bottom

    // The reader scrolls up a little, the last row still on screen: growth still follows, and
    // no jump button shows.
    conversation.setAtBottom(false);
    // Being at the bottom and having the last row visible are two separate facts. Nothing has been
    // said yet about the second, so this step relies on the last row counting as visible from the
    // start.
    EXPECT_FALSE(conversation.showsJumpButton());
    scrolls.clear();
    driven->feed(" Then");
    ASSERT_TRUE(executor.runUntil([&] { return lastText().endsWith(QStringLiteral("Then")); }));
    EXPECT_GE(scrolls.count(), 1);
    EXPECT_TRUE(scrolls.last().at(0).toBool()) << "inside the follow animation";

    // The last row leaves the screen: growth no longer pulls the view down, and the jump button
    // shows.
    conversation.setLastMessageVisible(false);
    EXPECT_TRUE(conversation.showsJumpButton());
    scrolls.clear();
    driven->feed(" More.");
    // The wait comes before the count, because no scroll means something only once the new text
    // has reached the model.
    ASSERT_TRUE(executor.runUntil([&] { return lastText().endsWith(QStringLiteral("More.")); }));
    EXPECT_EQ(scrolls.count(), 0);

    // Stopping the answer cancels its run: its row goes, and the list ends with the "Stopped."
    // line.
    conversation.composer()->pressSendButton();
    // `isStopping()` has been true since the answer began, so it says that the button now stops
    // instead of sending. It turns false after the road has been woken and its run has ended,
    // which takes a while, hence the wait.
    ASSERT_TRUE(executor.runUntil([&] { return !conversation.composer()->isStopping(); }));
    // `count` included the answer's row, so one less means that the question and everything before
    // it stayed.
    EXPECT_EQ(model->rowCount(), count - 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_NE(lastText(), QStringLiteral("Here is the plan. Then More."));
    EXPECT_TRUE(conversation.showsStoppedLine());

    // A new message always brings the newest row into view again, and the line goes.
    conversation.composer()->setDraft(QStringLiteral("Thanks"));
    ASSERT_TRUE(conversation.composer()->send());
    EXPECT_GE(scrolls.count(), 1);
    // The reader had left the bottom and nothing has reported a return, so it is sending itself
    // that pins the list to its end again.
    EXPECT_TRUE(conversation.atBottom());
    EXPECT_FALSE(conversation.showsStoppedLine());
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(Conversation, ItWakesOnlyForItsOwnChannel) {
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    const auto other = std::ranges::find_if(
        store->channels(), [&](const WorkspaceChannel& c) { return c.id != pod(); });
    ASSERT_NE(other, store->channels().end());
    QSignalSpy changed(conversation.messages(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(conversation.messages(), &QAbstractItemModel::rowsInserted);
    WorkspaceMessage elsewhere;
    elsewhere.id = Uuid::random();
    elsewhere.channelID = other->id;
    elsewhere.text = "elsewhere";
    elsewhere.timestamp = kReference;
    ASSERT_TRUE(store->insertMessage(elsewhere));
    // Checked right after the insertion, which is enough because a message in the open channel
    // shows its row at once, without the executor.
    EXPECT_EQ(changed.count() + inserted.count(), 0);
}

// A caption is written in the time zone the user has when the row is made: after a change of
// zone, a channel opened again shows its times in the new zone, the same day.
TEST_F(Conversation, ATimeIsCaptionedInTheZoneTheUserHasNow) {
    // `qgetenv` gives an empty value both for an unset and for an empty variable, so whether it
    // was set is kept separately to put the environment back as it was.
    const QByteArray zoneBefore = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "UTC");
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    store->openChannel(pod());
    WorkspaceMessage message;
    message.id = Uuid::random();
    message.channelID = pod();
    message.text = "at noon";
    message.timestamp = kReference;
    ASSERT_TRUE(store->insertMessage(message));
    // Looks the row up by the message's identity on each call, since opening a channel may build
    // the rows anew. A message without a row gives an empty caption, which the check below
    // catches.
    const auto caption = [&] {
        const auto row = conversation.messages()->rowOf(message.id);
        return row ? conversation.messages()->at(*row).timeText : QString();
    };
    const QString inUtc = caption();
    ASSERT_FALSE(inUtc.isEmpty());
    qputenv("TZ", "America/New_York");  // the same day as in UTC
    const auto other = std::ranges::find_if(
        store->channels(), [&](const WorkspaceChannel& c) { return c.id != pod(); });
    ASSERT_NE(other, store->channels().end());
    // Leaving the channel and coming back is what has the row made again; a caption already
    // written is not expected to follow the zone by itself.
    store->openChannel(other->id);
    store->openChannel(pod());
    const QString inNewYork = caption();
    // The expected text depends on the zone in force, so it has to be made before the old zone is
    // put back.
    const QString newYork = conversation_rows::timestampText(kReference, store->currentDate());
    if (hadZone)
        qputenv("TZ", zoneBefore);
    else
        qunsetenv("TZ");
    // If both zones gave the same caption, the comparison after this would hold without proving
    // anything.
    EXPECT_NE(newYork, inUtc) << "the zone did not change";
    EXPECT_EQ(inNewYork, newYork);
}

TEST_F(Conversation, ALongChannelComputesOnlyTheRowsAskedForAndADeltaChangesOneRow) {
    auto driven = std::make_shared<DrivenRoad>();
    road = driven;
    const auto store = makeStore();
    const auto author = store->members().front();
    // The messages go in before the view model exists, so that opening meets a full channel. Their
    // times run from 400 minutes before the reference up to one minute before it, so the order of
    // insertion is also the order of time.
    for (int i = 0; i < 400; ++i) {
        WorkspaceMessage message;
        message.id = Uuid::random();
        message.channelID = pod();
        message.author = author;
        message.text = "Message " + std::to_string(i);
        message.timestamp = kReference - std::chrono::minutes(400 - i);
        message.isSeeded = true;
        ASSERT_TRUE(store->insertMessage(std::move(message)));
    }
    ConversationViewModel conversation(store, kSoline);
    auto* model = conversation.messages();
    const int opened = model->rowCount();
    // At least 400 and not exactly 400, because the channel may hold messages of its own before
    // the loop.
    ASSERT_GE(opened, 400);
    EXPECT_EQ(model->computedCount(), 0u) << "opening computes no row";
    // Asking for one role of one row has to compute that row alone, although 200 others come
    // before it.
    const auto middle = model->data(model->index(200), Model::TextRole).toString();
    EXPECT_EQ(middle, QString::fromStdString(store->messages(pod())[200].text));
    EXPECT_EQ(model->computedCount(), 1u);

    conversation.composer()->setDraft(QStringLiteral("Plan the launch"));
    ASSERT_TRUE(conversation.composer()->send());
    ASSERT_TRUE(driven->waitStarted(1));
    // The answer has its row from the start of the run, so the last row is already the answer's.
    // The same number serves as the expected row count once that row has been removed.
    const int answerRow = model->rowCount() - 1;
    const std::size_t computed = model->computedCount();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy structure(model, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    const auto answer = [&] { return model->at(answerRow).text; };
    for (const char* delta : {"Here", " is", " the plan."}) {
        // Cleared before each piece, so that a piece must cause exactly one change and earlier
        // signals, such as the question being saved, are left out.
        changed.clear();
        driven->feed(delta);
        ASSERT_TRUE(executor.runUntil([&] { return answer().endsWith(QString::fromUtf8(delta)); }));
        ASSERT_EQ(changed.count(), 1) << delta;
        EXPECT_EQ(changed.front().at(0).toModelIndex().row(), answerRow);
        EXPECT_EQ(changed.front().at(1).toModelIndex().row(), answerRow);
    }
    EXPECT_EQ(answer(), QStringLiteral("Here is the plan."));
    EXPECT_EQ(inserted.count() + structure.count(), 0);
    // Three pieces change the same row, yet the count may rise by one at most. The one is allowed
    // because the answer's row may not have been computed yet when `computed` was read.
    EXPECT_LE(model->computedCount(), computed + 1) << "the other rows stay as they were";

    // A stop: once the reply has ended itself, the answer's row goes, and only that row.
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    conversation.composer()->pressSendButton();
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    ASSERT_EQ(removed.count(), 1);
    // The arguments of `rowsRemoved` are the parent, the first row and the last row; the same
    // number in both means that a single row went.
    EXPECT_EQ(removed.front().at(1).toInt(), answerRow);
    EXPECT_EQ(removed.front().at(2).toInt(), answerRow);
    EXPECT_EQ(model->rowCount(), answerRow);
}

TEST_F(Conversation, TheAuthorizationCardsButtonAuthorizesOnlyTheDriveAndOnlyWhereItCan) {
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    auto* model = conversation.messages();
    // Adds an authorization card for the given provider to the open channel and returns its
    // identity, by which the rows are looked up later.
    const auto card = [&](std::string provider) {
        WorkspaceMessage message;
        message.id = Uuid::random();
        message.channelID = pod();
        message.kind = WorkspaceMessage::Kind::authorization;
        message.timestamp = kReference;
        message.authorization =
            WorkspaceAuthorization{std::move(provider), "Scout", "Reads the briefs.", "Briefs", {}};
        // An `EXPECT` and not an `ASSERT`, because this lambda returns a value and a failing
        // `ASSERT` returns without one, which would not compile.
        EXPECT_TRUE(store->insertMessage(message));
        return message.id;
    };
    // The row is read anew on each call, so it shows the present state. The identity must belong
    // to a card in the open channel, as the looked-up position is used without a test.
    const auto row = [&](const Uuid& id) { return model->at(*model->rowOf(id)); };
    const auto drive = card("Google Drive");
    const auto other = card("Google Drive");
    const auto notion = card("Notion");
    // Puts the drive into a known state first, so the checks below do not depend on how the store
    // starts.
    conversation.disconnectDrive();
    EXPECT_EQ(row(drive).authorizationStatus, QStringLiteral("Not connected"));
    EXPECT_TRUE(row(drive).authorizationActionAvailable);
    EXPECT_FALSE(row(drive).authorizationCanDisconnect);

    // Another provider's card authorizes nothing and says why.
    conversation.authorizeFromCard(QString::fromStdString(notion.uuidString()));
    // The drive's flag is checked after pressing another provider's card, since that is the one
    // state such a press could wrongly change.
    EXPECT_FALSE(store->state().isDriveAuthorized);
    EXPECT_FALSE(row(notion).authorizationActionAvailable);
    EXPECT_FALSE(row(notion).authorizationActionReason.isEmpty());

    // The drive card's button reaches the store's drive flow; every drive card follows.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    conversation.authorizeFromCard(QString::fromStdString(drive.uuidString()));
    EXPECT_TRUE(store->state().isDriveAuthorized);
    // The second card was never pressed. That it reads "Authorized" too shows that the status
    // comes from the store's drive state and is not kept with the card.
    for (const auto& id : {drive, other}) {
        EXPECT_EQ(row(id).authorizationStatus, QStringLiteral("Authorized"));
        EXPECT_EQ(row(id).authorizationFolderText, QStringLiteral("Google Drive / Product"));
        EXPECT_TRUE(row(id).authorizationCanDisconnect);
    }
    // A view reads a row again only when it is told to, so correct values in the model are not
    // enough; the change must have been announced.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(row(notion).authorizationStatus, QStringLiteral("Not connected"));
    conversation.disconnectDrive();
    EXPECT_EQ(row(other).authorizationStatus, QStringLiteral("Not connected"));
}

TEST_F(Conversation, AProductionDriveCardSaysWhyItCannotAuthorize) {
    // The store is built here because `makeStore` has a fixed policy for tests. This one runs in a
    // production mode and is given no agent provider.
    const auto store =
        WorkspaceStore::create({.stateRepository = repository,
                                .executor = executor,
                                .dateProvider = dates,
                                .environmentPolicy = {RuntimeDataMode::production("prod"), false},
                                .initialSurface = WorkspaceSurface::workspace,
                                .toastDuration = WorkspaceStore::kToastDuration,
                                .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                .clock = executor.clock(),
                                .coordinatorID = kSoline});
    // The card is later read as the last row without opening the channel, so the test relies on a
    // newly added channel being the selected one.
    const auto channel = store->addChannel("launch");
    ConversationViewModel conversation(store, kSoline);
    WorkspaceMessage message;
    message.id = Uuid::random();
    message.channelID = channel.id;
    message.kind = WorkspaceMessage::Kind::authorization;
    message.timestamp = kReference;
    message.authorization =
        WorkspaceAuthorization{"Google Drive", "Scout", "Reads the briefs.", "Briefs", {}};
    ASSERT_TRUE(store->insertMessage(message));
    const auto row = conversation.messages()->at(conversation.messages()->rowCount() - 1);
    EXPECT_EQ(row.authorizationStatus, QStringLiteral("Not connected"));
    EXPECT_FALSE(row.authorizationActionAvailable);
    EXPECT_FALSE(row.authorizationActionReason.isEmpty());
    // The call is made although the row says that the action is not available, so the refusal has
    // to hold behind the button and not just in its look.
    conversation.authorizeFromCard(QString::fromStdString(message.id.uuidString()));
    EXPECT_FALSE(store->state().isDriveAuthorized);
}

TEST_F(Conversation, TheInviteCardOpensPeopleWithTheComposerAndTakesTheFocusBackOnce) {
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    QAbstractItemModelTester cardsTester(conversation.startCards(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The card is taken by its position, so the check of its identity below has to come before
    // anything else is read from it. It is fetched anew on each call.
    const auto invite = [&] { return conversation.startCardRows().at(1); };
    const QString id = QStringLiteral("start-card-invite-people");
    ASSERT_EQ(invite().id, id);

    // Always offered, from the first frame: nothing has to switch it on.
    EXPECT_TRUE(invite().available);
    EXPECT_TRUE(invite().statusText.isEmpty());
    EXPECT_TRUE(invite().gate.value("enabled").toBool());
    EXPECT_EQ(invite().help,
              QStringLiteral("Opens People & access and requests the invite composer."));
    EXPECT_EQ(invite().gate.value("toolTip").toString(), invite().help);
    EXPECT_EQ(invite().accessibleHint,
              QStringLiteral("Open People & access and email an invitation."));

    QSignalSpy focus(&conversation, &ConversationViewModel::startCardFocusRequested);
    // Another overlay is opened first, to show that the card closes it before it opens the people
    // page with the invite composer.
    store->setOverlayPresented(WorkspaceOverlay::marketplace, true);
    conversation.activateStartCard(id);
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::marketplace));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::invite));
    EXPECT_EQ(focus.count(), 0);
    // Closing the people page is the moment at which the focus goes back, and the signal names the
    // card that opened it, so the view knows where to put it.
    store->setOverlayPresented(WorkspaceOverlay::people, false);
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.front().at(0).toString(), id);

    // A people page opened some other way hands nothing back.
    store->setOverlayPresented(WorkspaceOverlay::people, true);
    // The return was used up by the first closing, so the count stays at one although the page
    // closes a second time.
    store->setOverlayPresented(WorkspaceOverlay::people, false);
    EXPECT_EQ(focus.count(), 1);
}

// ---- the composer ----------------------------------------------------------------------------

using Composer = ConversationFixture;

// Send is offered for text that is not blank; the store refuses what its record cannot keep, with
// its own toast, and the draft stays.
TEST_F(Composer, SendIsOfferedForTextAndTheStoreRefusesWhatItCannotKeep) {
    const auto store = makeStore();
    ComposerViewModel composer(store);
    struct Case {
        const char* name;
        QString draft;
        bool canSend;
    };
    const std::vector<Case> cases{
        {"empty", QString(), false},
        {"blank", QStringLiteral(" \n\t "), false},
        {"text", QStringLiteral("hi"), true},
        {"over the limit", QString(int(reply_rules::kMaxMessageCharacters) + 1, QChar(u'x')), true},
    };
    // The composer is shared by the cases, so the draft of the last one, one character over the
    // limit, is still in place after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        composer.setDraft(c.draft);
        EXPECT_EQ(composer.canSend(), c.canSend);
        EXPECT_EQ(composer.sendButtonEnabled(), c.canSend);
    }
    const auto before = store->messages(pod()).size();
    // This tries to send that draft. With a limit of 100,000 and a draft of 100,001 characters the
    // store refuses, and both numbers appear in its toast.
    EXPECT_FALSE(composer.send());
    EXPECT_EQ(store->toastMessage(),
              "Messages can be at most 100,000 characters; this one has 100,001.");
    // The draft must keep its full length, so that the user can shorten the text and does not lose
    // it.
    EXPECT_EQ(composer.draft().size(), int(reply_rules::kMaxMessageCharacters) + 1);
    EXPECT_EQ(store->messages(pod()).size(), before);
}

TEST_F(Composer, ReturnSendsAndShiftReturnLeavesTheLineBreakToTheEditor) {
    const auto store = makeStore();
    ComposerViewModel composer(store);
    QSignalSpy focus(&composer, &ComposerViewModel::focusRequested);
    const auto before = store->messages(pod()).size();

    composer.setDraft(QStringLiteral("line one"));
    // "line one" has eight characters, so the caret stands at its end.
    composer.setCaretPosition(8);
    // False means that the key was not taken and goes on to the editor, which puts in the line
    // break itself; that is why the draft is unchanged here.
    EXPECT_FALSE(composer.handleReturn(Qt::ShiftModifier));
    EXPECT_EQ(composer.draft(), QStringLiteral("line one"));

    EXPECT_TRUE(composer.handleReturn(Qt::NoModifier));
    EXPECT_EQ(store->messages(pod()).size(), before + 1);
    EXPECT_EQ(store->messages(pod()).back().text, "line one");
    EXPECT_TRUE(composer.draft().isEmpty());
    EXPECT_EQ(composer.caretPosition(), 0);
    EXPECT_TRUE(composer.showsPlaceholder());
    // A sent message asks for the focus once, so that the user can go on typing even after using
    // the button.
    EXPECT_EQ(focus.count(), 1);

    // Return on an empty draft is still the composer's and sends nothing.
    EXPECT_TRUE(composer.handleReturn(Qt::NoModifier));
    EXPECT_EQ(store->messages(pod()).size(), before + 1);
    EXPECT_EQ(composer.sendButtonLabel(), QStringLiteral("Send message"));
}

TEST_F(Composer, AMentionIsChosenFromTheSuggestionsAndSentWithTheMessage) {
    const auto store = makeStore();
    ComposerViewModel composer(store, kSoline);
    // The draft is set before the caret, so that the position lies within the new text and not
    // within the one it replaces.
    const auto type = [&](const QString& text) {
        composer.setDraft(text);
        composer.setCaretPosition(static_cast<int>(text.size()));
    };
    type(QStringLiteral("Hi @ve"));
    ASSERT_TRUE(composer.showsSuggestions());
    const auto& suggestions = composer.suggestionRows().rows();
    // The steps below move the highlight down by one, so a second suggestion has to exist.
    ASSERT_GE(suggestions.size(), 2u);
    // The coordinator is offered under the product's name, by its identity.
    EXPECT_EQ(suggestions[0].name, QStringLiteral("Velnor"));
    EXPECT_TRUE(composer.handleKey(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(composer.highlightedIndex(), 1);
    // From index 1 the first Up goes to 0. The second is still taken by the composer but leaves
    // the highlight at 0, so it does not wrap round to the last suggestion.
    EXPECT_TRUE(composer.handleKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_TRUE(composer.handleKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(composer.highlightedIndex(), 0);

    // Return commits the highlighted member; it does not send.
    const auto before = store->messages(pod()).size();
    EXPECT_TRUE(composer.handleReturn(Qt::NoModifier));
    EXPECT_EQ(composer.draft(), QStringLiteral("Hi @Velnor "));
    // "Hi " has three characters, "@Velnor" seven, and the space put in after it one, so the caret
    // stands at 11, ready for the next word.
    EXPECT_EQ(composer.caretPosition(), 11);
    EXPECT_FALSE(composer.showsSuggestions());
    // The draft holds just text; which member is meant is kept beside it, by identity, until the
    // message is sent.
    ASSERT_EQ(composer.pendingMentions().size(), 1u);
    EXPECT_EQ(composer.pendingMentions()[0].memberID, kSoline);
    EXPECT_EQ(store->messages(pod()).size(), before);

    // The whole draft is replaced, but the token "@Velnor" is still in it as a word of its own, so
    // the pending mention is kept and goes out with the message.
    type(QStringLiteral("Hi @Velnor what next?"));
    ASSERT_TRUE(composer.send());
    const auto& sent = store->messages(pod()).back();
    ASSERT_TRUE(sent.mentions);
    EXPECT_EQ(sent.mentions->front().memberID, kSoline);
    EXPECT_TRUE(composer.pendingMentions().empty());
}

TEST_F(Composer, AMentionWhoseTokenIsEditedIntoALongerWordIsDroppedAndEscapeDismisses) {
    const auto store = makeStore();
    ComposerViewModel composer(store, kSoline);
    const auto type = [&](const QString& text) {
        composer.setDraft(text);
        composer.setCaretPosition(static_cast<int>(text.size()));
    };
    type(QStringLiteral("@ve"));
    // Commits the first suggestion directly, without a key, and leaves the same kind of pending
    // mention that Return does.
    composer.commitSuggestion(0);
    ASSERT_EQ(composer.pendingMentions().size(), 1u);
    // The letters of the token are all still there, but an "s" follows directly, so it is now part
    // of another word. A space after the token would have kept the mention.
    type(QStringLiteral("@Velnors are here"));
    EXPECT_TRUE(composer.pendingMentions().empty());

    type(QStringLiteral("ask @ve"));
    ASSERT_TRUE(composer.showsSuggestions());
    EXPECT_TRUE(composer.handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(composer.showsSuggestions());
    type(QStringLiteral("ask @vel"));
    EXPECT_FALSE(composer.showsSuggestions());  // still dismissed while its query grows
    // Taking the "@" away ends the dismissed query. Without this step the next text would count as
    // the same query, and its suggestions would stay hidden.
    type(QStringLiteral("ask "));
    type(QStringLiteral("ask @vel"));
    EXPECT_TRUE(composer.showsSuggestions());  // a new "@" asks again
    // Without suggestions the keys are the editor's.
    type(QStringLiteral("plain"));
    // Not taking the key lets Tab do its usual work in the window when there is nothing to choose.
    EXPECT_FALSE(composer.handleKey(Qt::Key_Tab, Qt::NoModifier));
}

// A run's answer is in the channel from the run's start: the conversation has one row per
// message, and a run whose message is not among them adds none.
TEST(ConversationRows, ARunWithoutItsMessageAddsNoRow) {
    WorkspaceChannel channel;
    channel.id = Uuid::random();
    WorkspaceMessage asked;
    asked.id = Uuid::random();
    asked.channelID = channel.id;
    asked.text = "Plan the launch";
    asked.timestamp = kReference;
    const std::vector<WorkspaceMessage> messages{asked};
    AgentRunActivity run;
    run.channelID = channel.id;
    run.messageID = Uuid::random();  // no such message (yet, or any more)
    run.agentID = kSoline;
    run.agentName = "Soline";
    // The key is yet another random identity, so neither the key nor the run's `messageID` can
    // match the one message in the list.
    const std::map<Uuid, AgentRunActivity> runs{{Uuid::random(), run}};
    const std::vector<WorkspaceMember> members;
    const auto rows = conversation_rows::build({.messages = messages,
                                                .members = members,
                                                .channel = &channel,
                                                .activeRuns = runs,
                                                .now = kReference});
    ASSERT_EQ(rows.size(), 1u);
    // The one row has to be the question's; a count of one alone would also hold if the run's row
    // had taken its place.
    EXPECT_EQ(rows.front().id, asked.id.uuidString());
}

// Neither the view's first showing nor another channel chosen moves the list: no scroll is asked
// for, and the list does not stand pinned to its end.
TEST_F(Conversation, OpeningTheViewOrAnotherChannelScrollsNothing) {
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    ASSERT_TRUE(conversation.hasChannel());
    ASSERT_GT(conversation.messages()->rowCount(), 0);
    EXPECT_FALSE(conversation.atBottom());
    // Set to true on purpose: otherwise `atBottom()` would already be false, and the check after
    // the change of channel would show nothing.
    conversation.setAtBottom(true);  // the reader went to the newest message

    QSignalSpy scrolls(&conversation, &ConversationViewModel::scrollToBottomRequested);
    QSignalSpy opened(&conversation, &ConversationViewModel::channelOpened);
    const auto other = std::ranges::find_if(
        store->channels(), [&](const WorkspaceChannel& c) { return c.id != pod(); });
    ASSERT_NE(other, store->channels().end());
    // The identity is copied, so the steps below do not depend on an iterator into the store's
    // list while messages are being inserted.
    const Uuid otherID = other->id;
    // The other channel gets several messages, so that it has an end to which a wrong scroll could
    // go.
    for (int i = 0; i < 3; ++i) {
        auto m = testing_workspace::WorkspaceStoreFixture::message(
            otherID, "Elsewhere " + std::to_string(i), i);
        m.author = store->members().front();
        ASSERT_TRUE(store->insertMessage(std::move(m)));
    }
    store->openChannel(otherID);
    ASSERT_EQ(store->selectedChannelID(), otherID);
    // Posted work is run before the scrolls are counted, so that a scroll asked for a little later
    // would be noticed too.
    executor.runUntilIdle();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(scrolls.count(), 0) << "another channel was scrolled to its end";
    EXPECT_FALSE(conversation.atBottom());

    // A message of the open channel still brings the newest into view.
    conversation.composer()->setDraft(QStringLiteral("Hello there"));
    ASSERT_TRUE(conversation.composer()->send());
    // The same spy counts this scroll, which also proves that it was able to see one while it
    // stood at zero.
    EXPECT_GE(scrolls.count(), 1);
}

// The "Stopped." line follows its rule alone: after a stopped run that nothing followed, also
// while the run's own message is in the channel again.
TEST_F(Conversation, TheStoppedLineFollowsItsRuleAlone) {
    auto driven = std::make_shared<DrivenRoad>();
    road = driven;
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    conversation.composer()->setDraft(QStringLiteral("Plan the launch"));
    ASSERT_TRUE(conversation.composer()->send());
    ASSERT_TRUE(driven->waitStarted(1));
    driven->feed("Drafting the ");
    // The piece has to be in the store before the stop, so that there is a message with text to
    // copy and bring back later.
    ASSERT_TRUE(executor.runUntil([&] {
        return store->messages(pod()).back().text == "Drafting the ";
    }));
    // A copy, because stopping takes the answer out of the channel and a reference into the list
    // would not outlive that.
    const auto answer = store->messages(pod()).back();
    conversation.composer()->pressSendButton();
    ASSERT_TRUE(executor.runUntil([&] { return !conversation.composer()->isStopping(); }));
    ASSERT_TRUE(conversation.showsStoppedLine());
    const auto concluded = store->lastConcludedAgentRuns().at(pod());
    ASSERT_TRUE(concluded.endedAt);

    // The answer's message comes back (a sync holding it, say), written before the run ended.
    WorkspaceMessage back = answer;
    // One second before the end of the run, so that the returned message does not count as
    // something said after it, although it is inserted later. The time written in the message
    // matters, not the time of insertion.
    back.timestamp = *concluded.endedAt - 1s;
    ASSERT_EQ(std::ranges::find(store->messages(pod()), back.id, &WorkspaceMessage::id),
              store->messages(pod()).end())
        << "the stopped answer stayed";
    // Inserted under its old identity, which is possible because the check above made sure that no
    // message in the channel has it any more.
    ASSERT_TRUE(store->insertMessage(back));
    executor.runUntilIdle();
    EXPECT_TRUE(conversation.showsStoppedLine());

    // Something said after the run ended ends the line.
    WorkspaceMessage later = back;
    // It needs an identity of its own, since the returned answer is in the channel by now.
    later.id = Uuid::random();
    later.timestamp = *concluded.endedAt + 1s;
    ASSERT_TRUE(store->insertMessage(later));
    executor.runUntilIdle();
    EXPECT_FALSE(conversation.showsStoppedLine());
}

// A road whose first answer is refused for 30 seconds by the model provider's rate limit and
// whose second waits for the test, then fails on its own.
class RateLimitedRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return true; }
    // The first call fails at once and the second waits for `release`. The lock is held from the
    // count to the throw or the wait, and unwinding releases it, so `waitCalls` sees a complete
    // count.
    void respond(const AgentReplyRequest&, AgentReplyWriter&, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        const int call = ++calls_;
        changed_.notify_all();
        if (call == 1)
            throw KimiServiceError::rateLimited(30.0);
        // The wait gives false only if a stop came before the release, so a released call goes on
        // to its own failure even when a stop is asked for as well.
        if (!changed_.wait(lock, stop, [&] { return released_; }))
            throw CancelledError();
        // A plain error carries no time for a retry, unlike the rate limit of the first call.
        throw std::runtime_error("refused again");
    }
    bool waitCalls(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return calls_ >= count; });
    }
    void release() {
        {
            // The flag stays set once it is raised, so releasing before the second call has
            // reached its wait is not lost.
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    int calls_ = 0;
    bool released_ = false;
};

// The failed notice's clock: read when the notice comes, then once more when the failure's
// earliest retry time has passed, by a precise timer set for then (and set again for the rest
// when it wakes early); only that wakes "Try again". A retried
// failure's notice goes at once and stays gone; the next failure is told again.
TEST_F(Conversation, ARateLimitedFailureOffersTryAgainWhenItsClockWakes) {
    // The test keeps the concrete type for `waitCalls` and `release`, as the fixture's `road`
    // knows just the general interface.
    const auto limited = std::make_shared<RateLimitedRoad>();
    road = limited;
    const auto store = makeStore();
    ConversationViewModel conversation(store, kSoline);
    // The timer is found by its object name among the children of the view model, so changing that
    // name breaks this test.
    auto* timer = conversation.findChild<QTimer*>(QStringLiteral("retry-clock"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    conversation.composer()->setDraft(QStringLiteral("Plan the launch"));
    ASSERT_TRUE(conversation.composer()->send());
    ASSERT_TRUE(limited->waitCalls(1));
    ASSERT_TRUE(executor.runUntil([&] {
        return conversation.runtimeNotice().value("kind") == QStringLiteral("failed");
    }));
    const QString first = conversation.runtimeNoticeReference();
    ASSERT_FALSE(first.isEmpty());
    // Locked for 30 seconds: no action yet, and the clock's timer set for then.
    EXPECT_FALSE(conversation.runtimeNotice().value("showsAction").toBool());
    EXPECT_TRUE(timer->isActive());
    // The date has stood at the reference since the failure, so the full 30 seconds are left, in
    // milliseconds 30000.
    EXPECT_EQ(timer->interval(), 30000);
    conversation.retryAgentRun();
    // A retry asked for while the failure is locked is ignored, so the lock does not depend on the
    // view hiding the action.
    EXPECT_FALSE(conversation.isRetryingAgentRun());

    // The timer keeps to its interval: a coarse one may fire 5 % early.
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);

    // A single-shot timer that fires is stopped, then tells.
    const auto fire = [&] {
        timer->stop();
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    };
    // Woken half a second early by the store's clock: still locked, and the timer set again for
    // the rest.
    dates.at = kReference + 29500ms;
    fire();
    EXPECT_FALSE(conversation.runtimeNotice().value("showsAction").toBool());
    EXPECT_TRUE(timer->isActive());
    // The retry time is 30000 ms after the reference and the clock reads 29500 ms, so 500 ms are
    // left. The timer gets the rest and not the full interval again.
    EXPECT_EQ(timer->interval(), 500);

    // The time passes; only the timer's wake-up reads the clock again.
    dates.at = kReference + 30s;
    // The date is now exactly the retry time, which is enough to unlock, but the notice still
    // shows what was read at the last wake-up.
    EXPECT_FALSE(conversation.runtimeNotice().value("showsAction").toBool());
    fire();
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(conversation.runtimeNotice().value("showsAction").toBool());

    // Try again: the notice goes at once, and stays gone while the retry runs, though the store
    // still holds that failure.
    conversation.retryAgentRun();
    EXPECT_TRUE(conversation.isRetryingAgentRun());
    EXPECT_FALSE(conversation.showsRuntimeNotice());
    // The second call has reached the road by now and waits there, so the checks that follow are
    // made while the retry is surely running.
    ASSERT_TRUE(limited->waitCalls(2));
    executor.runUntilIdle();
    // The retry has its own message in the channel, still with the placeholder text, since this
    // road writes nothing before it fails.
    ASSERT_EQ(store->messages(pod()).back().text, WorkspaceStore::kReplyPlaceholderText);
    EXPECT_FALSE(conversation.showsRuntimeNotice()) << "the retried failure was told again";
    EXPECT_FALSE(timer->isActive());

    // The retry fails too: a new failure with its own reference is told.
    limited->release();
    ASSERT_TRUE(executor.runUntil([&] { return conversation.showsRuntimeNotice(); }));
    // The reference tells one failure from the next. If it were the same, the new failure would
    // count as the one already retried and its notice would stay hidden.
    EXPECT_NE(conversation.runtimeNoticeReference(), first);
    EXPECT_FALSE(conversation.isRetryingAgentRun());
}

}  // namespace
}  // namespace velnor
