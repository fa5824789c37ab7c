// The internal-QA launch without a backend: its agents answer through a model the device is
// configured for (here loopback servers: a self-hosted chat-completions model, which answers in
// one piece, and Anthropic's Messages API, whose answers stream into the channel); without one
// they give the simulated reply.

// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <iostream>

#include "core/models/workspace_reply_rules.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/support/anthropic_stream_events.h"
#include "tests/support/build_slowdown.h"
#include "tests/support/chat_completion_chunks.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/repeated_text.h"
#include "tests/support/silent_loopback_port.h"

namespace velnor {
namespace {

std::string chunk(const std::string& text) {
    return anthropicTextDelta(text);
}

constexpr const char* kMessagesPath = "/v1/messages";

struct QaLaunch : ::testing::Test {
    FixtureHttpServer model;
    ManualMainExecutor executor;

    // `defaults`: where the workspace is saved; a launch over the same defaults is a restart.
    std::unique_ptr<CompositionRoot> launch(
        std::map<std::string, std::string> modelEnvironment,
        std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>()) {
        return std::make_unique<CompositionRoot>(CompositionRoot::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .sleeper = executor.clock(),
            .keychain = std::make_shared<InMemoryKeychainStore>(),
            .http = std::make_shared<CurlHttpTransport>(),
            .resolveConfiguration = [] { return AuthConfigurationUnconfigured{}; },
            .openURL = [](const std::string&) { return true; },
            .flavor = AuthBuildFlavor::internalQA,
            .arguments = {"velnor"},
            .modelEnvironment = std::move(modelEnvironment),
            .defaults = std::move(defaults),
        });
    }

