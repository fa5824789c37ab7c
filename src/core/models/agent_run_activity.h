#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

// What one agent run in a channel is doing, and afterwards how it ended: the record behind the
// "working" displays of a conversation, its members and the agent's passport.
struct AgentRunActivity {
    enum class Outcome { completed, budgetExhausted, cancelled, failed, interrupted };

    struct Waiting {
        bool operator==(const Waiting&) const = default;
    };
    struct Streaming {
        std::int64_t characters = 0;
        bool operator==(const Streaming&) const = default;
    };
    struct UsingTool {
        std::string name;
        bool operator==(const UsingTool&) const = default;
    };
    using Phase = std::variant<Waiting, Streaming, UsingTool>;

    Uuid id;
    Uuid agentID;
    std::string agentName;  // at the start of the run
    Uuid channelID;
    Uuid messageID;  // the reply message
    Timestamp startedAt{};
    std::int64_t charactersReceived = 0;
    std::optional<std::string> toolName;
    std::optional<Outcome> outcome;
    std::optional<Timestamp> endedAt;

    AgentRunActivity() = default;
    AgentRunActivity(Uuid id, Uuid agentID, std::string agentName, Uuid channelID, Uuid messageID,
                     Timestamp startedAt);

    // A tool in use hides the character count until it is cleared.
    Phase phase() const;
    bool isFinished() const { return outcome.has_value(); }
    // Seconds from start to end (negative if the clock went back); none while running.
    std::optional<double> measuredDuration() const;

    static bool isFailure(Outcome outcome) { return outcome == Outcome::failed; }

    bool operator==(const AgentRunActivity&) const = default;
};

}  // namespace velnor
