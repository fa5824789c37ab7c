#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform/json/fast_json.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/sse_frame_reader.h"

namespace velnor {

// Reads the body of a streamed OpenAI Responses call as raw bytes, frames the server-sent events
// itself and turns them into stream items. Never fails: the caller decides what a recorded
// failure or a missing terminal event means.
class OpenAIResponsesStreamParser {
  public:
    using Output = StreamOutput;

    std::vector<Output> ingest(std::string_view bytes);
    // The same, appending to `out`: the stream loop reuses one buffer for every chunk.
    void ingest(std::string_view bytes, std::vector<Output>& out);
    // Called once when the body has ended.
    std::vector<Output> finish();
    // The hot event, read without a JSON document: a non-empty text delta at an output index.
    Output textDelta(std::int64_t outputIndex, std::string delta);
    // Handles one already framed and parsed event (the relay decoder passes its events through).
    std::vector<Output> handleEvent(const nlohmann::json& event);

    bool sawTerminalEvent() const { return sawTerminalEvent_; }
    const std::optional<std::string>& failure() const { return failure_; }
    const std::optional<ChatUsage>& usage() const { return reportedUsage_; }
    bool hasUsableOutput() const;
    AgentMessage assistantMessage() const;

  private:
    struct PendingCall {
        std::string callID;
        std::string name;
        std::string arguments;
        bool callIDSynthesized = false;
    };

    void dispatchFrame(std::string_view data, std::vector<Output>& items);
    void handle(const nlohmann::json& event, std::vector<Output>& items);
    void complete(std::int64_t index, const std::string* authoritativeArguments,
                  std::vector<Output>& items);
    void terminalOutputs(const nlohmann::json& event, std::vector<Output>& items);
    static std::optional<PendingCall> pendingCall(const nlohmann::json& item);
    static std::string outputText(const nlohmann::json& messageItem);
    static std::string failureReasonFromTerminal(const nlohmann::json& event);
    // The terminal response's "incomplete_details" reason, else its error message.
    static std::string incompleteReason(const nlohmann::json& event);

  public:
    static std::string failureReasonFromErrorEvent(const nlohmann::json& event);

  private:
    providers::SseFrameReader frames_;
    FastJson fast_;
    std::map<std::int64_t, std::string> texts_;
    std::map<std::int64_t, PendingCall> pending_;
    std::map<std::int64_t, AgentToolCall> completed_;
    std::optional<ChatUsage> reportedUsage_;
    bool sawTerminalEvent_ = false;
    std::optional<std::string> failure_;
};

}  // namespace velnor
