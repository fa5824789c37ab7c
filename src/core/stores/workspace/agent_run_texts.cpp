/*
 * Turns the way a run ended into wording for people. agentRunFailure() builds the report: it
 * handles a missing error first, then asks rateLimitSignal(), then failureSummary(), and falls
 * back to a general sentence. Both helpers rethrow the exception pointer to learn its type and
 * answer none for types they do not know. cleaned() and redactedRunDiagnostic() redact first and
 * let cut() shorten the result; when redaction throws, a fixed placeholder replaces the whole
 * text.
 */
#include "core/stores/workspace/agent_run_texts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/text/text.h"
#include "core/services/providers/common/fallback_error.h"
#include "core/services/providers/common/secret_redaction.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {

std::optional<std::string> AgentRunTexts::failureSummary(const std::exception_ptr& error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const KimiServiceError& e) {
        using K = KimiServiceError::Kind;
        // The fixed phrases complete "The agent run failed because ...", so they start in lower
        // case and carry no full stop.
        switch (e.kind()) {
            case K::http:
                return fmt::format("the model provider returned HTTP {}", e.status());
            case K::rateLimited:
                return "the model provider is rate limiting this workspace";
            case K::decode:
                return "the model provider's response could not be read";
            case K::transport:
                return "the connection to the model provider failed";
            case K::timeout:
                return "the model provider timed out";
            case K::cancelled:
                return "the request was cancelled";
            case K::noResponse:
                return "the model provider did not respond";
            case K::tokenWithheld:
                return e.text();
        }
    } catch (const FallbackError& e) {
        if (e.kind() == FallbackError::Kind::unusableCompletion)
            return "the model returned an answer Velnor could not use";
        // The plural wording needs at least two rungs; three give "all 3 configured model
        // providers failed".
        if (e.rungs().size() < 2)
            return "the configured model provider failed";
        return fmt::format("all {} configured model providers failed", e.rungs().size());
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<AgentRateLimitSignal> AgentRunTexts::rateLimitSignal(
    const std::exception_ptr& error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const KimiServiceError& e) {
        if (e.kind() == KimiServiceError::Kind::rateLimited) {
            const auto wait = e.retryAfter();
            // A missing, NaN, infinite, zero or negative wait still counts as a rate limit, only
            // without a time. The comparison alone would let infinity through.
            if (wait && std::isfinite(*wait) && *wait > 0)
                return AgentRateLimitSignal{*wait};
            return AgentRateLimitSignal{};
        }
        // A plain HTTP 429 counts as the same limit, reported without a wait.
        if (e.kind() == KimiServiceError::Kind::http && e.status() == 429)
            return AgentRateLimitSignal{};
    } catch (...) {
    }
    return std::nullopt;
}

namespace {

// Counted in code points, so one character of many marks is cut as that many characters would
// be; the cut ends where a character ends when one ends near it.
std::string cut(std::string text) {
    // A text never has more code points than bytes, so one of 240 bytes or fewer skips the count.
    // At exactly 240 code points it stays whole; at 241 it is cut, and the suffix comes on top of
    // the limit.
    if (text.size() > AgentRunTexts::kDiagnosticCharacters &&
        text::codePointCount(text) > AgentRunTexts::kDiagnosticCharacters) {
        text.resize(text::boundedPrefixLength(text, AgentRunTexts::kDiagnosticCharacters,
                                              reply_rules::kAnswerCutLookBack));
        return text + "\xE2\x80\xA6 (truncated)";
    }
    return text;
}

}  // namespace

std::string AgentRunTexts::redactedRunDiagnostic(const std::exception_ptr& error) {
    std::string diagnostic;
    try {
        // The description is redacted once already; a second pass catches what the first
        // produced by joining pieces.
        diagnostic = SecretRedactor::shared().redact(redactedDescription(error));
    } catch (...) {
        // A text the redactor cannot search is never shown, nor logged: only what failed.
        log::warning("workspace", "run diagnostic withheld: {}", describeCurrentException());
        return std::string(kRedacted);
    }
    // Cutting comes last: a credential cut in half beforehand might no longer match what the
    // redactor looks for.
    return cut(std::move(diagnostic));
}

std::string AgentRunTexts::cleaned(std::string_view text) {
    try {
        return cut(redactingSecrets(text));
    } catch (...) {
        log::warning("workspace", "run text withheld: {}", describeCurrentException());
        return std::string(kRedacted);
    }
}

AgentRunTexts::Failure AgentRunTexts::agentRunFailure(const std::exception_ptr& error,
                                                      const std::optional<std::string>& budgetStop,
                                                      Timestamp now) {
    Failure failure;
    failure.error.correlationID = UserFacingError::makeCorrelationID();
    failure.error.isRetryable = true;
    // earliestRetry stays unset unless the provider named a usable wait, and
    // agent_run_retry::isUnlocked() reads that as retry at once.
    failure.retry.attempt = 1;
    auto& e = failure.error;
    // An error takes precedence: the budget's stop reason is used only when there is none.
    if (!error) {
        if (!budgetStop) {
            e.code = "agent_empty_response";
            e.message = "The agent finished without producing an answer. Nothing was saved.";
        } else {
            e.code = "agent_run_budget_exhausted";
            e.message = "The agent run stopped at this workspace's run limit (" +
                        cleaned(*budgetStop) + ") before it produced an answer. Nothing was saved.";
        }
        return failure;
    }
    if (const auto limit = rateLimitSignal(error)) {
        e.code = "agent_rate_limited";
        e.message =
            "The model provider is rate limiting this workspace, so the agent run "
            "stopped. Nothing was saved. ";
        if (const auto wait = limit->retryAfterSeconds) {
            // A wait beyond any whole number of seconds a person could read is shown capped.
            constexpr double kLongest = 1e15;
            // Capped before the cast, since converting a double beyond the range of int64_t is
            // undefined behaviour.
            const auto whole = static_cast<std::int64_t>(std::min(std::trunc(*wait), kLongest));
            // Shown in whole seconds, at least one: 0.4 and 1.9 both read "1 second", 12.7 reads
            // "12 seconds".
            e.message += fmt::format("It asked to wait {} second{}.",
                                     std::max<std::int64_t>(whole, 1), whole >= 2 ? "s" : "");
            // Built from the wait with its fraction, so 12.7 is not first shortened to the 12
            // shown in the text.
            failure.retry.earliestRetry =
                now + std::chrono::duration_cast<Timestamp::duration>(
                          std::chrono::duration<double>(std::min(*wait, kLongest)));
        } else {
            e.message += "It did not say how long the limit lasts.";
        }
        return failure;
    }
    e.code = "agent_provider_failure";
    if (const auto summary = failureSummary(error))
        e.message = "The agent run failed because " + *summary + ". Nothing was saved.";
    else
        e.message = "The agent couldn't complete that run. Nothing was saved.";
    return failure;
}

// Divisions round down: 119 gives 1 min, 3599 gives 59 min, 7199 still reads 1 hour, and 7200 is
// the first to give 2 hours.
std::optional<std::string> AgentRunTexts::workedDurationLabel(std::int64_t seconds) {
    if (seconds <= 0)
        return std::nullopt;
    if (seconds == 1)
        return "Worked for 1 second";
    if (seconds < 60)
        return fmt::format("Worked for {} seconds", seconds);
    if (seconds < 3600)
        return fmt::format("Worked for {} min", seconds / 60);
    if (seconds < 7200)
        return "Worked for 1 hour";
    return fmt::format("Worked for {} hours", seconds / 3600);
}

}  // namespace velnor
