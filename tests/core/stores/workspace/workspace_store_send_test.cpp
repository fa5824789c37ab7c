#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

#include <fstream>

#include "core/models/attachment_policy.h"
#include "core/models/persisted_workspace_state.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/stores/workspace/local_workspace_store.h"
#include "tests/core/platform/storage/recording_file_system.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/repeated_text.h"
#include "tests/support/temp_dir.h"

namespace velnor::testing_workspace {
namespace {

using namespace std::chrono_literals;
using Aspect = WorkspaceStoreAspect;
using State = MessageDeliveryState;

// Publishes as scripted: each attempt takes the next answer (true: delivered), the last one
// repeating.
class ScriptedPublisher final : public ChannelMessagePublishing {
  public:
    explicit ScriptedPublisher(std::vector<bool> answers) : answers_(std::move(answers)) {}
    bool isRemote() const override { return true; }
    void publish(const WorkspaceMessage& message, const Uuid&, std::stop_token) override {
        std::lock_guard lock(mutex_);
        const auto answer = answers_[std::min(calls_, answers_.size() - 1)];
        ++calls_;
        published_.push_back(message.id);
        if (!answer)
            throw std::runtime_error("503 from the channel backend");
    }
    std::size_t calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    std::mutex mutex_;
    std::vector<bool> answers_;
    std::size_t calls_ = 0;
    std::vector<Uuid> published_;
};

// A road the test drives step by step: each step the test feeds is written (text, a tool, a new
// author), and the reply ends when the test says so, well or with an error.
class DrivenRoad final : public AgentReplyRoad {
  public:
    struct Text {
        std::string text;
    };
    struct Tool {
        std::optional<std::string> name;
    };
    struct End {
        std::exception_ptr error;
    };
    using Step = std::variant<Text, Tool, End>;

    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest& request, AgentReplyWriter& writer,
                 std::stop_token stop) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            ++started_;
        }
        changed_.notify_all();
        while (true) {
            std::unique_lock lock(mutex_);
            // A stopped reply takes no further step: the steps belong to the reply after it.
            if (!changed_.wait(lock, stop, [&] { return !steps_.empty(); }) ||
                stop.stop_requested())
                throw CancelledError();
            auto step = std::move(steps_.front());
            steps_.pop_front();
            lock.unlock();
            if (auto* text = std::get_if<Text>(&step))
                writer.append(text->text);
            else if (auto* tool = std::get_if<Tool>(&step))
                writer.usingTool(tool->name);
            else if (auto* end = std::get_if<End>(&step)) {
                if (end->error)
                    std::rethrow_exception(end->error);
                return;
            }
        }
    }

    void feed(Step step) {
        {
            std::lock_guard lock(mutex_);
            steps_.push_back(std::move(step));
        }
        changed_.notify_all();
    }
    bool waitStarted(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return started_ >= count; });
    }
    AgentReplyRequest request(std::size_t i) {
        std::lock_guard lock(mutex_);
        return requests_.at(i);
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Step> steps_;
    std::vector<AgentReplyRequest> requests_;
    int started_ = 0;
};

const Uuid kSoline = Uuid::fromLiteral("5D986E19-748B-46FC-A1CE-0C98BEF68AC9");
const Uuid kResearch = Uuid::fromLiteral("DD41219E-25E6-47CB-B18F-706C1DDECB79");

struct SendFixture : WorkspaceStoreFixture {
    std::shared_ptr<ChannelMessagePublishing> publisher = ChannelMessagePublishing::localOnly();
    std::shared_ptr<AgentReplyRoad> road = AgentReplyRoad::none();
    Uuid coordinator = kSoline;

    std::shared_ptr<WorkspaceStore> make(EnvironmentPolicy policy = qaPolicy()) {
        return WorkspaceStore::create(
            {.stateRepository = repository,
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = std::move(policy),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .messagePublisher = publisher,
             .agentProviderFactory = WorkspaceStore::fixedAgentProvider(road),
             .coordinatorID = coordinator});
    }
    // A store that opens on the new-message surface, where no channel takes a message.
    std::shared_ptr<WorkspaceStore> makeOnNewMessage() {
        return WorkspaceStore::create({.stateRepository = repository,
                                       .executor = executor,
                                       .dateProvider = dates,
                                       .environmentPolicy = qaPolicy(),
                                       .initialSurface = WorkspaceSurface::newMessage,
                                       .toastDuration = WorkspaceStore::kToastDuration,
                                       .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
    }
    static const Uuid& pod() { return WorkspaceChannel::productDeliveryPodID(); }
    static const WorkspaceChannel& channel(const WorkspaceStore& store, const Uuid& id) {
        return *std::ranges::find(store.channels(), id, &WorkspaceChannel::id);
    }
    static const WorkspaceMember& member(const WorkspaceStore& store, const Uuid& id) {
        return *std::ranges::find(store.members(), id, &WorkspaceMember::id);
    }
};

// ---- sending -------------------------------------------------------------------------------

using Sending = SendFixture;

TEST_F(Sending, AMessageIsAppendedSavedAndToldSentOnlyOnceItIs) {
    const auto store = make();
    const auto before = store->messages(pod()).size();
    const auto sent =
        store->sendMessage("  hello @Ana  ", {{Uuid::random(), "Ana"}, {Uuid::random(), "Bo"}});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->text, "hello @Ana");
    ASSERT_TRUE(sent->mentions);
    EXPECT_EQ(sent->mentions->size(), 1u);
    EXPECT_EQ(store->messages(pod()).size(), before + 1);
    EXPECT_EQ(channel(*store, pod()).unreadCount, 0);
    EXPECT_EQ(channel(*store, pod()).lastActivityAt, sent->timestamp);
    // Local workspace: delivered once the record holding it is written, and only then told so.
    EXPECT_EQ(store->delivery(sent->id)->state, State::pending);
    EXPECT_EQ(store->toastMessage(), std::nullopt);
    settle(*store);
    EXPECT_EQ(store->delivery(sent->id)->state, State::sent);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kMessageSentToast);
    ASSERT_TRUE(repository->record());
    EXPECT_TRUE(std::ranges::any_of(repository->record()->userMessages,
                                    [&](const auto& m) { return m.id == sent->id; }));
}