    // The message of `id` in the selected channel, and its row as the conversation shows it.
    static std::pair<const WorkspaceMessage*, std::optional<ConversationRow>> answer(
        CompositionRoot& root, const Uuid& id) {
        const auto& store = *root.workspaceStore();
        const auto& list = store.messages(*store.selectedChannelID());
        const auto it = std::ranges::find(list, id, &WorkspaceMessage::id);
        if (it == list.end())
            return {nullptr, std::nullopt};
        auto& rows = *root.conversation().messages();
        for (int i = 0; i < rows.rowCount(); ++i)
            if (rows.at(i).id == id.uuidString())
                return {&*it, rows.at(i)};
        return {&*it, std::nullopt};
    }
};

TEST_F(QaLaunch, AgentsAnswerThroughASelfHostedModelInOnePiece) {
    model.on("POST", "/v1/chat/completions",
             FixtureResponse::json(200, chatCompletion("The launch is on track.")));
    const auto root = launch({{"VELNOR_SELFHOST_ENDPOINT", model.url("/v1")},
                              {"VELNOR_SELFHOST_MODEL", "local/test-model"}});
    const auto& store = root->workspaceStore();
    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(store->agentRuntimeState().readyValue());
    EXPECT_EQ(store->agentRuntimeState().readyValue()->label, "Model provider");

    const auto sent = store->sendMessage("How is the launch going?");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
    ASSERT_EQ(model.requestCount(), 1u);
    // One whole completion is asked for, not a stream.
    const auto request = model.lastRequest().json();
    EXPECT_EQ(request.at("model"), "local/test-model");
    EXPECT_FALSE(request.contains("stream"));
    EXPECT_EQ(request.at("messages").back().at("content"), sent->text);

    const auto& answer = store->messages(channel).back();
    EXPECT_EQ(answer.text, "The launch is on track.");
    ASSERT_TRUE(answer.author && answer.author->isAgent);
    EXPECT_NE(answer.isStructured, true);
    EXPECT_EQ(store->agentUsageLedger().records.front().status, AgentRunRecord::Status::completed);
}

TEST_F(QaLaunch, AgentsAnswerThroughAStreamingModelPieceByPiece) {
    auto gate = std::make_shared<FixtureGate>();
    model.on(
        "POST", kMessagesPath,
        FixtureResponse::sse({chunk("The launch "), chunk("is on track."), kAnthropicMessageStop})
            .gatedBy(gate));
    const auto root = launch(anthropicModelEnvironment(model.baseUrl()));
    const auto& store = root->workspaceStore();
    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(store->sendMessage("How is the launch going?"));
    ASSERT_TRUE(model.waitForRequests(1));
    EXPECT_EQ(model.lastRequest().json().at("stream"), true);

    // The first piece shows before the rest has come: the answer streams.
    gate->release();
    ASSERT_TRUE(
        executor.runUntil([&] { return store->messages(channel).back().text == "The launch "; }));
    EXPECT_TRUE(store->isReplyPending(channel));
    gate->open();
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
    EXPECT_EQ(store->messages(channel).back().text, "The launch is on track.");
    EXPECT_EQ(store->agentUsageLedger().records.front().status, AgentRunRecord::Status::completed);
}

// A stream that stops before its closing "message_stop" is an interrupted run, however the server
// ends it: the text received stays, marked as cut with its "Try again", in the
// conversation and in the saved record a restart reads; the run is recorded failed.
TEST_F(QaLaunch, AStreamCutBeforeItsEndKeepsItsTextMarkedAsCutAlsoAfterARestart) {
    const std::vector<std::string> pieces = {chunk("Hello from the "), chunk("**mock model**! "),
                                             chunk("I received your"), chunk(" message.")};
    const std::vector<std::string> firstThree(pieces.begin(), pieces.begin() + 3);
    const std::string received = "Hello from the **mock model**! I received your";
    const struct {
        const char* name;
        FixtureResponse response;
    } cases[] = {
        {"socket shut without a length", FixtureResponse::sse(firstThree).endingAtClose()},
        {"body ended without message_stop", FixtureResponse::sse(firstThree)},
        {"chunked, cut between chunks", FixtureResponse::sse(pieces).cutAfterChunks(3)},
        {"chunked, cut inside a chunk", FixtureResponse::sse(pieces).cutInsideChunk(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHttpServer server;
        server.on("POST", kMessagesPath, c.response);
        const auto environment = anthropicModelEnvironment(server.baseUrl());
        const auto defaults = std::make_shared<InMemoryUserDefaults>();
        Uuid answerID;
        {
            const auto root = launch(environment, defaults);
            const auto& store = root->workspaceStore();
            const auto channel = *store->selectedChannelID();
            store->sendMessage("What time is it?");
            ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
            answerID = store->messages(channel).back().id;
            const auto [message, row] = answer(*root, answerID);
            ASSERT_TRUE(message && row);
            EXPECT_EQ(message->text, received);
            EXPECT_EQ(message->answerEnd, WorkspaceMessage::AnswerEnd::interrupted);
            EXPECT_EQ(store->lastConcludedAgentRuns().at(channel).outcome,
                      AgentRunActivity::Outcome::interrupted);
            EXPECT_EQ(store->agentUsageLedger().records.front().status,
                      AgentRunRecord::Status::failed);
            EXPECT_EQ(row->answerEnd, ConversationRow::AnswerEnd::interrupted);
            EXPECT_TRUE(row->canRetryAnswer);
            EXPECT_FALSE(row->answerEndText.isEmpty());
            store->flushPersistence();
        }
        const auto restarted = launch(environment, defaults);
        const auto [message, row] = answer(*restarted, answerID);
        ASSERT_TRUE(message && row);
        EXPECT_EQ(message->text, received);
        EXPECT_EQ(row->answerEnd, ConversationRow::AnswerEnd::interrupted);
        EXPECT_TRUE(row->canRetryAnswer);
    }
}

// The app killed while an answer streams: what was saved on the way comes back marked as cut.
TEST_F(QaLaunch, AnAnswerSavedMidStreamAndNeverFinishedComesBackMarkedAsCut) {
    auto gate = std::make_shared<FixtureGate>();
    model.on("POST", kMessagesPath,
             FixtureResponse::sse({chunk("Half of an "), chunk("answer."), kAnthropicMessageStop})
                 .gatedBy(gate));
    const auto environment = anthropicModelEnvironment(model.baseUrl());
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    const auto saved = std::make_shared<InMemoryUserDefaults>();
    Uuid answerID;
    {
        const auto root = launch(environment, defaults);
        const auto& store = root->workspaceStore();
        const auto channel = *store->selectedChannelID();
        store->sendMessage("Summarise the week");
        gate->release();
        ASSERT_TRUE(executor.runUntil(
            [&] { return store->messages(channel).back().text == "Half of an "; }));
        answerID = store->messages(channel).back().id;
        // Something else is saved while the answer streams; then the process dies.
        store->persist();
        store->flushPersistence();
        const auto key = VelnorWorkspacePersistence::launchStateKey;
        ASSERT_TRUE(defaults->value(key));
        saved->setValue(key, *defaults->value(key));
        gate->shut();
    }
    const auto restarted = launch(environment, saved);
    const auto [message, row] = answer(*restarted, answerID);
    ASSERT_TRUE(message && row);
    EXPECT_EQ(message->text, "Half of an ");
    EXPECT_EQ(message->answerEnd, WorkspaceMessage::AnswerEnd::interrupted);
    EXPECT_EQ(row->answerEnd, ConversationRow::AnswerEnd::interrupted);
    EXPECT_EQ(restarted->workspaceStore()->agentUsageLedger().records.front().status,
              AgentRunRecord::Status::failed);
}

const char* const kFolderVariable = "VELNOR_CRASHED_ANSWER_FOLDER";
const char* const kEndpointVariable = "VELNOR_CRASHED_ANSWER_ENDPOINT";
const QString kStreaming = QStringLiteral("streaming ");

// The child: asks, lets the first part of the answer arrive and every save the app made by then
// reach the file, says so on stdout, and waits to be killed.
TEST_F(QaLaunch, ChildAsksAndWaitsToBeKilledMidAnswer) {
    const auto folder = qEnvironmentVariable(kFolderVariable).toStdString();
    if (folder.empty())
        GTEST_SKIP() << "the child process of the test below";
    const auto root =
        launch(anthropicModelEnvironment(qEnvironmentVariable(kEndpointVariable).toStdString()),
               std::make_shared<JsonFileUserDefaults>(folder, "standard"));
    const auto& store = root->workspaceStore();
    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(store->sendMessage("Summarise the week"));
    ASSERT_TRUE(executor.runUntil(
        [&] {
            return store->messages(channel).back().text == "Half of an " &&
                   !store->state().hasUnsavedChanges;
        },
        std::chrono::seconds(20 * test_timing::kSlowdown)));
    std::cout << kStreaming.toStdString() << store->messages(channel).back().id.uuidString()
              << std::endl;
    std::getchar();  // the parent kills the process here
}

// The process killed (SIGKILL) while an answer streams, and started again over the same settings
// file: the question is there; the answer, saved only once answered, is not, and no run is left
// running. The process that dies is this test binary run again as a child (the test above), over
// a file in a folder of its own and answered by this process's loopback model server.
TEST_F(QaLaunch, AnAnswerStreamingWhenTheProcessIsKilledIsNotSavedButTheQuestionIs) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto gate = std::make_shared<FixtureGate>();
    model.on("POST", kMessagesPath,
             FixtureResponse::sse({chunk("Half of an "), chunk("answer."), kAnthropicMessageStop})
                 .gatedBy(gate));
    gate->release();  // the first part only

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFolderVariable, folder.path());
    environment.insert(kEndpointVariable, QString::fromStdString(model.baseUrl()));
    child.setProcessEnvironment(environment);
    QString out;
    QObject::connect(&child, &QProcess::readyReadStandardOutput,
                     [&] { out += QString::fromUtf8(child.readAllStandardOutput()); });
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QaLaunch.ChildAsksAndWaitsToBeKilledMidAnswer")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (out.contains(kStreaming) && out.endsWith(QLatin1Char('\n'))) ||
                   child.state() == QProcess::NotRunning;
        },
        60'000 * test_timing::kSlowdown));
    ASSERT_TRUE(out.contains(kStreaming)) << out.toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30'000 * test_timing::kSlowdown));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    gate->shut();
    const auto answerID =
        Uuid::parse(out.mid(out.indexOf(kStreaming) + kStreaming.size()).trimmed().toStdString());
    ASSERT_TRUE(answerID);

