#pragma once

// The progress events of an agent run, their receiver, and the short summaries shown for a tool
// call (arguments with secret-looking values masked, and the result).

#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velnor {

struct AgentActivityEvent {
    struct RefusalReason {
        struct CapabilityNotGranted {
            std::string capability;
            bool operator==(const CapabilityNotGranted&) const = default;
        };
        struct NotPermittedForAgent {
            bool operator==(const NotPermittedForAgent&) const = default;
        };
        struct UserDeclined {
            bool operator==(const UserDeclined&) const = default;
        };
        std::variant<CapabilityNotGranted, NotPermittedForAgent, UserDeclined> value;
        bool operator==(const RefusalReason&) const = default;
    };

    struct RunOutcome {
        struct Failed {
            std::string description;
            bool operator==(const Failed&) const = default;
        };
        struct Completed {
            bool operator==(const Completed&) const = default;
        };
        struct Cancelled {
            bool operator==(const Cancelled&) const = default;
        };
        struct BudgetExhausted {
            bool operator==(const BudgetExhausted&) const = default;
        };
        std::variant<Failed, Completed, Cancelled, BudgetExhausted> value;
        bool operator==(const RunOutcome&) const = default;
    };

    struct Routed {
        std::string to;
        bool operator==(const Routed&) const = default;
    };
    struct DelegationStarted {
        std::string specialist;
        int depth = 0;
        bool operator==(const DelegationStarted&) const = default;
    };
    struct DelegationFinished {
        std::string specialist;
        int depth = 0;
        bool operator==(const DelegationFinished&) const = default;
    };
    struct ToolStarted {
        std::string id;
        std::string name;
        std::string arguments;
        bool operator==(const ToolStarted&) const = default;
    };
    struct ToolFinished {
        std::string id;
        std::string name;
        std::string summary;
        bool ok = false;
        bool operator==(const ToolFinished&) const = default;
    };
    struct ToolRefused {
        std::string id;
        std::string name;
        RefusalReason reason;
        bool operator==(const ToolRefused&) const = default;
    };
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    struct Finished {
        RunOutcome outcome;
        bool operator==(const Finished&) const = default;
    };

    std::variant<Routed, DelegationStarted, DelegationFinished, ToolStarted, ToolFinished,
                 ToolRefused, Text, Finished>
        value;

    template <typename T>
    AgentActivityEvent(T event) : value(std::move(event)) {}  // NOLINT: events read as their case
    bool operator==(const AgentActivityEvent&) const = default;

    // Keys and values on one line, keys in ascending order, secret-looking keys masked.
    static std::string displaySummaryForArguments(std::string_view arguments);
    static std::string displaySummaryForResult(std::string_view result);
};

// Receives the events of a run, one at a time and in order. Never fails.
class AgentActivitySink {
  public:
    virtual ~AgentActivitySink() = default;
    virtual void emit(const AgentActivityEvent& event) = 0;
};

// A sink that keeps what it receives.
class AgentActivityRecorder final : public AgentActivitySink {
  public:
    void emit(const AgentActivityEvent& event) override;
    std::vector<AgentActivityEvent> events() const;
    // The name of every toolStarted event, in order, repeats included.
    std::vector<std::string> toolNames() const;

  private:
    mutable std::mutex mutex_;
    std::vector<AgentActivityEvent> events_;
};

}  // namespace velnor