// A failure shown while a sent message is still being saved gives way when the save lands: the
// The channel is first marked active and then read, and observers hear each change on its own:
// between the two the channel is active and still unread. A change that changes nothing is not
// told.
TEST_F(Sending, TheChannelIsMarkedActiveThenReadAsTwoChanges) {
    const auto unread = Uuid::random();
    PersistedWorkspaceState record;
    record.driveDisplayPath = "Google Drive";
    record.customChannels.emplace_back(unread, "Launch", WorkspaceChannel::Kind::channel,
                                       kReference, kReference, 2, 1, false);
    record.selectedChannelID = unread;
    repository->store(encodePersistedWorkspaceState(record));
    const auto store = make();
    ASSERT_EQ(store->selectedChannelID(), unread);
    ASSERT_EQ(channel(*store, unread).unreadCount, 2);

    std::vector<std::pair<Timestamp, std::int64_t>> told;
    auto token = store->observe({Aspect::of(Aspect::Kind::channels)}, [&] {
        const auto& c = channel(*store, unread);
        told.emplace_back(c.lastActivityAt, c.unreadCount);
    });
    const auto first = store->sendMessage("first");
    ASSERT_TRUE(first);
    EXPECT_EQ(told, (std::vector<std::pair<Timestamp, std::int64_t>>{{first->timestamp, 2},
                                                                     {first->timestamp, 0}}));

    told.clear();
    executor.advance(1s);  // a later timestamp; the channel is already read
    const auto second = store->sendMessage("second");
    ASSERT_TRUE(second);
    EXPECT_EQ(told, (std::vector<std::pair<Timestamp, std::int64_t>>{{second->timestamp, 0}}));
}

// newer confirmation replaces it at once and gets the full duration of its own.
TEST_F(Sending, ASavedMessagesConfirmationReplacesAShownFailure) {
    const auto store = make();
    const auto sent = store->sendMessage("saved behind a failure");
    ASSERT_TRUE(sent);
    store->showFailureToast("The file could not be attached.");
    EXPECT_EQ(store->toastTone(), ToastTone::failure);
    settle(*store);
    EXPECT_EQ(store->delivery(sent->id)->state, State::sent);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kMessageSentToast);
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
}

// A full disk under the real settings file: the message is marked not sent, not delivered, for
// as long as no record holding it is on the disk; nothing tries again by itself, and a retry after
// space comes back saves it: only then is it delivered and told so.
TEST_F(Sending, OnAFullDiskAMessageIsNotSentUntilARecordHoldingItIsWritten) {
    testing::TempDir dir;
    testing::RecordingFileSystem disk;
    repository = nullptr;
    const auto open = [&](FileSystem& files) {
        return WorkspaceStore::create(
            {.stateRepository = std::make_shared<UserDefaultsWorkspaceStateRepository>(
                 std::make_shared<JsonFileUserDefaults>(dir.path(), "standard", files),
                 VelnorWorkspacePersistence::stateKey),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = qaPolicy(),
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .messagePublisher = publisher});
    };
    const auto store = open(disk);
    disk.writeError = ENOSPC;
    const auto sent = store->sendMessage("written on a full disk");
    ASSERT_TRUE(sent);
    settle(*store);
    EXPECT_EQ(store->delivery(sent->id)->state, State::failed);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);  // the save's own plain toast

    // Space comes back; the save asked for writes it.
    disk.writeError = 0;
    EXPECT_TRUE(store->retryPersistence().succeeded());
    settle(*store);
    EXPECT_EQ(store->delivery(sent->id)->state, State::sent);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kMessageSentToast);
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);

    const auto reopened = open(FileSystem::real());
    const auto& restored = reopened->messages(pod());
    EXPECT_TRUE(std::ranges::any_of(restored, [&](const auto& m) { return m.id == sent->id; }));
}

// Messages sent with and without a waiting attachment, however it came to wait (the Files tab,
// the composer's picker, a file attached again after it was sent), are in the file a quit leaves,
// each with exactly the attachments it was sent with, and nothing waits afterwards.
TEST_F(Sending, SentMessagesComeBackFromTheFileWithTheirOwnAttachmentsOnly) {
    testing::TempDir dir;
    const auto file = [&](const char* name) {
        std::ofstream(dir / name) << "contents";
        return "file://" + (dir / name).string();
    };
    const auto report = file("report.pdf"), sketch = file("sketch.png");
    const auto launch = [&] {
        return LocalWorkspaceStore::create(
            {std::make_shared<JsonFileUserDefaults>(dir.path(), "app"), nullptr, executor, dates,
             qaPolicy(), WorkspaceSurface::workspace});
    };
    using Attachments = std::vector<WorkspaceAttachment>;
    std::vector<std::pair<Uuid, Attachments>> sent;
    {
        const auto store = launch();
        const auto send = [&](const char* text) {
            const auto message = store->sendMessage(text);
            ASSERT_TRUE(message);
            sent.emplace_back(message->id, message->attachments);
            EXPECT_TRUE(store->state().attachments.empty());
        };
        send("nothing attached");
        ASSERT_EQ(store->addAttachments(std::vector{report}).size(), 1u);  // the Files tab
        send("with the report");
        ASSERT_EQ(store->addAttachments(std::vector{sketch}).size(), 1u);  // the composer
        send("with the sketch");
        ASSERT_EQ(store->addAttachments(std::vector{report}).size(), 1u);  // attached again
        send("the report again");
        send("nothing attached again");
        // As the application quits.
        store->persistIfChanged();
        settle(*store);
    }
    ASSERT_EQ(sent[1].second.size(), 1u);
    ASSERT_EQ(sent[2].second.size(), 1u);
    ASSERT_EQ(sent[3].second.size(), 1u);
    EXPECT_NE(sent[1].second[0].id, sent[3].second[0].id);
    EXPECT_TRUE(sent[0].second.empty() && sent[4].second.empty());

    const auto saved =
        JsonFileUserDefaults(dir.path(), "app").data(VelnorWorkspacePersistence::launchStateKey);
    ASSERT_TRUE(saved);
    const auto record = PersistedWorkspaceStateValidator::decodeValidVersionOne(*saved);
    ASSERT_TRUE(record) << "the file holds a valid record";
    EXPECT_TRUE(record->pendingAttachments.empty());
    std::vector<std::pair<Uuid, Attachments>> inFile;
    for (const auto& m : record->userMessages)
        inFile.emplace_back(m.id, m.attachments);
    EXPECT_EQ(inFile, sent);

    const auto relaunched = launch();
    ASSERT_TRUE(relaunched->state().didRestorePersistedState);
    std::vector<std::pair<Uuid, Attachments>> restored;
    for (const auto& m : relaunched->messages(pod()))
        if (!m.isSeeded)
            restored.emplace_back(m.id, m.attachments);
    EXPECT_EQ(restored, sent);
    EXPECT_TRUE(relaunched->state().attachments.empty());

    // A file left waiting at a quit waits again after it, in the composer, and goes with the
    // next message sent: the one road by which a message carries a file not attached in this run.
    const auto waiting = relaunched->addAttachments(std::vector{sketch});
    ASSERT_EQ(waiting.size(), 1u);
    relaunched->persistIfChanged();
    settle(*relaunched);
    const auto third = launch();
    EXPECT_EQ(third->state().attachments, waiting);
    const auto next = third->sendMessage("after the restart");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->attachments, waiting);
    // Its save ends before the test does, as a quit's does.
    settle(*third);
}

