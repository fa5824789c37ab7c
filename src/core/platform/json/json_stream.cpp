#include "core/platform/json/json_stream.h"
#include "core/platform/json/json_thread_buffers.h"

#include <bit>
#include <memory>

#include <simdjson.h>

namespace velnor {

namespace ondemand = simdjson::ondemand;

namespace {

// Thrown where the reader leaves a text to the document; never leaves this file.
struct Refused {};

// Each thread keeps its parser and, for a text without room behind it, a copy of the text with
// the padding simdjson reads past the end (it reads those bytes whatever they hold), as
// JsonDocument keeps its tape; a document beyond 16 MB lets them go again.
constexpr std::size_t kKeptCapacity = std::size_t{1} << 24;

struct StreamBuffers {
    std::unique_ptr<ondemand::parser> parser;
    std::unique_ptr<char[]> text;
    std::size_t textCapacity = 0;
};

StreamBuffers& streamBuffers() {
    thread_local StreamBuffers buffers;
    return buffers;
}

thread_local const char* currentTextEnd = nullptr;

}  // namespace

namespace json_stream_detail {

void refuse() {
    throw Refused{};
}

const char* textEnd() {
    return currentTextEnd;
}

void releaseBuffers() {
    auto& buffers = streamBuffers();
    buffers.parser.reset();
    buffers.text.reset();
    buffers.textCapacity = 0;
}

bool read(JsonText source, void* context, Reader reader) {
    const std::string_view text = source.text();
    if (text.empty())
        return false;
    auto& buffers = streamBuffers();
    const char* json = text.data();
    std::size_t allocated = source.allocated();
    if (allocated - text.size() < simdjson::SIMDJSON_PADDING) {
        const std::size_t padded = text.size() + simdjson::SIMDJSON_PADDING;
        if (buffers.textCapacity < padded) {
            buffers.text = std::make_unique_for_overwrite<char[]>(padded);
            buffers.textCapacity = padded;
        }
        std::memcpy(buffers.text.get(), text.data(), text.size());
        std::memset(buffers.text.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        json = buffers.text.get();
        allocated = buffers.textCapacity;
    }
    if (!buffers.parser)
        buffers.parser = std::make_unique<ondemand::parser>();

    bool accepted = false;
    currentTextEnd = json + text.size();
    try {
        ondemand::document document;
        json_stream_detail::check(
            buffers.parser->iterate(json, text.size(), allocated).get(document));
        ondemand::value root;
        json_stream_detail::check(document.get_value().get(root));
        JsonStreamValue rootValue(root, 0);
        reader(context, rootValue);
        // Nothing after the root, a NUL byte included. (The document's iterator is where every
        // value reads from; the value's own bytes lead to it.)
        accepted = std::bit_cast<ondemand::value_iterator>(root).json_iter().at_end();
    } catch (const Refused&) {
    } catch (const DecodingError&) {
    }
    if (text.size() > kKeptCapacity)
        releaseBuffers();
    return accepted;
}

}  // namespace json_stream_detail

void JsonStreamValue::skip() {
    ondemand::json_type type;
    json_stream_detail::check(value_.type().get(type));
    switch (type) {
        case ondemand::json_type::object: {
            JsonStreamObject members = object();
            JsonStreamValue member;
            while (members.next(member))
                members.skipUnknown(member);
            return;
        }
        case ondemand::json_type::array: {
            JsonStreamArray elements = array();
            JsonStreamValue element;
            while (elements.next(element))
                element.skip();
            return;
        }
        case ondemand::json_type::number: {
            // A number the document reads differently (beyond 64 bits) is left to it as well.
            ondemand::number number;
            json_stream_detail::check(value_.get_number().get(number));
            return;
        }
        case ondemand::json_type::string:
            string();
            return;
        case ondemand::json_type::boolean:
            boolean();
            return;
        case ondemand::json_type::null:
            if (!isNull())
                json_stream_detail::refuse();
            return;
    }
    json_stream_detail::refuse();
}

}  // namespace velnor
