#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform/json/fast_json.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/sse_frame_reader.h"
#include "core/services/providers/openai/openai_responses_stream_parser.h"

namespace velnor {

// Decodes the inference relay's event stream: its own small vocabulary (text, tool call, usage,
// done, error) and OpenAI Responses events passed through unchanged. Never fails: an error event
// only records the failure, and decoding goes on.
//
// A tool call is delivered once per call ID: a relay that repeats a call (a retried frame, or the
// same call in its own and in the Responses vocabulary) must not make the runtime run it twice.
class InferenceRelayStreamDecoder {
  public:
    using Output = StreamOutput;

    std::vector<Output> ingest(std::string_view bytes);
    // The same, appending to `out`: the stream loop reuses one buffer for every chunk.
    void ingest(std::string_view bytes, std::vector<Output>& out);
    std::vector<Output> finish();

    AgentMessage assistantMessage() const;
    const std::optional<ChatUsage>& usage() const { return reportedUsage_; }
    bool hasUsableOutput() const { return !text_.empty() || !calls_.empty(); }
    bool sawTerminalEvent() const { return sawTerminalEvent_; }
    const std::optional<std::string>& failure() const { return failure_; }

    static std::string arguments(const nlohmann::json* raw);
    static std::optional<AgentToolCall> toolCall(const nlohmann::json& payload);
    static std::optional<ChatUsage> usage(const nlohmann::json& payload);
    static std::string failureReason(const nlohmann::json& payload);

  private:
    void dispatchFrame(const providers::SseFrameReader::Frame& frame, std::vector<Output>& out);
    void handlePayload(std::string_view payload, const std::optional<std::string>& eventName,
                       std::vector<Output>& out);
    void record(std::vector<Output>&& items, std::vector<Output>& out);
    void emitText(const FastJson::Node& text, std::vector<Output>& out);
    void adoptInnerState();

    bool handleFast(std::string_view payload, const std::optional<std::string>& eventName,
                    std::vector<Output>& out);

    OpenAIResponsesStreamParser responses_;
    FastJson fast_;
    providers::SseFrameReader frames_;
    std::string text_;
    std::vector<AgentToolCall> calls_;
    std::set<std::string> callIDs_;
    std::optional<ChatUsage> reportedUsage_;
    bool sawTerminalEvent_ = false;
    std::optional<std::string> failure_;
};

}  // namespace velnor