// A settings change that an observer makes as a send is told, at any of its announcements, is
// saved at once with a record the store takes: the sent message with its attachment, nothing left
// waiting. Told while its attachment still waited, the message would be saved with the attachment
// twice, a record the writer refuses, and the user told that a saved workspace is not.
TEST_F(Sending, ASettingsChangeMadeAsASendIsToldSavesTheSendWhole) {
    testing::TempDir dir;
    std::ofstream(dir / "report.pdf") << "contents";
    const auto report = "file://" + (dir / "report.pdf").string();
    const Aspect announcements[] = {Aspect::messages(pod()), Aspect::of(Aspect::Kind::attachments),
                                    Aspect::of(Aspect::Kind::channels)};
    for (const auto& announcement : announcements) {
        SCOPED_TRACE(static_cast<int>(announcement.kind));
        repository = std::make_shared<FakeWorkspaceStateRepository>();
        const auto store = makeStore();
        ASSERT_EQ(store->addAttachments(std::vector{report}).size(), 1u);
        settle(*store);
        bool changed = false, refused = false;
        std::optional<PersistedWorkspaceState> written;
        const auto token = store->observe([&, raw = store.get()](Aspect aspect) {
            if (aspect == announcement && !std::exchange(changed, true)) {
                raw->setMotionEasing(MotionEasing::snappy);
                raw->flushPersistence();  // its save is on the disk before the send goes on
                written = repository->record();
            }
            refused =
                refused || raw->state().persistenceFailure || raw->state().userStateSyncFailure;
        });
        const auto sent = store->sendMessage("with the report");
        ASSERT_TRUE(sent);
        settle(*store);
        ASSERT_TRUE(changed);
        EXPECT_FALSE(refused);
        EXPECT_NE(store->toastMessage(), WorkspaceStore::kUnsavedToast);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->motionEasing, "snappy");
        EXPECT_TRUE(written->pendingAttachments.empty());
        const auto saved =
            std::ranges::find(written->userMessages, sent->id, &WorkspaceMessage::id);
        ASSERT_NE(saved, written->userMessages.end());
        ASSERT_EQ(saved->attachments.size(), 1u);
        EXPECT_EQ(saved->attachments, sent->attachments);
    }
}

// A message the store cannot save at all (blocked on a damaged record) is not sent at once, and
// sending it again does not pretend otherwise.
TEST_F(Sending, AMessageABlockedStoreCannotSaveIsNotSent) {
    const auto store = make();
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    const auto sent = store->sendMessage("kept only in memory");
    ASSERT_TRUE(sent);
    EXPECT_EQ(store->delivery(sent->id)->state, State::failed);
    store->retryMessageDelivery(sent->id);
    settle(*store);
    EXPECT_EQ(store->delivery(sent->id)->state, State::failed);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kUnsavedToast);
}

