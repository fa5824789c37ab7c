/*
 * Covers the path of an approval: reading a person's answer, hashing the planned call, drawing a
 * code, and matching the answer to a run that waits for it. The registry tests share a fixture
 * with a manual clock and scripted codes, so expiry and code clashes happen on demand. A wait ends
 * by an answer, expiry, a stop request or withdrawal, and just an approving answer makes it return
 * true.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/approval_command.h"
#include "core/services/messaging/approval_registry.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

TEST(ApprovalCommand, ParsesAnswersWithAndWithoutCodes) {
    // An answer word without a usable code is ambiguous, while a text that starts with no answer
    // word is not a command at all. A code needs six characters with digits among them: "please"
    // has six letters, so without that rule "yes please" would approve a code PLEASE.
    const struct {
        std::string text;
        std::optional<ApprovalCommand> expected;
    } cases[] = {
        {"APPROVE ABCD23", ApprovalCommand::approve("ABCD23")},
        {"approve abcd23.", ApprovalCommand::approve("ABCD23")},
        {"  Yes: abcd23! thanks", ApprovalCommand::approve("ABCD23")},
        {"reject\nXY23ZW", ApprovalCommand::reject("XY23ZW")},
        {"no", ApprovalCommand::ambiguous()},
        {"yes please", ApprovalCommand::ambiguous()},
        {"ok ABC23", ApprovalCommand::ambiguous()},
        {"ok ABCDEF", ApprovalCommand::ambiguous()},
        {"ok AB-D23", ApprovalCommand::ambiguous()},
        {"hello ABCD23", std::nullopt},
        {"", std::nullopt},
        {" \n ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApprovalCommand::parse(c.text), c.expected) << c.text;
}

TEST(ApprovalPlanHash, IgnoresKeyOrderAndWhiteSpace) {
    const auto a = ApprovalPlanHash::compute("send_message", R"({"to":"x","body":"hi"})");
    const auto b =
        ApprovalPlanHash::compute("send_message", " {\n \"body\": \"hi\", \"to\": \"x\" }");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 64u);
    // The tool name is part of the hash, so approving one tool's arguments does not cover another
    // tool given the same ones.
    EXPECT_NE(a, ApprovalPlanHash::compute("email.send", R"({"to":"x","body":"hi"})"));
    // Text that does not parse as JSON is kept and merely trimmed.
    EXPECT_EQ(ApprovalPlanHash::canonicalize("  not json "), "not json");
}

TEST(ApprovalRegistry, RandomCodesAreFourLettersAndTwoDigitsWithoutLookAlikes) {
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        const auto code = ApprovalRegistry::randomCode();
        ASSERT_EQ(code.size(), 6u);
        int letters = 0, digits = 0;
        for (char c : code) {
            EXPECT_EQ(std::string_view("IO01").find(c), std::string_view::npos) << code;
            // Each comparison adds 0 or 1, and the digit range starts at 2 because 0 and 1 are
            // excluded.
            letters += c >= 'A' && c <= 'Z';
            digits += c >= '2' && c <= '9';
        }
        EXPECT_EQ(letters, 4) << code;
        EXPECT_EQ(digits, 2) << code;
        seen.insert(code);
    }
    // Four of 24 letters and two of 8 digits give over 21 million codes, so 500 even draws should
    // hardly repeat; up to nine repeats still pass.
    EXPECT_GT(seen.size(), 490u);
}

// The registry's code source reads `codes` through `this`, so `codes` and `clock` are declared
// before it. The repeated ABCD23 sets up a clash, and a test may draw three codes at most, since
// front() on an empty vector is undefined.
struct RegistryFixture : ::testing::Test {
    ManualClock clock;
    std::vector<std::string> codes{"ABCD23", "ABCD23", "WXYZ45"};
    ApprovalRegistry registry{{clock, clock, [this] {
                                   auto code = codes.front();
                                   codes.erase(codes.begin());
                                   return code;
                               }}};

    PendingApproval ask(std::string sender = "5551234567") {
        return registry.registerApproval("hash", "chat-1", std::move(sender), "send_message");
    }
    // Runs the wait on its own thread and returns once that thread sleeps on the clock, so a later
    // advance, answer or stop meets a wait already under way. The async policy matters: a deferred
    // call would not start before get(), and no sleeper would appear.
    std::future<bool> waitFor(const PendingApproval& approval, std::stop_token stop = {}) {
        auto result = std::async(std::launch::async,
                                 [this, approval, stop] { return registry.wait(approval, stop); });
        EXPECT_TRUE(clock.waitForSleepers(1));
        return result;
    }
};

TEST_F(RegistryFixture, TheRightSenderEndsAWaitWithTheirAnswer) {
    const auto first = ask("5551234567");
    const auto second = ask("+1 (555) 999-0000");
    EXPECT_EQ(second.code, "WXYZ45");  // a taken code is drawn again
    auto approved = waitFor(first);
    // Another sender cannot answer it, and the approval stays pending for its own sender.
    EXPECT_FALSE(registry.resolve("abcd23", "5559990000", true));
    EXPECT_TRUE(registry.hasPending("+1 555 123 4567"));
    const auto resolved = registry.resolve("abcd23", "+1 (555) 123-4567", true);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->toolName, "send_message");
    EXPECT_TRUE(approved.get());
    EXPECT_FALSE(
        registry.resolve("ABCD23", "5551234567", true));  // used codes are never live again

    auto rejected = waitFor(second);
    // A refusal also returns the approval it settled; the "no" shows in the result of the wait.
    EXPECT_TRUE(registry.resolve("WXYZ45", "5559990000", false));
    EXPECT_FALSE(rejected.get());
    EXPECT_FALSE(registry.hasPending("5551234567"));
}

TEST_F(RegistryFixture, AnAnswerBeforeTheWaitIsKeptForIt) {
    const auto approval = ask();
    ASSERT_TRUE(registry.resolve("ABCD23", "5551234567", true));
    // Called on the test's own thread, where nobody could answer any more: if the early answer
    // were lost, this would not return.
    EXPECT_TRUE(registry.wait(approval, {}));
}

TEST_F(RegistryFixture, ExpiryEndsTheWaitWithARefusal) {
    const auto approval = ask();
    auto result = waitFor(approval);
    // Reaching the 600 second limit exactly is enough to expire.
    clock.advance(600s);
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(registry.resolve("ABCD23", "5551234567", true));

    const auto late = ask();
    clock.advance(601s);
    // This approval expired before its wait began, so the call has to return without sleeping;
    // nothing would move the clock for it.
    EXPECT_FALSE(registry.wait(late, {}));
}

TEST_F(RegistryFixture, AStoppedRunStopsWaitingAndTheCodeDies) {
    const auto approval = ask();
    std::stop_source stop;
    auto result = waitFor(approval, stop.get_token());
    // The clock stands still here, so it is the stop request and not expiry that ends the wait.
    stop.request_stop();
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(registry.resolve("ABCD23", "5551234567", true));
}

TEST_F(RegistryFixture, WithdrawnApprovalsRefuse) {
    const auto approval = ask();
    registry.withdraw(approval.code);
    EXPECT_FALSE(registry.wait(approval, {}));
    EXPECT_FALSE(registry.hasPending("5551234567"));
}

}  // namespace
}  // namespace velnor
