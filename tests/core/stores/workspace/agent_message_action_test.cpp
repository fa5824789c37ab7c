/*
 * Drives the button that opens a conversation with an agent, from press to selected channel,
 * against a scripted directory and server. A press looks up the agent's installation, sends one
 * request and leaves the action pending until the executor runs the posted answer. The fixture's
 * flags are read through callbacks at the moment of use, so a test can change tenant, seam or
 * channel between press and answer. Answers are delivered when a test runs the executor, which
 * makes the pending state observable.
 */
#include "core/stores/workspace/agent_message_action.h"

#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_main_executor.h"

namespace velnor {
namespace {

using Outcome = AgentConversationOutcome;
using Server = AgentConversationServerResult;

struct ScriptedDirectory final : AgentInstallationDirectory {
    // When set, the agent does not resolve and this reason closes the button; when empty, it
    // resolves to the installation below.
    std::optional<AvailabilityReason> closed;
    TenantID<AgentInstallationScope> installation{Uuid::random()};
    AgentConversationSubject subject(const Uuid&) const override {
        return closed ? AgentConversationSubject::unresolved(*closed)
                      : AgentConversationSubject::resolved(installation);
    }
};

// Answers each request on the executor with the next scripted result.
struct ScriptedOpener final : AgentConversationOpening {
    explicit ScriptedOpener(ManualMainExecutor& e) : executor(e) {}
    // Kept by reference, so the executor must outlive the opener.
    ManualMainExecutor& executor;
    std::vector<Server> answers;
    // Counts the requests and also picks the answer: request n takes answers[n]. A request beyond
    // the script throws from at(), so an unexpected second one cannot pass unnoticed.
    int requests = 0;
    void openOrCreateAgentConversation(const TenantID<AgentInstallationScope>&,
                                       const SecondaryNavigationTenant&,
                                       const AgentConversationIdempotencyKey&,
                                       Completion done) override {
        auto answer = answers.at(static_cast<std::size_t>(requests++));
        // The answer is posted and not given inside the call, so the action is still pending when
        // activate() returns.
        executor.post([done = std::move(done), answer] { done(answer); });
    }
};

struct AgentMessageActionTest : ::testing::Test {
    // Declared before the opener, which holds a reference to it; members are destroyed in reverse
    // order, so the fixture drops its opener first.
    ManualMainExecutor executor;
    std::shared_ptr<ScriptedDirectory> directory = std::make_shared<ScriptedDirectory>();
    std::shared_ptr<ScriptedOpener> opener = std::make_shared<ScriptedOpener>(executor);
    bool tenantValid = true;
    bool hasSeam = true;
    std::optional<Uuid> selected;
    bool selectable = true;
    int opened = 0;
    int changes = 0;
    const TenantID<ChannelScope> channel{Uuid::random()};