TEST_F(Sending, RefusalsChangeNothingAndSayWhyWhenTheUserMustKnow) {
    struct Case {
        const char* name;
        std::function<void(WorkspaceStore&)> arrange;
        std::string text;
        std::optional<std::string> toast;
    };
    const std::string longest(reply_rules::kMaxMessageCharacters + 1, 'x');
    const std::vector<Case> cases{
        {"blank text", [](WorkspaceStore&) {}, " \n\t ", std::nullopt},
        {"tenant work ended", [](WorkspaceStore& s) { s.tearDownTenantWork(); }, "hi",
         std::nullopt},
        {"longer than the record keeps", [](WorkspaceStore&) {}, longest,
         "Messages can be at most 100,000 characters; this one has 100,001."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto store = make();
        c.arrange(*store);
        const auto before = store->messages(pod());
        EXPECT_FALSE(store->sendMessage(c.text));
        EXPECT_EQ(store->messages(pod()), before);
        EXPECT_EQ(store->toastMessage(), c.toast);
    }
    // Exactly at the limit (in characters, not bytes) the message goes.
    std::string atLimit;
    for (std::size_t i = 0; i < reply_rules::kMaxMessageCharacters; ++i)
        atLimit += "\xC3\xA9";  // é: two bytes, one character
    EXPECT_TRUE(make()->sendMessage(atLimit));
}

// The skill a send asks for is told to observers when it changes: once when a refused send sets
// it, not at all when it is already the one held, and again when a reply takes it.
TEST_F(Sending, ThePendingSkillIsToldWhenASendSetsItAndAReplyTakesIt) {
    const auto onNewMessage = makeOnNewMessage();
    std::vector<std::optional<std::string>> told;
    auto token = onNewMessage->observe({Aspect::of(Aspect::Kind::presentation)},
                                       [&] { told.push_back(onNewMessage->pendingSkillID()); });
    EXPECT_FALSE(onNewMessage->sendMessage("hi", {}, "skill-1"));
    EXPECT_FALSE(onNewMessage->sendMessage("hi", {}, "skill-1"));
    EXPECT_EQ(told, (std::vector<std::optional<std::string>>{"skill-1"}));

    const auto store = make();
    told.clear();
    auto replies = store->observe({Aspect::of(Aspect::Kind::presentation)},
                                  [&] { told.push_back(store->pendingSkillID()); });
    ASSERT_TRUE(store->sendMessage("hello", {}, "skill-1"));
    EXPECT_EQ(told, (std::vector<std::optional<std::string>>{"skill-1", std::nullopt}));
}

TEST_F(Sending, OnTheNewMessageSurfaceOrWithoutAChannelTheToastSaysWhatToDo) {
    const auto onNewMessage = makeOnNewMessage();
    EXPECT_FALSE(onNewMessage->sendMessage("hi", {}, "skill-1"));
    EXPECT_EQ(onNewMessage->toastMessage(), WorkspaceStore::kChooseChannelToast);
    EXPECT_EQ(onNewMessage->pendingSkillID(), "skill-1");
    // Both are told in the plain tone: they say what to do, nothing failed.
    EXPECT_EQ(onNewMessage->toastTone(), ToastTone::confirmation);

    const auto unseeded = make(EnvironmentPolicy::productionLike());
    unseeded->showFailureToast("An earlier failure");
    EXPECT_FALSE(unseeded->sendMessage("hi"));
    EXPECT_EQ(unseeded->toastMessage(), WorkspaceStore::kSelectChannelToast);
    EXPECT_EQ(unseeded->toastTone(), ToastTone::confirmation);
}

TEST_F(Sending, AFailedPublishIsRetriedWithGrowingPausesUntilItGoes) {
    auto scripted = std::make_shared<ScriptedPublisher>(std::vector{false, false, true});
    publisher = scripted;
    const auto store = make();
    const auto sent = store->sendMessage("status?");
    ASSERT_TRUE(sent);
    EXPECT_EQ(store->delivery(sent->id)->state, State::pending);
    EXPECT_NE(store->toastMessage(), WorkspaceStore::kMessageSentToast);

    ASSERT_TRUE(
        executor.runUntil([&] { return store->delivery(sent->id)->nextAttemptAt.has_value(); }));
    EXPECT_EQ(store->delivery(sent->id)->attempts, 1);
    EXPECT_EQ(*store->delivery(sent->id)->nextAttemptAt, executor.clock().now() + 1s);
    executor.advance(999ms);
    EXPECT_EQ(scripted->calls(), 1u);  // not before its time
    executor.advance(1ms);
    ASSERT_TRUE(executor.runUntil([&] {
        return store->delivery(sent->id)->attempts == 2 && store->delivery(sent->id)->nextAttemptAt;
    }));
    EXPECT_EQ(*store->delivery(sent->id)->nextAttemptAt, executor.clock().now() + 2s);
    executor.advance(2s);
    ASSERT_TRUE(executor.runUntil([&] { return store->delivery(sent->id)->state == State::sent; }));
    EXPECT_EQ(store->delivery(sent->id)->attempts, 3);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kMessageSentToast);
}

TEST_F(Sending, AMessageThatNeverGetsThroughIsMarkedFailedAndCanBeSentAgain) {
    auto scripted =
        std::make_shared<ScriptedPublisher>(std::vector{false, false, false, false, false, true});
    publisher = scripted;
    const auto store = make();
    const auto sent = store->sendMessage("status?");
    int attempt = 1;
    for (const auto pause : {1s, 2s, 4s, 8s}) {
        ASSERT_TRUE(executor.runUntil([&] {
            const auto d = store->delivery(sent->id);
            return d->attempts == attempt && d->nextAttemptAt.has_value();
        }));
        EXPECT_EQ(*store->delivery(sent->id)->nextAttemptAt, executor.clock().now() + pause);
        executor.advance(pause);
        ++attempt;
    }
    ASSERT_TRUE(
        executor.runUntil([&] { return store->delivery(sent->id)->state == State::failed; }));
    EXPECT_EQ(store->delivery(sent->id)->nextAttemptAt, std::nullopt);
    EXPECT_EQ(scripted->calls(), 5u);
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kMessageNotSentToast);

    int wakes = 0;
    auto token = store->observe({Aspect::messages(pod())}, [&] { ++wakes; });
    store->retryMessageDelivery(sent->id);
    ASSERT_TRUE(executor.runUntil([&] { return store->delivery(sent->id)->state == State::sent; }));
    EXPECT_GT(wakes, 0);  // the conversation shows the delivery change
}

TEST_F(Sending, PublishResultsArrivingAfterTearDownAreDropped) {
    publisher = std::make_shared<ScriptedPublisher>(std::vector{false});
    const auto store = make();
    const auto sent = store->sendMessage("status?");
    store->tearDownTenantWork();
    executor.advance(30s);
    executor.runUntilIdle();
    EXPECT_EQ(store->delivery(sent->id)->state, State::pending);
}

// ---- reply rules ---------------------------------------------------------------------------

