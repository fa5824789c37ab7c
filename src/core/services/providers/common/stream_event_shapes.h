#pragma once

// The commonest event of each vendor stream, laid out exactly as the vendor writes it, read
// without a JSON document (see FixedShape). Text deltas are nearly every event of a reply. Each
// reader returns false for anything else, and the parsers then read the payload the general way.

#include <cstdint>
#include <string_view>

#include "core/platform/json/fast_json.h"

namespace velnor::providers {

// The inference relay's own text frame: {"type":"text","text":"…"}
bool readRelayText(std::string_view payload, FastJson::Node& text);

// Anthropic Messages:
// {"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"…"}}
bool readAnthropicTextDelta(std::string_view payload, std::int64_t& index, FastJson::Node& text);

// OpenAI Responses, with or without the trailing "logprobs" and "obfuscation":
// {"type":"response.output_text.delta","sequence_number":1,"item_id":"…","output_index":0,
//  "content_index":0,"delta":"…","logprobs":[],"obfuscation":"…"}
bool readResponsesTextDelta(std::string_view payload, std::int64_t& outputIndex,
                            FastJson::Node& delta);

// Chat Completions content chunk (OpenAI and Moonshot), with or without the optional
// "service_tier", "system_fingerprint", "logprobs" and "obfuscation" members:
// {"id":"…","object":"chat.completion.chunk","created":1,"model":"…","choices":[{"index":0,
//  "delta":{"content":"…"},"finish_reason":null}]}
// `choiceIndex` is the "index" the chunk gives its one choice.
bool readChatContentChunk(std::string_view payload, std::int64_t& choiceIndex,
                          FastJson::Node& content);

}  // namespace velnor::providers