    const auto restarted =
        launch(anthropicModelEnvironment(model.baseUrl()),
               std::make_shared<JsonFileUserDefaults>(folder.path().toStdString(), "standard"));
    const auto& store = *restarted->workspaceStore();
    const auto& list = store.messages(*store.selectedChannelID());
    EXPECT_TRUE(std::ranges::any_of(
        list, [](const WorkspaceMessage& m) { return m.text == "Summarise the week"; }));
    EXPECT_EQ(std::ranges::find(list, *answerID, &WorkspaceMessage::id), list.end());
    EXPECT_FALSE(answer(*restarted, *answerID).second);
    EXPECT_TRUE(std::ranges::none_of(store.agentUsageLedger().records, [](const auto& record) {
        return record.status == AgentRunRecord::Status::running;
    }));
}

// Stopped during a slow stream: the answer goes with its cancelled run, the conversation ends
// with its "Stopped." line, and a restart brings nothing of the answer back.
TEST_F(QaLaunch, AStoppedAnswerGoesWithItsRunAndARestartBringsNothingOfItBack) {
    auto gate = std::make_shared<FixtureGate>();
    model.on("POST", kMessagesPath,
             FixtureResponse::sse({chunk("Drafting the "), chunk("milestones."), kAnthropicMessageStop})
                 .gatedBy(gate));
    const auto environment = anthropicModelEnvironment(model.baseUrl());
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    Uuid answerID;
    {
        const auto root = launch(environment, defaults);
        const auto& store = root->workspaceStore();
        const auto channel = *store->selectedChannelID();
        store->sendMessage("Plan the launch");
        gate->release();
        ASSERT_TRUE(executor.runUntil(
            [&] { return store->messages(channel).back().text == "Drafting the "; }));
        answerID = store->messages(channel).back().id;
        store->stopAgentRun();
        gate->open();
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
        const auto [message, row] = answer(*root, answerID);
        EXPECT_FALSE(message);
        EXPECT_FALSE(row);
        EXPECT_TRUE(root->conversation().showsStoppedLine());
        ASSERT_FALSE(store->agentUsageLedger().records.empty());
        EXPECT_EQ(store->agentUsageLedger().records.front().status,
                  AgentRunRecord::Status::cancelled);
        store->flushPersistence();
    }
    const auto restarted = launch(environment, defaults);
    EXPECT_FALSE(answer(*restarted, answerID).first);
}