TEST(ReplyRules, ASendNeedsRoomForItselfAndItsAnswerInTheRecord) {
    using reply_rules::refusalForSend;
    EXPECT_EQ(refusalForSend("hi", 0, 9'998), std::nullopt);
    EXPECT_EQ(refusalForSend("hi", 0, 9'999),
              "This workspace holds the 10,000 messages it can keep on this device; no more can "
              "be sent here.");
    EXPECT_EQ(refusalForSend("", 100, 0), std::nullopt);
    EXPECT_EQ(refusalForSend("", 101, 0), "A message can carry at most 100 attachments.");
}

// A message's characters are bounded in code points as an answer's are: one character of a
// hundred thousand marks is as long as a hundred thousand letters, so neither the composer nor
// the saved record takes megabytes in one character. Ordinary text counts as before.
TEST(ReplyRules, OneCharacterOfManyMarksCountsEachMark) {
    using velnor::testing::repeated;
    const std::string acute = "\xCC\x81";
    const std::size_t cap = reply_rules::kMaxMessageCharacters;
    // A saved record keeps what earlier builds let through (up to 100,000 characters), bounded
    // at ten code points a character on the whole.
    const std::string ki = "\xE0\xA4\x95\xE0\xA4\xBF";  // one character of two code points
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> refusal;
        bool kept;
    };
    const Case cases[] = {
        {"one character of 1,950,000 marks", "a" + repeated(acute, 1'950'000),
         "Messages can be at most 100,000 characters; this one has 1,950,001.", false},
        {"one character at the limit", "a" + repeated(acute, cap - 1), std::nullopt, true},
        {"one mark past it", "a" + repeated(acute, cap),
         "Messages can be at most 100,000 characters; this one has 100,001.", true},
        {"letters of two bytes at the limit", repeated("\xC3\xA9", cap), std::nullopt, true},
        {"60,000 characters of two code points, saved by an earlier build", repeated(ki, 60'000),
         "Messages can be at most 100,000 characters; this one has 120,000.", true},
        {"one character of ten code points a character past the bound",
         "a" + repeated(acute, 10 * cap),
         "Messages can be at most 100,000 characters; this one has 1,000,001.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reply_rules::refusalForSend(c.text, 0, 0), c.refusal);
        WorkspaceMessage message;
        message.text = c.text;
        EXPECT_EQ(PersistedWorkspaceStateValidator::isValidMessage(message), c.kept);
    }
}

TEST(ReplyRules, ThePlanFollowsTheMendedRules) {
    using K = reply_rules::ReplyPlan::Kind;
    struct Case {
        std::string text;
        bool provider, simulated, shipIt, skill;
        reply_rules::ReplyPlan plan;
    };
    const std::vector<Case> cases{
        {"Ship it!", false, false, true, false, {K::shipIt, false}},
        {"  ship IT ", false, true, false, false, {K::shipIt, false}},
        {"ship it", false, false, false, false, {K::ignored, false}},
        // Only the command is the command: a text that holds or starts with it is answered.
        {"can we Ship It today?", true, true, true, false, {K::provider, false}},
        {"we should not ship it yet", false, true, true, false, {K::simulated, false}},
        {"ship it now!", false, true, true, false, {K::simulated, false}},
        {"shipping notes are ready", false, true, true, false, {K::simulated, false}},
        {"shipment arrived", true, false, false, false, {K::provider, false}},
        // The keyword demo only where simulated output is allowed and no provider exists.
        {"a MarkDown table please", true, true, false, false, {K::provider, false}},
        {"a Structured summary", false, true, false, false, {K::simulated, true}},
        {"a markdown table please", true, false, false, false, {K::provider, false}},
        {"a markdown table please", false, false, false, false, {K::unavailable, false}},
        // A chosen skill runs first when a provider exists; without one it is dropped.
        {"use the skill", true, true, false, true, {K::skill, false}},
        {"a structured skill answer", true, true, false, true, {K::skill, false}},
        {"use the skill", false, true, false, true, {K::simulated, false}},
        {"a structured skill answer", false, true, false, true, {K::simulated, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reply_rules::planReply({.text = c.text,
                                          .hasSkill = c.skill,
                                          .hasModelProvider = c.provider,
                                          .stubRepliesEnabled = true,
                                          .allowsSimulatedOutput = c.simulated,
                                          .shipItAvailable = c.shipIt}),
                  c.plan);
    }
}

TEST(ReplyRules, TheResponderIsAMentionedAgentElseTheCoordinatorByIdentityElseTheFirstAgent) {
    const auto agent = [](Uuid id, std::string name) {
        return WorkspaceMember{id, std::move(name), "", {}, {}, true, std::nullopt};
    };
    const auto coordinatorID = Uuid::random();
    const auto person = WorkspaceMember{Uuid::random(), "Soline", "", {}, {}, false, std::nullopt};
    const auto first = agent(Uuid::random(), "Scout");
    const auto impostor = agent(Uuid::random(), "Soline");
    const auto renamed = agent(coordinatorID, "Marguerite");
    const std::vector<WorkspaceMember> members{person, first, impostor, renamed};
    WorkspaceChannel plain;
    WorkspaceChannel installed;
    installed.kind = WorkspaceChannel::Kind::directMessage;
    installed.identity = WorkspaceChannel::IdentityRecord{};
    installed.identity->agentInstallationID = Uuid::random();

    using Mentions = std::optional<std::vector<MessageMention>>;
    struct Case {
        const char* name;
        const WorkspaceChannel* channel;
        std::vector<WorkspaceMember> members;
        Mentions mentions;
        std::optional<Uuid> expected;
    };
    const std::vector<Case> cases{
        {"renamed coordinator, not the namesake", &plain, members, std::nullopt, coordinatorID},
        {"person mentioned first, agent later", &plain, members,
         Mentions{{{person.id, "Soline"}, {first.id, "Scout"}}}, first.id},
        {"no coordinator: first agent", &plain, {person, first, impostor}, std::nullopt, first.id},
        {"no agent at all", &plain, {person}, std::nullopt, std::nullopt},
        {"direct message with an installed agent", &installed, members, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = reply_rules::responder(c.channel, c.members, c.mentions, coordinatorID);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected);
    }
}

// ---- simulated replies ---------------------------------------------------------------------

using SimulatedReplies = SendFixture;

TEST_F(SimulatedReplies, TheCoordinatorAnswersAfterTheDelay) {
    const auto store = make();
    const auto sent = store->sendMessage("What is next?");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(store->hasAttemptedAgentRun());
    EXPECT_EQ(member(*store, kSoline).presence, WorkspaceMember::Presence::working);
    const auto* ready = std::get_if<feature_state::Ready<AgentRuntimeStatus>>(
        &store->agentRuntimeState().variant());
    ASSERT_TRUE(ready);
    EXPECT_TRUE(ready->value.isSimulated);

    executor.advance(1099ms);
    EXPECT_EQ(store->messages(pod()).back().id, sent->id);
    executor.advance(1ms);
    const auto& answer = store->messages(pod()).back();
    ASSERT_TRUE(answer.author);
    EXPECT_EQ(answer.author->id, kSoline);
    EXPECT_EQ(answer.workedDuration, "Worked for 1 min");
    EXPECT_EQ(channel(*store, pod()).lastActivityAt, answer.timestamp);
    EXPECT_EQ(member(*store, kSoline).presence, WorkspaceMember::Presence::online);
    EXPECT_FALSE(store->isReplyPending(pod()));
}

// The first attempt at an agent run is itself told to the agent-runtime observers: the runtime
// notice it unlocks must not wait for some later change of the runtime state.
TEST_F(SimulatedReplies, TheFirstAttemptedRunIsToldToTheRuntimeObservers) {
    const auto store = make();
    // The runtime state read at start-up, as the app reads it: a run does not change it here.
    store->refreshAgentRuntimeState();
    std::vector<bool> heard;
    auto token = store->observe({Aspect::of(Aspect::Kind::agentRuntime)},
                                [&] { heard.push_back(store->hasAttemptedAgentRun()); });
    ASSERT_TRUE(store->sendMessage("What is next?"));
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.front());
    const auto told = heard.size();
    ASSERT_TRUE(store->sendMessage("And after that?"));
    executor.advance(5s);
    // Attempted already: a second run tells nothing new about it.
    EXPECT_EQ(std::count(heard.begin() + static_cast<std::ptrdiff_t>(told), heard.end(), false), 0);

    // With no way to answer, the runtime state read again and again is the same state: told once.
    const auto unanswered = make(EnvironmentPolicy::productionLike());
    int wakes = 0;
    auto unansweredToken =
        unanswered->observe({Aspect::of(Aspect::Kind::agentRuntime)}, [&] { ++wakes; });
    unanswered->refreshAgentRuntimeState();
    const int first = wakes;
    unanswered->refreshAgentRuntimeState();
    unanswered->refreshAgentRuntimeState();
    EXPECT_EQ(wakes, first);
}

TEST_F(SimulatedReplies, ASecondMessageWithinTheDelayGetsTheOnlyAnswer) {
    const auto store = make();
    store->sendMessage("first");
    executor.advance(600ms);
    store->sendMessage("a structured recap please");
    executor.advance(600ms);
    const auto count = store->messages(pod()).size();
    executor.advance(600ms);
    ASSERT_EQ(store->messages(pod()).size(), count + 1);
    EXPECT_EQ(store->messages(pod()).back().isStructured, true);
    executor.advance(5s);
    EXPECT_EQ(store->messages(pod()).size(), count + 1);
}

TEST_F(SimulatedReplies, NoneArrivesAfterTearDownAndNoneWhereSimulatedOutputIsNotAllowed) {
    const auto store = make();
    store->sendMessage("hello");
    const auto count = store->messages(pod()).size();
    store->tearDownTenantWork();
    executor.advance(5s);
    EXPECT_EQ(store->messages(pod()).size(), count);

    const auto production = make(EnvironmentPolicy::productionLike());
    EXPECT_FALSE(production->sendMessage("ship it"));  // no channel in production either
}

TEST_F(SimulatedReplies, TheShipItCommandOpensItsSurfaceInsteadOfAnAnswer) {
    const auto store = make();
    const auto count = store->messages(pod()).size();
    store->sendMessage("Ship it!");
    EXPECT_TRUE(store->isShipItPresented());
    EXPECT_FALSE(store->hasAttemptedAgentRun());
    executor.advance(5s);
    EXPECT_EQ(store->messages(pod()).size(), count + 1);  // the message itself, no answer
    store->dismissShipIt();
    store->sendMessage("shipping is late, why?");
    EXPECT_FALSE(store->isShipItPresented());
    EXPECT_TRUE(store->isReplyPending(pod()));

    // A message that only holds the words is answered like any other.
    executor.advance(5s);
    const auto before = store->messages(pod()).size();
    store->sendMessage("we should not ship it yet");
    EXPECT_FALSE(store->isShipItPresented());
    EXPECT_TRUE(store->isReplyPending(pod()));
    executor.advance(5s);
    EXPECT_EQ(store->messages(pod()).size(), before + 2);
}

// Without a provider, a request for Markdown gets the formatted canned sample.
TEST_F(SimulatedReplies, AMarkdownRequestGetsTheFormattedDemo) {
    const auto store = make();
    ASSERT_TRUE(store->sendMessage("Show me some MARKDOWN"));
    executor.advance(1100ms);
    const auto& answer = store->messages(pod()).back();
    ASSERT_TRUE(answer.author);
    EXPECT_EQ(answer.author->id, kSoline);
    EXPECT_EQ(answer.isStructured, true);
    EXPECT_EQ(answer.workedDuration, "Worked for 51 seconds");
    EXPECT_EQ(answer.text.size(), 395u);
    EXPECT_TRUE(answer.text.starts_with("# Structured Markdown Message\n## Summary\n"));
    EXPECT_TRUE(answer.text.ends_with("\n3. Assign an owner if this needs execution"));
    EXPECT_EQ(answer.reactions, (std::vector<MessageReaction>{{"\xF0\x9F\x98\x80", "Teku, You"}}));
    EXPECT_FALSE(store->isReplyPending(pod()));
}

// ---- answers through the reply road --------------------------------------------------------

struct RoadReplies : SendFixture {
    std::shared_ptr<DrivenRoad> driven = std::make_shared<DrivenRoad>();
    RoadReplies() { road = driven; }
};

// Asked for Markdown with a provider configured, the provider answers: no canned demo.
TEST_F(RoadReplies, AMarkdownRequestGoesToTheProvider) {
    const auto store = make();
    const auto sent = store->sendMessage("Show me some MARKDOWN");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(driven->waitStarted(1));
    EXPECT_EQ(driven->request(0).message.id, sent->id);
    EXPECT_EQ(store->activeAgentRuns().size(), 1u);
    driven->feed(DrivenRoad::Text{"| a | b |"});
    driven->feed(DrivenRoad::End{});
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().text, "| a | b |");
    EXPECT_NE(store->messages(pod()).back().isStructured, true);
}

TEST_F(RoadReplies, AStreamedAnswerGrowsOneMessageAndWakesOnlyItsChannel) {
    const auto store = make();
    const auto other = store->channels().front().id;
    ASSERT_NE(other, pod());
    int podWakes = 0, otherWakes = 0, runWakes = 0;
    auto a = store->observe({Aspect::messages(pod())}, [&] { ++podWakes; });
    auto b = store->observe({Aspect::messages(other)}, [&] { ++otherWakes; });
    auto c = store->observe({Aspect::agentRuns(pod())}, [&] { ++runWakes; });

    const auto sent = store->sendMessage("Plan the launch in a markdown table");
    ASSERT_TRUE(driven->waitStarted(1));
    EXPECT_EQ(driven->request(0).message.id, sent->id);
    ASSERT_EQ(store->activeAgentRuns().size(), 1u);
    const auto answerID = store->activeAgentRuns().begin()->second.messageID;
    EXPECT_TRUE(std::holds_alternative<AgentRunActivity::Waiting>(
        store->activeAgentRuns().begin()->second.phase()));
    // Waiting shows as run activity: the answer's message holds only the placeholder.
    EXPECT_EQ(store->messages(pod()).back().id, answerID);
    EXPECT_EQ(store->messages(pod()).back().text, WorkspaceStore::kReplyPlaceholderText);

    driven->feed(DrivenRoad::Text{"Here is "});
    ASSERT_TRUE(executor.runUntil([&] { return !store->messages(pod()).back().text.empty(); }));
    driven->feed(DrivenRoad::Tool{"search"});
    driven->feed(DrivenRoad::Text{"the plan."});
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->messages(pod()).back().text == "Here is the plan."; }));
    EXPECT_EQ(store->messages(pod()).back().id, answerID);
    const auto run = store->activeAgentRuns().begin()->second;
    EXPECT_EQ(run.phase(), AgentRunActivity::Phase(AgentRunActivity::UsingTool{"search"}));
    EXPECT_EQ(run.charactersReceived, 17);

    executor.clock().advance(12s);
    driven->feed(DrivenRoad::End{});
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().workedDuration, std::nullopt);  // dates are fixed
    EXPECT_TRUE(store->activeAgentRuns().empty());
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
              AgentRunActivity::Outcome::completed);
    EXPECT_EQ(member(*store, kSoline).presence, WorkspaceMember::Presence::online);
    EXPECT_EQ(otherWakes, 0);
    EXPECT_GT(podWakes, 2);
    EXPECT_GT(runWakes, 2);
    // The keyword demo does not apply when a provider answers.
    EXPECT_NE(store->messages(pod()).back().isStructured, true);
}

