/*
 * Follows an inbound chat turn from its stored history through the orchestrator to a named reply,
 * then checks the invitation tracker and the fixed texts sent to senders. The scripted provider
 * hands back prepared answers and keeps the requests it received, while the callbacks note which
 * turn they were called for. The first test can thus check both what the model was asked and
 * whether each confirmation and connector belongs to the right chat.
 */
#include <gtest/gtest.h>

#include "core/services/messaging/inbound_thread_store.h"
#include "core/services/messaging/inbound_turn_runner.h"
#include "core/services/messaging/stranger_invite_tracker.h"
#include "tests/core/services/runtime/runtime_test_support.h"

namespace velnor {
namespace {

using testing_support::call;
using testing_support::ScriptedProvider;

// Keeps recipient and body in call order and returns a success sentence without delivering
// anything. The test compares its pointer to see that the orchestrator got this very object.
struct RecordingMessenger final : OutboundMessenger {
    std::vector<std::pair<std::string, std::string>> sent;
    std::string send(const std::string& to, const std::string& body, std::stop_token) override {
        sent.emplace_back(to, body);
        return "Message sent via iMessage.";
    }
};

TEST(OrchestratorInboundRunner, AnswersFromTheChatHistoryWithTheTurnBoundToConfirmations) {
    auto provider = std::make_shared<ScriptedProvider>();
    provider->answer(AgentMessage::assistant("done — texted them"));
    auto messenger = std::make_shared<RecordingMessenger>();
    std::vector<InboundTurn> confirmedFor;
    std::vector<InboundTurn> connectorsFor;
    // The callbacks hold references to the two vectors above, which must therefore be declared
    // before the runner and outlive it.
    OrchestratorInboundRunner runner({
        .provider = provider,
        .confirm =
            [&](const AgentToolCall& c, const InboundTurn& turn, std::stop_token) {
                EXPECT_EQ(c.name, "send_message");
                confirmedFor.push_back(turn);
                return true;
            },
        .connector =
            [&](const InboundTurn& turn) {
                connectorsFor.push_back(turn);
                return std::shared_ptr<ConnectorExecuting>();
            },
        .messenger = messenger,
        .iterationBudget = [] { return std::int64_t{16}; },
        .tokenBudget = [] { return std::int64_t{300000}; },
    });
    auto threads = std::make_shared<InMemoryInboundThreadStore>();
    threads->append("chat-1", AgentMessage::user("earlier"));
    threads->append("chat-1", AgentMessage::assistant("earlier answer"));
    const InboundTurn turn{"chat-1", "+15551234567"};

    // The context ties the store to "chat-1", and the scripted answer has no tool call, so this
    // run needs no confirmation.
    const auto reply = runner.reply(
        "text them hey", std::make_shared<InboundThreadContext>(threads, "chat-1"), turn, {});

    // The reply carries the display name that agentName gives for AgentKind::velnor.
    EXPECT_EQ(reply, (InboundAgentReply{"done — texted them", "Soline"}));
    // Exactly one entry: the connector is asked for once in the whole reply, with the turn being
    // answered.
    EXPECT_EQ(connectorsFor, std::vector{turn});

    // Every orchestrator is new, and its confirmation asks for its own turn.
    const InboundTurn other{"chat-2", "someone@example.com"};
    // Built directly, without running it, so that its wiring can be inspected field by field.
    const auto orchestrator =
        runner.makeOrchestrator(std::make_shared<InboundThreadContext>(threads, "chat-2"), other);
    EXPECT_TRUE(orchestrator.confirm(call("c1", "send_message", "{}"), {}));
    // A list holding only the second turn shows two things: the new orchestrator did not reuse the
    // first turn, and the reply above asked for no confirmation.
    EXPECT_EQ(confirmedFor, std::vector{other});
    EXPECT_EQ(orchestrator.messenger, messenger);
    // Every turn uses the provider it was given, also without a connector.
    EXPECT_EQ(orchestrator.provider, provider);
    EXPECT_EQ(orchestrator.historyLimit, 12);
    EXPECT_EQ(orchestrator.maxTotalIterations, 16);
    // The history comes before the new text.
    const auto& messages = provider->requests.front().messages;
    // Other messages may come before the history, so the checks count from the back. The assertion
    // stops the test before size() - 3 could wrap around.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[messages.size() - 3].content, "earlier");
    EXPECT_EQ(messages[messages.size() - 2].content, "earlier answer");
    EXPECT_EQ(messages.back().content, "text them hey");
}

TEST(OrchestratorInboundRunner, ProviderFailuresPassThrough) {
    auto provider = std::make_shared<ScriptedProvider>();
    // The scripted step throws where it would otherwise return a completion, as a provider that is
    // down might.
    provider->then([](const auto&) -> CompletionResult { throw std::runtime_error("down"); });
    // Every other dependency keeps its default, so a runner with nothing but a provider must get
    // as far as the provider call.
    OrchestratorInboundRunner runner({.provider = provider});
    EXPECT_THROW(runner.reply("hi",
                              std::make_shared<InboundThreadContext>(
                                  std::make_shared<InMemoryInboundThreadStore>(), "c"),
                              {"c", "x"}, {}),
                 std::runtime_error);
}

TEST(OrchestratorInboundRunner, NamesRepliesByTheKindThatAnswered) {
    // The names are chosen by kind and need not resemble the enumerator: velnor answers as
    // "Soline".
    EXPECT_EQ(OrchestratorInboundRunner::agentName(AgentKind::risk), "Risk Agent");
    EXPECT_EQ(OrchestratorInboundRunner::agentName(AgentKind::velnor), "Soline");
    EXPECT_EQ(OrchestratorInboundRunner::agentName(AgentKind::qa), "QA Agent");
}

TEST(StrangerInvites, OneInvitationPerNormalisedAddressWhenSwitchedOn) {
    // The switch ignores case and trims spaces and tabs, but not line breaks, so "1\n" leaves it
    // off. Other words and a missing variable leave it off too.
    EXPECT_TRUE(InMemoryStrangerInviteTracker::resolve({{"VELNOR_STRANGER_INVITE", " TRUE\t"}}));
    EXPECT_TRUE(InMemoryStrangerInviteTracker::resolve({{"VELNOR_STRANGER_INVITE", "1"}}));
    EXPECT_FALSE(InMemoryStrangerInviteTracker::resolve({{"VELNOR_STRANGER_INVITE", "1\n"}}));
    EXPECT_FALSE(InMemoryStrangerInviteTracker::resolve({{"VELNOR_STRANGER_INVITE", "yes"}}));
    EXPECT_FALSE(InMemoryStrangerInviteTracker::resolve({}));

    InMemoryStrangerInviteTracker tracker;
    // Claiming both asks and records: the first call for an address returns true and uses up its
    // invitation.
    EXPECT_TRUE(tracker.claimInvite("+1 (555) 123-4567"));
    // Punctuation and the leading +1 are dropped, so both spellings become 5551234567 and the
    // second claim is refused.
    EXPECT_FALSE(tracker.claimInvite("5551234567"));
    EXPECT_TRUE(tracker.claimInvite("someone@example.com"));
}

TEST(InboundTexts, GreetingAndInvitationCarryTheAgentName) {
    // An empty name is inserted as it stands, with no fallback name.
    EXPECT_EQ(
        StrangerInviteMessage::text(""),
        "hey \xE2\x80\x94 i'm , a chief of staff running on Velnor. i work with people who've "
        "been given an access code.\n\ntext me yours and i'll be set up for you in seconds.");
    // Only the opening is pinned, so the rest of the greeting can change without touching this
    // test.
    EXPECT_TRUE(
        AgentFirstRunGreeting::text("Soline").starts_with("Hi \xE2\x80\x94 I'm Soline, the "
                                                          "agent on this Velnor workspace."));
}

}  // namespace
}  // namespace velnor
