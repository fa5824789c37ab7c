#include "core/services/research/deep_research_coordinator.h"

#include <algorithm>
#include <future>

#include <gtest/gtest.h>

#include "core/platform/concurrency/thread_priority.h"
#include "core/services/messaging/inbound_thread_store.h"
#include "tests/core/services/messaging/inbound_router_test_support.h"
#include "tests/core/services/messaging/recording_messaging_channel.h"
#include "tests/core/services/runtime/runtime_test_support.h"

namespace velnor {
namespace {

using namespace testing_support;
using velnor::testing::RecordingMessagingChannel;
using Outcome = InboundRouteOutcome;
using Sent = RecordingMessagingChannel::Sent;

const InboundSenderIdentity kAda{"member-1", "Ada", false};

InboundTextMessage text(std::string body, std::string chat = "chat-1") {
    return InboundTextMessage{"+15550100", std::move(body), std::move(chat), Timestamp{}};
}

std::pair<AgentRole, std::string> turn(const AgentMessage& message) {
    return {message.role, message.content.value_or("")};
}

// Jobs wait here until the test runs them, so a job is "running" for as long as the test likes.
struct HeldJobs {
    std::vector<std::function<void(std::stop_token)>> jobs;
    void runAll() {
        auto pending = std::move(jobs);
        jobs.clear();
        for (auto& job : pending)
            job({});
    }
};

struct Fixture {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<RecordingMessagingChannel> channel =
        std::make_shared<RecordingMessagingChannel>();
    std::shared_ptr<InMemoryInboundThreadStore> threads =
        std::make_shared<InMemoryInboundThreadStore>();
    HeldJobs held;
    std::shared_ptr<DeepResearchCoordinator> coordinator = DeepResearchCoordinator::create(
        {provider, channel, threads, nullptr, ChiefOfStaffPersona{"Soline"},
         [](const AgentToolCall&, std::stop_token) { return false; },
         [this](std::function<void(std::stop_token)> job) { held.jobs.push_back(job); }});

