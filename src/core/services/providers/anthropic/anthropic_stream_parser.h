#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/json/fast_json.h"
#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// Turns the server-sent events of a streamed Anthropic Messages response into stream items. One
// parser per response; it does no I/O and never fails: anything it cannot use yields no items.
class AnthropicStreamParser {
  public:
    using Output = StreamOutput;

    // One line of the response, with or without its "data:" prefix.
    std::vector<Output> ingest(std::string_view line);
    bool sawMessageStop() const { return sawMessageStop_; }
    // Why the model stopped ("end_turn", "tool_use", "max_tokens", ...), once the stream said.
    const std::optional<std::string>& stopReason() const { return stopReason_; }
    // The output limit cut the response inside a tool call: that call is unfinished, it is left
    // out of the message and no `done` follows; the caller reports the turn as failed.
    bool endedInsideToolCall() const { return stopReason_ == "max_tokens" && lastBlockIsToolUse_; }
    // The name of the tool whose call was cut, when one was.
    const std::optional<std::string>& cutToolName() const { return cutToolName_; }
    AgentMessage assistantMessage() const;

    // The line reader shared by the other stream readers: trims, drops one "data:" prefix,
    // trims again and parses; only a JSON object counts.
    static std::optional<nlohmann::json> jsonObject(std::string_view line);
    // Empty (after trimming) is "{}"; a JSON object is re-serialised compactly with sorted keys;
    // anything else is the trimmed text.
    static std::string normalizedArguments(std::string_view partialJSON);

  private:
    struct Block {
        std::optional<std::string> toolID;
        std::optional<std::string> toolName;
        std::string text;
        std::string partialJSON;
    };

    void record(const nlohmann::json& usage);
    std::optional<ChatUsage> mergedUsage() const;

    bool ingestTextDelta(std::string_view payload, std::vector<Output>& items);

    FastJson fast_;
    std::map<std::int64_t, Block> blocks_;
    std::map<std::int64_t, AgentToolCall> completed_;
    std::optional<std::int64_t> inputTokens_;
    std::optional<std::int64_t> outputTokens_;
    std::optional<std::int64_t> cacheReadInputTokens_;
    bool sawMessageStop_ = false;
    std::optional<std::string> stopReason_;
    std::optional<std::int64_t> lastBlockIndex_;
    bool lastBlockIsToolUse_ = false;
    std::optional<std::string> cutToolName_;
};

}  // namespace velnor