// Longer than a message holds: a finished answer keeps its first 100,000 characters and says so;
// a 50 MB one is cut there too, and the transport's refusal of the rest leaves it marked as cut.
TEST_F(QaLaunch, AnAnswerLongerThanAMessageHoldsSaysItWasCutAtTheLimit) {
    const std::string piece(10'000, 'x');
    const struct {
        const char* name;
        std::size_t pieces;
        std::optional<WorkspaceMessage::AnswerEnd> end;
    } cases[] = {
        {"120,000 characters, finished", 12, std::nullopt},
        {"50 MB", 5'000, WorkspaceMessage::AnswerEnd::interrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> payloads(c.pieces, chunk(piece));
        payloads.push_back(kAnthropicMessageStop);
        FixtureHttpServer server;
        server.on("POST", kMessagesPath, FixtureResponse::sse(payloads));
        const auto root = launch(anthropicModelEnvironment(server.baseUrl()));
        const auto& store = root->workspaceStore();
        const auto channel = *store->selectedChannelID();
        store->sendMessage("Write it all out");
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
        const auto [message, row] = answer(*root, store->messages(channel).back().id);
        ASSERT_TRUE(message && row);
        EXPECT_EQ(message->text.size(), reply_rules::kMaxMessageCharacters);
        EXPECT_EQ(message->isCutAtLimit, true);
        EXPECT_EQ(message->answerEnd, c.end);
        EXPECT_EQ(row->cutAtLimitText.toStdString(), reply_rules::answerCutAtLimitNotice());
    }
}

// One character of two million marks (3.9 MB, under the whole-answer read cap) from a self-hosted
// model: the window keeps its first 100,000 code points, says it was cut, and saves no more.
TEST_F(QaLaunch, AnAnswerOfOneCharacterOfMillionsOfMarksIsCutInTheWindowAndTheRecord) {
    const std::string marks = "a" + testing::repeated("\xCC\x81", 1'950'000);
    const std::string kept =
        "a" + testing::repeated("\xCC\x81", reply_rules::kMaxMessageCharacters - 1);
    model.on("POST", "/v1/chat/completions", FixtureResponse::json(200, chatCompletion(marks)));
    const std::map<std::string, std::string> environment{
        {"VELNOR_SELFHOST_ENDPOINT", model.url("/v1")},
        {"VELNOR_SELFHOST_MODEL", "local/test-model"}};
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    Uuid answerID;
    {
        const auto root = launch(environment, defaults);
        const auto& store = root->workspaceStore();
        const auto channel = *store->selectedChannelID();
        store->sendMessage("Write it all out");
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
        answerID = store->messages(channel).back().id;
        const auto [message, row] = answer(*root, answerID);
        ASSERT_TRUE(message && row);
        EXPECT_EQ(message->text.size(), kept.size());
        EXPECT_TRUE(message->text == kept);
        EXPECT_EQ(message->isCutAtLimit, true);
        EXPECT_EQ(row->cutAtLimitText.toStdString(), reply_rules::answerCutAtLimitNotice());
        store->flushPersistence();
        const auto saved = defaults->value(VelnorWorkspacePersistence::launchStateKey);
        ASSERT_TRUE(saved);
        EXPECT_LT(saved->dump().size(), 1'000'000u);
    }
    const auto restarted = launch(environment, defaults);
    const auto [message, row] = answer(*restarted, answerID);
    ASSERT_TRUE(message && row);
    EXPECT_TRUE(message->text == kept);
    EXPECT_EQ(message->isCutAtLimit, true);
}

// The self-hosted model's token goes over plain http to loopback only to a listener of this
// user: with nothing listening on its port, nothing is sent and the window says why.
TEST_F(QaLaunch, ASelfHostedTokenWithNothingListeningFailsTheTurnSayingWhy) {
    const testing::SilentLoopbackPort silent;
    const std::string where = "127.0.0.1:" + std::to_string(silent.port());
    const auto root = launch({{"VELNOR_SELFHOST_ENDPOINT", "http://" + where + "/v1"},
                              {"VELNOR_SELFHOST_MODEL", "local/test-model"},
                              {"VELNOR_SELFHOST_TOKEN", "model-token"}});
    const auto& store = root->workspaceStore();
    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(store->sendMessage("How is the launch going?"));
    ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channel); }));
    executor.runUntilIdle();
    EXPECT_EQ(root->conversation().runtimeNoticeMessage().toStdString(),
              "The agent run failed because nothing listens on " + where +
                  " (is the model server running?), so the model server's token was not "
                  "sent. Nothing was saved.");
}

TEST_F(QaLaunch, WithoutAConfiguredModelAgentsGiveTheSimulatedReply) {
    const auto root = launch({});
    const auto& store = root->workspaceStore();
    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(store->agentRuntimeState().readyValue());
    EXPECT_EQ(store->agentRuntimeState().readyValue()->label, "Simulated");
    store->sendMessage("Any news?");
    executor.advance(std::chrono::milliseconds(1100));
    executor.runUntilIdle();
    EXPECT_FALSE(store->isReplyPending(channel));
    EXPECT_TRUE(store->messages(channel).back().author->isAgent);
    EXPECT_EQ(model.requestCount(), 0u);
}

}  // namespace
}  // namespace velnor
