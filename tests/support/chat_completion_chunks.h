#pragma once

// Chat-completions answers as loopback model servers in tests send them: the pieces of an event
// stream, and a whole (non-streamed) completion.

#include <string>

#include "core/platform/json/json_support.h"

namespace velnor {

// One streamed delta of an answer, as a server sends it before it knows how the answer ends
// ("finish_reason": null).
inline std::string chatCompletionDelta(const std::string& text) {
    return Json{
        {"choices", Json::array({{{"delta", {{"content", text}}}, {"finish_reason", nullptr}}})}}
        .dump();
}

// A whole completion whose answer is `text`, as a server that does not stream sends it.
inline Json chatCompletion(const std::string& text) {
    return Json{{"choices", Json::array({{{"message", {{"role", "assistant"}, {"content", text}}},
                                          {"finish_reason", "stop"}}})}};
}

}  // namespace velnor