    std::shared_ptr<AgentMessageAction> make() {
        AgentMessageAction::Dependencies deps;
        // Evaluated on each call, so a test that flips hasSeam later changes what an existing
        // action sees.
        deps.seam = [this]() -> std::optional<AgentConversationSeam> {
            if (!hasSeam)
                return std::nullopt;
            return AgentConversationSeam{
                directory,
                opener,
                {TenantID<WorkspaceScope>(Uuid::random()), 1},
                AgentExecutionValidityGate([this] { return tenantValid; })};
        };
        // Reports whether the channel ended up selected. With selectable false and nothing
        // selected before, the selection stays empty and the result is false.
        deps.openChannel = [this](const TenantID<ChannelScope>& c) {
            if (selectable)
                selected = c.rawValue;
            return selected == c.rawValue;
        };
        deps.onOpened = [this] { ++opened; };
        deps.onChange = [this] { ++changes; };
        return AgentMessageAction::create(Uuid::random(), std::move(deps));
    }
};

TEST_F(AgentMessageActionTest, WithoutASeamTheButtonIsClosedAndDoesNothing) {
    hasSeam = false;
    auto action = make();
    EXPECT_EQ(action->gate(), FeatureAvailability::unavailable(AvailabilityReason::notLaunched));
    EXPECT_EQ(action->helpText("Message Rook"),
              "Message Rook: Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");
    action->activate();
    EXPECT_EQ(action->outcome(), std::nullopt);
    // No request may leave while the button is closed, even though activate() was called.
    EXPECT_EQ(opener->requests, 0);

    // The seam attaching later reaches the same action.
    hasSeam = true;
    EXPECT_TRUE(action->isEnabled());
}

TEST_F(AgentMessageActionTest, OpensSelectsAndGivesWayOnceForADoublePress) {
    // One answer is scripted, so a second request from the double press would throw in the opener
    // as well as fail the count below.
    opener->answers = {Server::conversation(channel)};
    auto action = make();
    action->activate();
    action->activate();  // the second press while pending is ignored
    EXPECT_TRUE(action->isPending());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->announcement(), "Opening the conversation.");
    executor.runUntilIdle();
    EXPECT_EQ(opener->requests, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(selected, channel.rawValue);
    // After success there is nothing left to announce, since the view gives way to the opened
    // channel.
    EXPECT_EQ(action->announcement(), "");
}

TEST_F(AgentMessageActionTest, EachAnswerLeavesItsOutcome) {
    struct Case {
        const char* name;
        Server answer;
        bool selectable;
        const char* announcement;
        FeatureAvailability gate;
    };
    const DenialReason denial{DenialReason::Code::insufficientRole, {}};
    const std::vector<Case> cases{
        {"offline stays enabled", Server::of(Server::Kind::offline), true,
         "Cannot reach Velnor. No conversation was opened.", FeatureAvailability::available()},
        {"opened but not selected", Server::conversation(channel), false,
         "The conversation did not open.", FeatureAvailability::available()},
        {"server without a channel", Server::conversation(std::nullopt), true,
         "The conversation did not open.", FeatureAvailability::available()},
        {"forbidden closes for good", Server::forbidden(denial), true,
         "You don't have permission for this. Ask a workspace owner or admin.",
         FeatureAvailability::denied(denial)},
        {"unavailable closes for good", Server::unavailable(AvailabilityReason::workspacePolicy),
         true, "Blocked by workspace policy. A workspace owner controls this setting.",
         FeatureAvailability::unavailable(AvailabilityReason::workspacePolicy)},
    };
    // The fixture is shared by all cases, so the script, its index, the selection and the counter
    // are reset before each new action.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opener->answers = {c.answer};
        opener->requests = 0;
        selectable = c.selectable;
        selected.reset();
        opened = 0;
        auto action = make();
        action->activate();
        executor.runUntilIdle();
        EXPECT_EQ(action->announcement(), c.announcement);
        // An offline answer or a channel that did not open leaves the gate available for another
        // try, while a forbidden or unavailable answer moves its reason into the gate.
        EXPECT_EQ(action->gate(), c.gate);
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(action->isPending());
    }
}

TEST_F(AgentMessageActionTest, AnAnswerAfterATenantSwitchClearsThePendingState) {
    opener->answers = {Server::conversation(channel)};
    auto action = make();
    action->activate();
    // The tenant becomes invalid while the answer is still queued. The validity check must
    // therefore happen when the answer arrives, not only at the press.
    tenantValid = false;
    executor.runUntilIdle();
    EXPECT_EQ(action->outcome(), std::nullopt);
    EXPECT_EQ(action->announcement(), "");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(selected, std::nullopt);
}

TEST_F(AgentMessageActionTest, AnAnswerAfterThePageIsGoneIsDropped) {
    opener->answers = {Server::conversation(channel)};
    auto action = make();
    action->activate();
    // The press itself may already have reported a change, so only changes after this point count.
    const int changesBefore = changes;
    // Drops the reference held by the test. If the queued completion kept the action alive, the
    // answer would still select the channel.
    action.reset();
    executor.runUntilIdle();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(selected, std::nullopt);
}

TEST_F(AgentMessageActionTest, AnUnresolvedAgentIsClosedWithItsReason) {
    directory->closed = AvailabilityReason::disabledByOperator;
    auto action = make();
    EXPECT_EQ(action->gate(),
              FeatureAvailability::unavailable(AvailabilityReason::disabledByOperator));
    // The press is refused before any request is made, so an empty script is enough here.
    action->activate();
    EXPECT_EQ(opener->requests, 0);
}

}  // namespace
}  // namespace velnor
