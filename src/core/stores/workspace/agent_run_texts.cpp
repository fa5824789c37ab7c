#include "core/stores/workspace/agent_run_texts.h"

#include <cmath>

#include <fmt/format.h>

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
        }
    } catch (const FallbackError& e) {
        if (e.kind() == FallbackError::Kind::unusableCompletion)
            return "the model returned an answer Velnor could not use";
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
            if (wait && std::isfinite(*wait) && *wait > 0)
                return AgentRateLimitSignal{*wait};
            return AgentRateLimitSignal{};
        }
        if (e.kind() == KimiServiceError::Kind::http && e.status() == 429)
            return AgentRateLimitSignal{};
    } catch (...) {
    }
    return std::nullopt;
}

std::string AgentRunTexts::redactedRunDiagnostic(const std::exception_ptr& error) {
    std::string diagnostic;
    try {
        // The description is redacted once already; a second pass catches what the first
        // produced by joining pieces.
        diagnostic = SecretRedactor::shared().redact(redactedDescription(error));
    } catch (...) {
        // A text the redactor cannot search is never shown.
        return std::string(kRedacted);
    }
    if (diagnostic.size() > kDiagnosticCharacters &&
        text::graphemeCount(diagnostic) > kDiagnosticCharacters)
        return text::prefixGraphemes(diagnostic, kDiagnosticCharacters) +
               "\xE2\x80\xA6 (truncated)";
    return diagnostic;
}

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
