#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/json/fast_json.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/tool_call_assembler.h"

namespace velnor {

// Turns the lines of a streamed Moonshot chat completion into agent events: reasoning and answer
// text and usage as they arrive, then the assembled tool calls and the finish reason at the end.
// Never fails; malformed payloads are skipped.
class KimiEventStreamParser {
  public:
    // One line of the body, without its line break.
    std::vector<AgentEvent> ingest(std::string_view line);
    // True once the "[DONE]" payload arrived; later lines are not to be read.
    bool sawDone() const { return sawDone_; }
    // The end of the reading: one tool-call event per assembled call, then `finished`. Only for
    // a stream that ended with "[DONE]": a cut stream's calls are unfinished.
    std::vector<AgentEvent> finish() const;
    // The "error" payload the server put into the stream, when it did: the stream failed. Its
    // "message" text, else the payload as received.
    const std::optional<std::string>& streamError() const { return streamError_; }
    // Whether that error names a rate limit.
    bool streamErrorIsRateLimit() const { return streamErrorIsRateLimit_; }

  private:
    void emitUsage(const nlohmann::json& object, std::vector<AgentEvent>& events) const;

    bool ingestFast(std::string_view payload, std::vector<AgentEvent>& events);

    FastJson fast_;
    ToolCallAssembler assembler_;
    std::optional<std::string> finishReason_;
    bool sawDone_ = false;
    std::optional<std::string> streamError_;
    bool streamErrorIsRateLimit_ = false;
};

}  // namespace velnor
