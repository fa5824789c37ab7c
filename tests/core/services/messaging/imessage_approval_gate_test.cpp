/*
 * Checks how the gate words a question about an agent's tool call, and how it gets the answer. The
 * summary cases call a static function on its own. The fixture cases run confirm() against a real
 * registry and a recording channel, so a reply goes in through the registry while the question is
 * read back from the channel.
 */
#include <gtest/gtest.h>

#include <future>

#include "core/services/messaging/imessage_approval_gate.h"
#include "tests/core/services/messaging/inbound_router_test_support.h"

namespace velnor {
namespace {

using testing_support::RecordingChannel;

TEST(IMessageApprovalGate, SummarisesWhatTheAgentIsAboutToDo) {
    const struct {
        std::string name, arguments, summary;
    } cases[] = {
        {"send_message", R"({"body":"hi"})", "I'm about to text someone: \"hi\""},
        {"send_message", R"({"to":"Bo","body":")" + std::string(200, 'x') + R"("})",
         "I'm about to text Bo: \"" + std::string(140, 'x') + "\""},
        {"email.send", R"({"to":"a@b.c"})",
         "I'm about to email a@b.c with the subject \"(no subject)\""},
        {"calendar.create_event", R"({"summary":"Sync","start":"9am"})",
         "I'm about to put \"Sync\" on the calendar for 9am"},
        {"create_schedule", "not json", "I'm about to put \"an event\" on the calendar"},
        {"drive.delete", R"({"e":1,"d":true,"c":"x","b":null,"a":[1]})",
         "I'm about to run drive.delete with a: [1], b: null, c: x, d: true"},
        {"noop", "{}", "I'm about to run noop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IMessageApprovalGate::summarize({"1", c.name, c.arguments}), c.summary) << c.name;
}

struct GateFixture : ::testing::Test {
    ManualClock clock;
    std::shared_ptr<ApprovalRegistry> registry = std::make_shared<ApprovalRegistry>(
        ApprovalRegistry::Dependencies{clock, clock, [] { return std::string("ABCD23"); }});
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    int fallbacks = 0;
    // Members initialise in declaration order, so registry and channel must stay above the gate
    // that copies them.
    IMessageApprovalGate gate{registry, channel, "Mira",
                              [this](const AgentToolCall&, std::stop_token) {
                                  ++fallbacks;
                                  return true;
                              }};
    const AgentToolCall call{"1", "send_message", R"({"to":"Bo","body":"hi"})"};
    const InboundTurn turn{"chat-1", "+15551234567"};
};

TEST_F(GateFixture, TextsTheQuestionToTheTurnsChatAndWaitsForItsSender) {
    // The reply differs in form from what was issued: lower-case code, and a number without the +1
    // of the turn's sender. Both must still match.
    channel->onSend = [this](const std::string&, const std::string&) {
        // The sender answers at once, before the gate has begun to wait: the answer is kept.
        registry->resolve("abcd23", "5551234567", true);
    };
    EXPECT_TRUE(gate.confirm(call, turn, {}));
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(channel->sent[0].first, "chat-1");
    EXPECT_EQ(
        channel->sent[0].second,
        "before I do this \xE2\x80\x94 I'm about to text Bo: \"hi\".\n\nreply APPROVE ABCD23 to "
        "go ahead, or REJECT ABCD23 to skip. the code expires in 10 minutes.");
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(GateFixture, AQuestionThatCannotBeTextedWithdrawsTheApproval) {
    channel->failing = true;
    EXPECT_FALSE(gate.confirm(call, turn, {}));
    EXPECT_FALSE(registry->hasPending(turn.senderAddress));
    // Outside a turn the desktop decides.
    EXPECT_TRUE(gate.confirm(call, std::nullopt, {}));
    // One, not two: the failed send was refused without asking the fallback.
    EXPECT_EQ(fallbacks, 1);
}

}  // namespace
}  // namespace velnor
