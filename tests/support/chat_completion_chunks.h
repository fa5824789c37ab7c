#pragma once

// Pieces of a chat-completions event stream, as loopback model servers in tests send them.

#include <string>

#include "core/platform/json/json_support.h"

namespace velnor {

// One streamed delta of an answer, as a server sends it before it knows how the answer ends
// ("finish_reason": null).
inline std::string chatCompletionDelta(const std::string& text) {
    return Json{{"choices",
                 Json::array({{{"delta", {{"content", text}}}, {"finish_reason", nullptr}}})}}
        .dump();
}

}  // namespace velnor