    // In memory the turns are stored before the answer returns.
    std::optional<Outcome> handle(const InboundTextMessage& message) {
        auto answer = coordinator->handleIfTriggered(message, kAda, {});
        if (!answer)
            return std::nullopt;
        EXPECT_TRUE(answer->stored());
        return answer->outcome;
    }
    std::vector<std::pair<AgentRole, std::string>> history(const std::string& chat = "chat-1") {
        std::vector<std::pair<AgentRole, std::string>> turns;
        for (const auto& message : threads->history(chat, 100))
            turns.push_back(turn(message));
        return turns;
    }
    // The draft and the critique.
    void report(const std::string& text) {
        provider->answer(AgentMessage::assistant("draft"));
        provider->answer(AgentMessage::assistant(text));
    }
};

const auto kFailure = MessagingSendError::messagesAppNotRunning();

TEST(DeepResearchCoordinator, LeavesOrdinaryTextsAlone) {
    Fixture f;
    EXPECT_EQ(f.handle(text("deep researchers found a thing")), std::nullopt);
    EXPECT_TRUE(f.channel->sent().empty());
    EXPECT_TRUE(f.history().empty());
    EXPECT_TRUE(f.held.jobs.empty());
}

TEST(DeepResearchCoordinator, AsksForTheQuestionAndKeepsTheTurnsOnlyWhenSent) {
    Fixture f;
    EXPECT_EQ(f.handle(text("/research")), Outcome::replied);
    EXPECT_EQ(
        f.channel->sent(),
        (std::vector<Sent>{{"chat-1", std::string(DeepResearchCoordinator::askForQuestionText)}}));
    EXPECT_EQ(
        f.history(),
        (std::vector<std::pair<AgentRole, std::string>>{
            {AgentRole::user, "/research"},
            {AgentRole::assistant, std::string(DeepResearchCoordinator::askForQuestionText)}}));

    // The person never got the question: the chat's history must not claim otherwise.
    f.channel->fail(kFailure);
    EXPECT_EQ(f.handle(text("deep research:", "chat-2")), Outcome::replied);
    EXPECT_TRUE(f.history("chat-2").empty());
    EXPECT_TRUE(f.held.jobs.empty());
}

TEST(DeepResearchCoordinator, RunsOneJobPerChatAndDeliversTheReport) {
    Fixture f;
    EXPECT_EQ(f.handle(text("/research Tidal power")), Outcome::replied);
    EXPECT_TRUE(f.coordinator->isRunning("chat-1"));
    ASSERT_EQ(f.held.jobs.size(), 1u);

    // Busy: told so, nothing started, history untouched.
    EXPECT_EQ(f.handle(text("/research Wave power")), Outcome::replied);
    EXPECT_EQ(f.held.jobs.size(), 1u);
    EXPECT_EQ(f.channel->sent().back().body, std::string(DeepResearchCoordinator::busyText));
    EXPECT_EQ(f.history().size(), 2u);

    // Another chat has its own job.
    EXPECT_EQ(f.handle(text("deep research \xE2\x80\x94 Geothermal", "chat-2")), Outcome::replied);
    EXPECT_EQ(f.held.jobs.size(), 2u);

    const std::string longParagraph(1190, 'x');
    f.report("Soline: short answer\n\n" + longParagraph + "\n\nsources:\nhttps://example.org");
    f.report("geothermal answer");
    f.held.runAll();

    EXPECT_FALSE(f.coordinator->isRunning("chat-1"));
    EXPECT_FALSE(f.coordinator->isRunning("chat-2"));
    const auto ack = std::string(DeepResearchCoordinator::acknowledgementText);
    EXPECT_EQ(f.history(), (std::vector<std::pair<AgentRole, std::string>>{
                               {AgentRole::user, "/research Tidal power"},
                               {AgentRole::assistant, ack},
                               {AgentRole::assistant, "short answer"},
                               {AgentRole::assistant, longParagraph},
                               {AgentRole::assistant, "sources:\nhttps://example.org"}}));
    const auto sent = f.channel->sent();
    EXPECT_EQ(sent.back(), (Sent{"chat-2", "geothermal answer"}));
    // The run is the research agent's, told who it works for and what to find.
    const auto& request = f.provider->requests.front().messages;
    EXPECT_EQ(request[1].content, ChiefOfStaffPersona{"Soline"}.systemOverlay("Ada"));
    EXPECT_TRUE(request[2].content->starts_with("Deep-research request: Tidal power\n\n"));

    // Free again.
    EXPECT_EQ(f.handle(text("/research Wave power")), Outcome::replied);
    EXPECT_EQ(f.held.jobs.size(), 1u);
}

// The per-pass cap is read again when the critique pass is set up: a change made while the
// draft runs reaches that job's critique.
TEST(DeepResearchCoordinator, TheCritiquePassReadsTheCapAgain) {
    Fixture f;
    ASSERT_EQ(f.handle(text("/research Tidal power")), Outcome::replied);
    f.provider->then([&](const ProviderRequest&) {
        f.coordinator->setMaxIterationsPerPass(8);
        return CompletionResult{AgentMessage::assistant("draft"), std::nullopt};
    });
    // A critique that never stops searching: its 4 rounds, then it is told to answer.
    f.provider->otherwise(callsMessage({call("s", "web_search")}, "still looking"));
    f.held.runAll();
    EXPECT_EQ(f.provider->requests.size(), 1u + 4u + 1u);
    EXPECT_EQ(f.channel->sent().back(), (Sent{"chat-1", "still looking"}));
}

TEST(DeepResearchCoordinator, AFailedAcknowledgementFreesTheChat) {
    Fixture f;
    f.channel->fail(kFailure);
    EXPECT_EQ(f.handle(text("/research Tidal power")), Outcome::replyFailed);
    EXPECT_FALSE(f.coordinator->isRunning("chat-1"));
    EXPECT_TRUE(f.held.jobs.empty());
    EXPECT_TRUE(f.history().empty());

    f.channel->succeed(MessagingReceipt{std::nullopt, "imessage", Timestamp{}});
    EXPECT_EQ(f.handle(text("/research Tidal power")), Outcome::replied);
    EXPECT_EQ(f.held.jobs.size(), 1u);
}

TEST(DeepResearchCoordinator, DeliveryStopsAtAFailedPieceAndExplainsAnEmptyRun) {
    {
        Fixture f;
        ASSERT_EQ(f.handle(text("/research Tidal power")), Outcome::replied);
        const std::string a(1000, 'a'), b(1199, 'b');
        f.report(a + "\n\n" + b + "\n\nc");
        f.channel->succeed(MessagingReceipt{std::nullopt, "imessage", Timestamp{}});
        f.channel->fail(kFailure);
        f.held.runAll();
        // The first piece went out; the second failed; the third was never tried.
        ASSERT_EQ(f.channel->sent().size(), 3u);
        EXPECT_EQ(f.channel->sent()[2].body, b);
        EXPECT_EQ(turn(f.threads->history("chat-1", 1).front()),
                  std::make_pair(AgentRole::assistant, a));
        EXPECT_FALSE(f.coordinator->isRunning("chat-1"));
    }
    {
        Fixture f;
        ASSERT_EQ(f.handle(text("/research Tidal power")), Outcome::replied);
        f.provider->answer(AgentMessage::assistant("  \n "));
        f.held.runAll();
        EXPECT_EQ(f.channel->sent().back().body,
                  std::string(DeepResearchCoordinator::emptyReportText));
        EXPECT_EQ(f.provider->requests.size(), 1u);
    }
}

TEST(DeepResearchCoordinator, AJobWhoseCoordinatorIsGoneDoesNothing) {
    Fixture f;
    ASSERT_EQ(f.handle(text("/research Tidal power")), Outcome::replied);
    const auto sentBefore = f.channel->sent().size();
    f.coordinator.reset();
    f.held.runAll();
    EXPECT_EQ(f.channel->sent().size(), sentBefore);
    EXPECT_TRUE(f.provider->requests.empty());
}

TEST(DeepResearchCoordinator, RunsJobsOnWorkersOfTheirOwn) {
    auto provider = std::make_shared<ScriptedProvider>();
    auto channel = std::make_shared<RecordingMessagingChannel>();
    auto threads = std::make_shared<InMemoryInboundThreadStore>();
    const int ownNiceness = currentThreadNiceness();
    std::promise<void> delivered;
    // Read from inside the job, while its draft pass asks the model.
    std::optional<int> jobNiceness;
    provider->then([&](const ProviderRequest&) {
        jobNiceness = currentThreadNiceness();
        return CompletionResult{AgentMessage::assistant("draft"), std::nullopt};
    });
    provider->answer(AgentMessage::assistant("report"));
    channel->succeed(MessagingReceipt{std::nullopt, "imessage", Timestamp{}});
    channel->answer([&](const Sent& sent) {
        if (sent.body == "report")
            delivered.set_value();
        return MessagingReceipt{std::nullopt, "imessage", Timestamp{}};
    });
    auto coordinator = DeepResearchCoordinator::create(
        {provider, channel, threads, nullptr, std::nullopt, {}, {}});
    ASSERT_EQ(coordinator->handleIfTriggered(text("/research Tidal power"), kAda, {})->outcome,
              Outcome::replied);
    delivered.get_future().wait();
    coordinator.reset();
    joinAbandonedWorkers();
    EXPECT_EQ(threads->history("chat-1", 100).back().content, "report");
    // The job ran at utility priority (or nicer, when the tests already run nicer); the thread
    // that started it is untouched.
    EXPECT_EQ(jobNiceness, std::max(kUtilityNiceness, ownNiceness));
    EXPECT_EQ(currentThreadNiceness(), ownNiceness);
}

TEST(DeepResearchCoordinator, AnswersResearchTriggersOnTheTextingRoad) {
    RouterFixture road;
    road.link("5551234567", "Ada");
    auto provider = std::make_shared<ScriptedProvider>();
    HeldJobs held;
    road.router.deepResearch = DeepResearchCoordinator::create(
        {provider,
         road.channel,
         road.threads,
         nullptr,
         std::nullopt,
         {},
         [&](std::function<void(std::stop_token)> job) { held.jobs.push_back(job); }});

    EXPECT_EQ(road.router.handle(road.text("+1 (555) 123-4567", "/research Tidal power")),
              Outcome::replied);
    EXPECT_EQ(road.channel->bodies(),
              std::vector<std::string>{std::string(DeepResearchCoordinator::acknowledgementText)});
    EXPECT_TRUE(road.runner->texts.empty());
    EXPECT_EQ(held.jobs.size(), 1u);

    // The agent still answers ordinary texts.
    EXPECT_EQ(road.router.handle(road.text("+1 (555) 123-4567", "thanks")), Outcome::replied);
    EXPECT_EQ(road.runner->texts, std::vector<std::string>{"thanks"});

    road.channel->failing = true;
    EXPECT_EQ(road.router.handle(road.text("+1 (555) 123-4567", "/research Wave power", "chat-2")),
              Outcome::replyFailed);
    EXPECT_EQ(road.outcomes(), (std::vector<std::string>{"replied", "replied", "reply-failed"}));
}

}  // namespace
}  // namespace velnor
