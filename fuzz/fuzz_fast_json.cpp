/*
 * Feeds one text to the fast reader and compares what it reads with other JSON readers, trapping
 * on the first disagreement. The fixed-shape readers come first, and what they accept is looked up
 * again in the tree that the shared FastJson builds. The text is then parsed once more and walked
 * node by node beside nlohmann's tree. The checks run one way: a text that the fast reader refuses
 * ends the run quietly.
 */
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/platform/json/fast_json.h"
#include "core/platform/json/json_document.h"
#include "core/services/providers/common/stream_event_shapes.h"

namespace {

using velnor::FastJson;
using namespace velnor::providers;

// A fixed-shape reader accepts only what the tape reader accepts, and reads the same values.
void checkShapes(std::string_view text, FastJson& fast) {
    auto sameText = [&](const FastJson::Node& shaped, const FastJson::Node* parsed) {
        return parsed && FastJson::decoded(shaped) == FastJson::decoded(*parsed);
    };
    // Both are reused by the readers below and looked at only after a reader has returned true.
    std::int64_t index;
    FastJson::Node value;
    // A refusal by the shape reader is no failure; the full parse runs only once it has accepted.
    if (readRelayText(text, value) &&
        !(fast.parse(text) && fast.textEquals(fast.root(), "type", "text") &&
          sameText(value, fast.text(fast.root(), "text"))))
        __builtin_trap();
    if (readAnthropicTextDelta(text, index, value)) {
        const FastJson::Node* delta =
            fast.parse(text) ? fast.member(fast.root(), "delta") : nullptr;
        if (!delta || !fast.textEquals(fast.root(), "type", "content_block_delta") ||
            fast.integer(fast.root(), "index") != index ||
            !fast.textEquals(*delta, "type", "text_delta") ||
            !sameText(value, fast.text(*delta, "text")))
            __builtin_trap();
    }
    if (readResponsesTextDelta(text, index, value) &&
        !(fast.parse(text) && fast.textEquals(fast.root(), "type", "response.output_text.delta") &&
          fast.integer(fast.root(), "output_index") == index &&
          sameText(value, fast.text(fast.root(), "delta"))))
        __builtin_trap();
    if (readChatContentChunk(text, index, value)) {
        const FastJson::Node* choices =
            fast.parse(text) ? fast.member(fast.root(), "choices") : nullptr;
        const FastJson::Node* choice = choices ? fast.child(*choices, 0) : nullptr;
        const FastJson::Node* delta = choice ? fast.member(*choice, "delta") : nullptr;
        // A null at any step above carries through to delta, so testing delta first makes it sound
        // to dereference choices and choice in the later terms.
        if (!delta || fast.childCount(*choices) != 1 || fast.childCount(*delta) != 1 ||
            fast.member(fast.root(), "usage") || fast.integer(*choice, "index") != index ||
            !sameText(value, fast.text(*delta, "content")))
            __builtin_trap();
    }
}

// True when the fast reader's node holds the same value as the full parser's.
bool same(const FastJson& fast, const FastJson::Node& node, const nlohmann::json& full) {
    switch (node.kind) {
        case FastJson::Kind::null:
            return full.is_null();
        case FastJson::Kind::boolean:
            // A boolean node keeps its value in the integer field, nonzero for true.
            return full.is_boolean() && full.get<bool>() == (node.integer != 0);
        case FastJson::Kind::integer:
            // nlohmann holds 5 as unsigned and -5 as signed, so both are brought to int64 before
            // comparing.
            return full.is_number_integer() &&
                   (full.is_number_unsigned() ? static_cast<std::int64_t>(full.get<std::uint64_t>())
                                              : full.get<std::int64_t>()) == node.integer;
        case FastJson::Kind::string:
            return full.is_string() && full.get<std::string>() == FastJson::decoded(node);
        case FastJson::Kind::array: {
            // Equal counts are settled first because the loop dereferences child(node, i)
            // unchecked.
            if (!full.is_array() || full.size() != fast.childCount(node))
                return false;
            for (std::size_t i = 0; i < full.size(); ++i)
                if (!same(fast, *fast.child(node, i), full[i]))
                    return false;
            return true;
        }
        case FastJson::Kind::object: {
            if (!full.is_object())
                return false;
            // Sizes are not compared as they are for arrays: in {"a":1,"a":2} nlohmann keeps one
            // member, a = 2, and the lookup by name must give that value.
            for (auto it = full.begin(); it != full.end(); ++it) {
                const auto* member = fast.member(node, it.key());
                if (!member || !same(fast, *member, it.value()))
                    return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace

// The fast reader accepts only what the full parser accepts, and reads the same values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FastJson fast;
    checkShapes(text, fast);
    // Needed even after checkShapes, which parses only when a shape reader accepted the text.
    if (!fast.parse(text))
        return 0;
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    auto full = nlohmann::json::parse(text, nullptr, false);
    if (full.is_discarded() || !same(fast, fast.root(), full))
        __builtin_trap();
    // The strict document reader takes it too (the general parser above stops at a NUL byte).
    try {
        (void)velnor::JsonDocument::parse(text);
    } catch (const velnor::DecodingError&) {
        __builtin_trap();
    }
    return 0;
}