TEST_F(RoadReplies, ANewerMessageReplacesOnlyItsChannelsAnswerAndLateTextIsDropped) {
    const auto store = make();
    store->sendMessage("first");
    ASSERT_TRUE(driven->waitStarted(1));
    store->sendMessage("second");
    ASSERT_TRUE(driven->waitStarted(2));
    // The first answer never wrote anything; its run counts as cancelled.
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
              AgentRunActivity::Outcome::cancelled);
    EXPECT_EQ(store->activeAgentRuns().size(), 1u);
    driven->feed(DrivenRoad::Text{"only the second"});
    driven->feed(DrivenRoad::End{});
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().text, "only the second");
    EXPECT_EQ(std::ranges::count(store->messages(pod()), std::string("only the second"),
                                 &WorkspaceMessage::text),
              1);
}

TEST_F(RoadReplies, AFailureAfterSomeTextKeepsItAsAnInterruptedAnswerWithARedactedDiagnostic) {
    const auto store = make();
    store->sendMessage("hello");
    ASSERT_TRUE(driven->waitStarted(1));
    // The question is delivered (with its own toast) once saved: settled here, so that the toast
    // below is the answer's.
    store->flushPersistence();
    executor.runUntilIdle();
    driven->feed(DrivenRoad::Text{"Partial"});
    driven->feed(DrivenRoad::End{std::make_exception_ptr(
        KimiServiceError::http(503, "Authorization: Bearer sk-abcdefghijklmnopqrstuvwx"))});
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).back().text, "Partial");
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
              AgentRunActivity::Outcome::interrupted);
    ASSERT_TRUE(store->agentRunDiagnostic());
    EXPECT_EQ(store->agentRunDiagnostic()->find("abcdefghijklmnop"), std::string::npos);
    // The failure shows through the runtime state and the answer's cut line, not a toast.
    EXPECT_TRUE(std::holds_alternative<feature_state::Degraded<AgentRuntimeStatus>>(
        store->agentRuntimeState().variant()));
    EXPECT_EQ(store->toastMessage().value_or("").find("stopped before finishing"),
              std::string::npos);

    // With no text at all the run failed and leaves no message behind.
    const auto count = store->messages(pod()).size();
    store->sendMessage("again");
    ASSERT_TRUE(driven->waitStarted(2));
    driven->feed(DrivenRoad::End{std::make_exception_ptr(KimiServiceError::timeout())});
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->messages(pod()).size(), count + 1);
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome, AgentRunActivity::Outcome::failed);
}

