#include "core/services/providers/fallback_agent_provider.h"

#include "core/foundation/error.h"
#include "core/services/providers/common/fallback_error.h"
#include "core/services/providers/common/provider_text.h"
#include "core/services/providers/common/secret_redaction.h"
#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor {
namespace {

constexpr std::string_view kNoResult = "no rung produced a result";
constexpr std::string_view kStreamClosed = "stream closed without content";

bool isCancellation(const std::exception_ptr& error, std::stop_token stop) {
    if (stop.stop_requested())
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return true;
    } catch (const KimiServiceError& e) {
        return e.kind() == KimiServiceError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void endForCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        throw CancelledError();
    }
}

}  // namespace

FallbackAgentProvider::FallbackAgentProvider(std::vector<Rung> rungs, EscalationCallback callback)
    : onEscalate(std::move(callback)), rungs_(std::move(rungs)) {}

std::string FallbackAgentProvider::nextLabel(std::size_t index) const {
    return index + 1 < rungs_.size() ? rungs_[index + 1].label : std::string(chainExhaustedLabel);
}

std::vector<std::string> FallbackAgentProvider::labels() const {
    std::vector<std::string> out;
    for (const auto& rung : rungs_)
        out.push_back(rung.label);
    return out;
}

void FallbackAgentProvider::escalate(std::size_t index, const std::string& reason) const {
    if (onEscalate)
        onEscalate(rungs_[index].label, nextLabel(index), reason);
}

void FallbackAgentProvider::produceReply(const std::string& system,
                                         const std::vector<AgentTurn>& history,
                                         const TextEmit& emit, std::stop_token stop) {
    std::exception_ptr lastFailure;
    for (std::size_t i = 0; i < rungs_.size(); ++i) {
        if (stop.stop_requested())
            throw CancelledError();
        std::string buffer;
        bool anyChunk = false;
        try {
            rungs_[i].provider->produceReply(
                system, history,
                [&](std::string chunk) {
                    anyChunk = true;
                    buffer += chunk;
                    emit(std::move(chunk));
                },
                stop);
        } catch (...) {
            auto error = std::current_exception();
            if (isCancellation(error, stop))
                endForCancellation(error);
            if (anyChunk)
                throw;  // output already went to the caller: the failure is the caller's
            escalate(i, redactedDescription(error));
            lastFailure = error;
            continue;
        }
        if (!providers::trimWhitespace(buffer).empty())
            return;
        lastFailure = std::make_exception_ptr(
            FallbackError::unusableCompletion(rungs_[i].label, std::string(kStreamClosed)));
        escalate(i, std::string(kStreamClosed));
    }
    throw FallbackError::chainExhausted(
        labels(), lastFailure ? redactedDescription(lastFailure) : std::string(kNoResult));
}

std::optional<AgentReplyUsage> FallbackAgentProvider::reportedUsage() {
    for (const auto& rung : rungs_)
        if (auto usage = rung.provider->reportedUsage())
            return usage;
    return std::nullopt;
}

std::optional<std::string> FallbackAgentProvider::rejectionReason(
    const AgentMessage& message, const std::optional<std::string>& finishReason) {
    if (message.toolCalls && !message.toolCalls->empty())
        return std::nullopt;
    if (message.content && !providers::trimWhitespace(*message.content).empty())
        return std::nullopt;
    if (finishReason == "length")
        return "truncated: budget exhausted before any content or tool call (finish_reason=length)";
    return "empty completion: no content and no tool calls";
}

CompletionResult FallbackAgentProvider::completion(const std::vector<AgentMessage>& messages,
                                                   const std::vector<ToolSpec>& tools,
                                                   const KimiAgentConfig& config,
                                                   std::stop_token stop) {
    std::exception_ptr lastFailure;
    for (std::size_t i = 0; i < rungs_.size(); ++i) {
        auto* completing = dynamic_cast<AgentCompleting*>(rungs_[i].provider.get());
        if (!completing)
            continue;
        if (stop.stop_requested())
            throw CancelledError();
        try {
            auto result = completing->completion(messages, tools, config, stop);
            auto reason = rejectionReason(result.first, std::nullopt);
            if (!reason)
                return result;
            lastFailure = std::make_exception_ptr(
                FallbackError::unusableCompletion(rungs_[i].label, *reason));
            escalate(i, *reason);
        } catch (...) {
            auto error = std::current_exception();
            if (isCancellation(error, stop))
                endForCancellation(error);
            escalate(i, redactedDescription(error));
            lastFailure = error;
        }
    }
    throw FallbackError::chainExhausted(
        labels(), lastFailure ? redactedDescription(lastFailure) : std::string(kNoResult));
}

void FallbackAgentProvider::produceCompletionStream(const std::vector<AgentMessage>& messages,
                                                    const std::vector<ToolSpec>& tools,
                                                    const KimiAgentConfig& config,
                                                    const StreamEmit& emit, std::stop_token stop) {
    std::exception_ptr lastFailure;
    for (std::size_t i = 0; i < rungs_.size(); ++i) {
        auto* streaming = dynamic_cast<AgentStreamingCompleting*>(rungs_[i].provider.get());
        if (!streaming)
            continue;
        if (stop.stop_requested())
            throw CancelledError();
        bool anyItem = false;
        try {
            streaming->produceCompletionStream(
                messages, tools, config,
                [&](StreamOutput item) {
                    anyItem = true;
                    emit(std::move(item));
                },
                stop);
            return;
        } catch (...) {
            auto error = std::current_exception();
            if (isCancellation(error, stop))
                endForCancellation(error);
            if (anyItem)
                throw;
            escalate(i, redactedDescription(error));
            lastFailure = error;
        }
    }
    if (lastFailure)
        std::rethrow_exception(lastFailure);
    throw FallbackError::chainExhausted(labels(), std::string(kNoResult));
}

}  // namespace velnor
