#pragma once

// Chat-completions answers as loopback model servers in tests send them: the pieces of an event
// stream, and a whole (non-streamed) completion.

#include <string>
#include <vector>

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

// The words a model gives when it declines, as OpenAI's chat models write them.
inline const std::string kRefusalText = "I'm sorry, I can't assist with that request.";

// A recorded stream of a declined request: every delta carries "refusal", none "content" (the
// first only says who speaks), then the finish and "[DONE]". The payloads of its data lines.
inline std::vector<std::string> chatCompletionRefusalStream() {
    const auto chunk = [](const Json& delta, const Json& finish) {
        return Json{{"id", "chatcmpl-BXr3JLgMv6wTVNOdXoyfOOpImMNJB"},
                    {"object", "chat.completion.chunk"},
                    {"created", 1747380000},
                    {"model", "gpt-4o-2024-08-06"},
                    {"service_tier", "default"},
                    {"system_fingerprint", "fp_9bddfca6e2"},
                    {"choices", Json::array({{{"index", 0},
                                              {"delta", delta},
                                              {"logprobs", nullptr},
                                              {"finish_reason", finish}}})}}
            .dump();
    };
    std::vector<std::string> payloads{
        chunk({{"role", "assistant"}, {"content", nullptr}, {"refusal", ""}}, nullptr)};
    for (const char* piece : {"I'm", " sorry", ",", " I", " can't", " assist", " with", " that",
                              " request", "."})
        payloads.push_back(chunk({{"refusal", piece}}, nullptr));
    payloads.push_back(chunk(Json::object(), "stop"));
    payloads.push_back("[DONE]");
    return payloads;
}

// The same refusal as a whole completion: no content, the words in "refusal".
inline Json chatCompletionRefusal() {
    return Json{
        {"choices",
         Json::array({{{"index", 0},
                       {"message",
                        {{"role", "assistant"}, {"content", nullptr}, {"refusal", kRefusalText}}},
                       {"finish_reason", "stop"}}})}};
}

}  // namespace velnor