TEST_F(RoadReplies, TearDownAndReleaseNeverWaitForTheRoadAndDropItsLateText) {
    auto store = make();
    store->sendMessage("hello");
    ASSERT_TRUE(driven->waitStarted(1));
    store->tearDownTenantWork();
    driven->feed(DrivenRoad::Text{"too late"});
    executor.runUntilIdle();
    EXPECT_TRUE(std::ranges::none_of(store->messages(pod()),
                                     [](const auto& m) { return m.text == "too late"; }));
    EXPECT_TRUE(store->activeAgentRuns().empty());

    // A road that never ends on its own: releasing the store asks it to stop and returns.
    auto second = make();
    second->sendMessage("hello");
    ASSERT_TRUE(driven->waitStarted(2));
    std::weak_ptr<WorkspaceStore> weak = second;
    second.reset();
    EXPECT_TRUE(weak.expired());
    executor.runUntilIdle();
}

TEST_F(RoadReplies, AnAnswerKeepsOnlyWhatTheRecordCanSave) {
    const auto store = make();
    store->sendMessage("write a lot");
    ASSERT_TRUE(driven->waitStarted(1));
    driven->feed(DrivenRoad::Text{std::string(reply_rules::kMaxMessageCharacters - 1, 'a')});
    driven->feed(DrivenRoad::Text{"\xC3\xA9\xC3\xA9 and more"});
    driven->feed(DrivenRoad::Text{"!!!"});
    driven->feed(DrivenRoad::End{});
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    const auto& answer = store->messages(pod()).back().text;
    EXPECT_EQ(answer.size(), reply_rules::kMaxMessageCharacters + 1);  // the last is é
    // The run counts every character received, also those the answer could not keep.
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).charactersReceived,
              static_cast<std::int64_t>(reply_rules::kMaxMessageCharacters) + 13);
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    settle(*store);
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
}

