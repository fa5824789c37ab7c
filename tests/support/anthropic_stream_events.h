#pragma once

// Events of an Anthropic Messages stream, as loopback model servers in tests send them (each the
// payload of one "data:" line).

#include <map>
#include <string>

#include "core/platform/json/json_support.h"

namespace velnor {

// One streamed piece of the answer's text.
inline std::string anthropicTextDelta(const std::string& text) {
    return Json{{"type", "content_block_delta"},
                {"index", 0},
                {"delta", {{"type", "text_delta"}, {"text", text}}}}
        .dump();
}

// The event that ends a whole answer.
inline const std::string kAnthropicMessageStop = R"({"type":"message_stop"})";

// The environment that points the application's model provider at a loopback Anthropic server
// at `baseUrl` (its requests go to "/v1/messages").
inline std::map<std::string, std::string> anthropicModelEnvironment(const std::string& baseUrl) {
    return {{"ANTHROPIC_API_KEY", "sk-ant-test"}, {"ANTHROPIC_BASE_URL", baseUrl}};
}

}  // namespace velnor
