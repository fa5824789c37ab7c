#include "core/services/providers/common/stream_event_shapes.h"

namespace velnor::providers {
namespace {

// An optional member with a string value: absent, or present and a valid string.
bool optionalText(FixedShape& shape, std::string_view keyAndColon) {
    FastJson::Node ignored;
    return !shape.literal(keyAndColon) || shape.string(ignored);
}

}  // namespace

bool readRelayText(std::string_view payload, FastJson::Node& text) {
    FixedShape shape(payload);
    return shape.literal(R"({"type":"text","text":)") && shape.string(text) && shape.literal("}") &&
           shape.atEnd();
}

bool readAnthropicTextDelta(std::string_view payload, std::int64_t& index, FastJson::Node& text) {
    FixedShape shape(payload);
    return shape.literal(R"({"type":"content_block_delta","index":)") && shape.integer(index) &&
           shape.literal(R"(,"delta":{"type":"text_delta","text":)") && shape.string(text) &&
           shape.literal("}}") && shape.atEnd();
}

bool readResponsesTextDelta(std::string_view payload, std::int64_t& outputIndex,
                            FastJson::Node& delta) {
    FixedShape shape(payload);
    std::int64_t ignored;
    FastJson::Node itemID;
    if (!(shape.literal(R"({"type":"response.output_text.delta","sequence_number":)") &&
          shape.integer(ignored) && shape.literal(R"(,"item_id":)") && shape.string(itemID) &&
          shape.literal(R"(,"output_index":)") && shape.integer(outputIndex) &&
          shape.literal(R"(,"content_index":)") && shape.integer(ignored) &&
          shape.literal(R"(,"delta":)") && shape.string(delta)))
        return false;
    shape.literal(R"(,"logprobs":[])");
    return optionalText(shape, R"(,"obfuscation":)") && shape.literal("}") && shape.atEnd();
}

bool readChatContentChunk(std::string_view payload, std::int64_t& choiceIndex,
                          FastJson::Node& content) {
    FixedShape shape(payload);
    std::int64_t ignored;
    FastJson::Node text;
    if (!(shape.literal(R"({"id":)") && shape.string(text) &&
          shape.literal(R"(,"object":"chat.completion.chunk","created":)") &&
          shape.integer(ignored) && shape.literal(R"(,"model":)") && shape.string(text) &&
          optionalText(shape, R"(,"service_tier":)") &&
          optionalText(shape, R"(,"system_fingerprint":)") &&
          shape.literal(R"(,"choices":[{"index":)") && shape.integer(choiceIndex) &&
          shape.literal(R"(,"delta":{"content":)") && shape.string(content) && shape.literal("}")))
        return false;
    shape.literal(R"(,"logprobs":null)");
    return shape.literal(R"(,"finish_reason":null}])") &&
           optionalText(shape, R"(,"system_fingerprint":)") &&
           optionalText(shape, R"(,"obfuscation":)") && shape.literal("}") && shape.atEnd();
}

}  // namespace velnor::providers