// An answer keeps at most 100,000 code points however its chunks come and its characters combine:
// at the limit nothing is dropped and nothing is marked cut, one code point more is cut and says
// so, and the cut ends where a character ends, also one begun in the chunk before. The saved
// record keeps what the message keeps.
TEST_F(RoadReplies, AnAnswerIsCutOnlyPastTheLimitCountedInCodePoints) {
    using velnor::testing::repeated;
    const std::size_t cap = reply_rules::kMaxMessageCharacters;
    const std::string acute = "\xCC\x81";
    const std::string e = "e" + acute;
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        std::string kept;
        bool cut;
    } cases[] = {
        {"cap - 1", {std::string(cap - 1, 'a')}, std::string(cap - 1, 'a'), false},
        {"cap", {std::string(cap, 'a')}, std::string(cap, 'a'), false},
        {"cap + 1", {std::string(cap + 1, 'a')}, std::string(cap, 'a'), true},
        {"cap in two chunks, then an empty one",
         {std::string(cap - 1, 'a'), "b", ""},
         std::string(cap - 1, 'a') + "b",
         false},
        {"cap, then one more chunk", {std::string(cap, 'a'), "b"}, std::string(cap, 'a'), true},
        {"cap code points of marked letters", {repeated(e, cap / 2)}, repeated(e, cap / 2), false},
        {"cap + 1 code points of marked letters",
         {repeated(e, cap / 2), "x"},
         repeated(e, cap / 2),
         true},
        {"one character of two million marks",
         {"a" + repeated(acute, 1'950'000)},
         "a" + repeated(acute, cap - 1),
         true},
        {"the same streamed",
         {"a", repeated(acute, 99'000), repeated(acute, 1'851'000)},
         "a" + repeated(acute, cap - 1),
         true},
        {"a marked letter split at the limit",
         {std::string(cap - 1, 'a') + "e", acute + " and more"},
         std::string(cap - 1, 'a'),
         true},
    };
    std::size_t started = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto store = make();
        store->sendMessage("write a lot");
        ASSERT_TRUE(driven->waitStarted(++started));
        for (const auto& chunk : c.chunks)
            driven->feed(DrivenRoad::Text{chunk});
        driven->feed(DrivenRoad::End{});
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
        const auto answer = store->messages(pod()).back();
        EXPECT_EQ(answer.text.size(), c.kept.size());
        EXPECT_TRUE(answer.text == c.kept);
        EXPECT_EQ(answer.isCutAtLimit == true, c.cut);
        settle(*store);
        EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
        const auto saved = repository->record();
        ASSERT_TRUE(saved);
        const auto record =
            std::ranges::find(saved->userMessages, answer.id, &WorkspaceMessage::id);
        ASSERT_NE(record, saved->userMessages.end());
        EXPECT_TRUE(record->text == c.kept);
        EXPECT_EQ(record->isCutAtLimit == true, c.cut);
    }
}

TEST_F(RoadReplies, StopEndsTheSelectedChannelsRunAsCancelled) {
    const auto store = make();
    store->sendMessage("hello");
    ASSERT_TRUE(driven->waitStarted(1));
    driven->feed(DrivenRoad::Text{"Some"});
    ASSERT_TRUE(executor.runUntil([&] { return store->messages(pod()).back().text == "Some"; }));
    const auto messageID = store->messages(pod()).back().id;
    store->stopAgentRun();
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(pod()); }));
    EXPECT_EQ(store->lastConcludedAgentRuns().at(pod()).outcome,
              AgentRunActivity::Outcome::cancelled);
    // The stopped answer goes with its run, and text the road writes late brings nothing back.
    driven->feed(DrivenRoad::Text{" more"});
    executor.runUntilIdle();
    EXPECT_EQ(std::ranges::count(store->messages(pod()), messageID, &WorkspaceMessage::id), 0);
}

}  // namespace
}  // namespace velnor::testing_workspace
