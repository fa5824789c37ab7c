/*
 * Walks one run from waiting through tool use and streaming to its end, by setting fields directly
 * and reading the phase and duration derived from them.
 */
#include <gtest/gtest.h>

#include "core/models/agent_run_activity.h"

namespace velnor {
namespace {

TEST(AgentRunActivity, PhasesFollowToolThenCharactersAndTheDurationIsMeasured) {
    const auto start = timestampFromMillis(1'780'000'000'000);
    AgentRunActivity run(Uuid::random(), Uuid::random(), "Soline", Uuid::random(), Uuid::random(),
                         start);
    EXPECT_EQ(run.phase(), AgentRunActivity::Phase(AgentRunActivity::Waiting{}));
    EXPECT_FALSE(run.isFinished());
    EXPECT_EQ(run.measuredDuration(), std::nullopt);

    // Both fields are set, and the tool name wins. Clearing it brings back the streaming phase
    // with the same 120 characters.
    run.charactersReceived = 120;
    run.toolName = "search";
    EXPECT_EQ(run.phase(), AgentRunActivity::Phase(AgentRunActivity::UsingTool{"search"}));
    run.toolName.reset();
    EXPECT_EQ(run.phase(), AgentRunActivity::Phase(AgentRunActivity::Streaming{120}));

    run.outcome = AgentRunActivity::Outcome::completed;
    run.endedAt = start + std::chrono::seconds(51);
    EXPECT_TRUE(run.isFinished());
    EXPECT_EQ(run.measuredDuration(), 51.0);

    using O = AgentRunActivity::Outcome;
    // Running out of budget, being cancelled and being interrupted all end a run without counting
    // as failures.
    for (auto outcome : {O::completed, O::budgetExhausted, O::cancelled, O::interrupted})
        EXPECT_FALSE(AgentRunActivity::isFailure(outcome));
    EXPECT_TRUE(AgentRunActivity::isFailure(O::failed));
}

}  // namespace
}  // namespace velnor
