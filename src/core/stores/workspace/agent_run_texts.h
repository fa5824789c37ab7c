#pragma once

// Short texts for people about an agent run: why the model provider failed, whether it was a
// rate limit, a diagnostic line with credentials removed, and how long the agent worked. Pure.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "core/foundation/timestamp.h"
#include "core/services/release/feature_state.h"

namespace velnor {

struct AgentRateLimitSignal {
    // A positive, finite wait the provider asked for; none: rate limited, no usable wait.
    std::optional<double> retryAfterSeconds;
    bool operator==(const AgentRateLimitSignal&) const = default;
};

struct AgentRunTexts {
    // A lower-case phrase for the failure notices of a reply; none for an unrecognised error.
    static std::optional<std::string> failureSummary(const std::exception_ptr& error);
    // Whether the failure was the provider's rate limit; none when it was not.
    static std::optional<AgentRateLimitSignal> rateLimitSignal(const std::exception_ptr& error);
    // The error's description, credentials redacted (twice over), cut after 240 characters.
    static std::string redactedRunDiagnostic(const std::exception_ptr& error);
    // "Worked for 12 seconds", "Worked for 3 min", "Worked for 2 hours"; none for 0 or less.
    static std::optional<std::string> workedDurationLabel(std::int64_t seconds);

    // Credentials redacted, then cut after 240 characters with "… (truncated)" (budget-stop
    // reasons and diagnostics).
    static std::string cleaned(std::string_view text);

    // The report of a run that ended without a usable answer: the error that ended it (none:
    // nothing came), else the run budget's stop reason. Always retryable, first attempt.
    struct Failure {
        UserFacingError error;
        RetryDescriptor retry;
        bool operator==(const Failure&) const = default;
    };
    static Failure agentRunFailure(const std::exception_ptr& error,
                                   const std::optional<std::string>& budgetStop, Timestamp now);

    static constexpr std::size_t kDiagnosticCharacters = 240;
};

}  // namespace velnor
