#pragma once

// A strict JSON reader that reads a document once, front to back, for decoders of long lists:
// each object's members are handed over in the order they come, and the decoder writes each one
// straight into its record (see model_json's record fields), where a JsonDocument first builds a
// tape of the whole text and then searches it for every field. Read by simdjson's on-demand
// parser, whose header this one brings in: include it only where records read themselves
// (elsewhere `JsonStreamValue` is declared by json_document.h).
//
// It accepts only what JsonDocument accepts, and reads it to the same values: a value no decoder
// reads (an unknown member's) is still checked in full. It leaves to the document what it does not
// read itself: an escaped name of an unknown member, an integer beyond 64 bits, deep nesting, and
// every error. `decodeJsonText` reads a refused text again as a JsonDocument, which then accepts
// it or says why not; so the two readers give one answer for every text, errors included, and a
// refused text costs both.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <simdjson.h>

#include "core/foundation/enum_names.h"
#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"

namespace velnor {

class JsonStreamObject;
class JsonStreamArray;

namespace json_stream_detail {
namespace ondemand = simdjson::ondemand;

// Throws what makes the reader leave the text to the document.
[[noreturn]] void refuse();
inline void check(simdjson::error_code error) {
    if (error) [[unlikely]]
        refuse();
}
// Containers nested deeper are left to the document, which has the last word on depth; records
// nest a handful deep, and checking an unknown value recurses.
inline constexpr int kDepth = 64;

using Reader = void (*)(void* context, JsonStreamValue& root);
bool read(JsonText text, void* context, Reader reader);
// One past the last byte of the text being read on this thread.
const char* textEnd();
void releaseBuffers();  // see releaseJsonThreadBuffers
}  // namespace json_stream_detail

// One value of the document being read. Read it once, in full (or `skip` it), before the next
// value of its object or array.
class JsonStreamValue {
  public:
    JsonStreamValue() = default;
    JsonStreamValue(simdjson::ondemand::value value, int depth) : value_(value), depth_(depth) {}

    // A null, then read; otherwise the value waits to be read.
    [[gnu::always_inline]] bool isNull() {
        if (value_.raw_json_token().front() != 'n')  // a token is never empty
            return false;
        bool null = false;
        json_stream_detail::check(value_.is_null().get(null));
        return null;
    }
    bool boolean() {
        bool out;
        json_stream_detail::check(value_.get_bool().get(out));
        return out;
    }
    std::int64_t integer() {
        std::int64_t out;
        json_stream_detail::check(value_.get_int64().get(out));
        return out;
    }
    double number() {
        if (isInteger())
            return static_cast<double>(integer());
        return floating();
    }
    // Valid while the document is read.
    std::string_view string();
    // A string's bytes as written, escapes and all: for a reader that refuses any text holding
    // a backslash, which the document then reads with its escapes resolved.
    std::string_view writtenString();
    Uuid uuid() {
        const auto parsed = Uuid::parse(writtenString());  // hex digits and dashes only
        if (!parsed)
            json_stream_detail::refuse();
        return *parsed;
    }
    // Milliseconds since 1970, see timestampFromWritableMillis.
    Timestamp millisDate() {
        if (isInteger())
            return timestampFromWritableMillis(integer());
        return timestampFromWritableMillis(floating());
    }
    JsonStreamObject object();
    JsonStreamArray array();
    // Checks the value in full and passes it.
    void skip();

    // For records that many values repeat byte for byte (see JsonStreamRepeats): where the
    // value's bytes begin, and how deep it stands.
    const char* writtenStart() { return value_.raw_json_token().data(); }
    int depth() const { return depth_; }
    // The bytes of an object or array read in full, `start` being its writtenStart.
    std::string_view writtenSince(const char* start) const;
    // Where the reading stands: the parser's token, and how deep.
    struct Place {
        const std::uint32_t* token;
        int depth;
    };
    Place place() const {
        const auto& iterator = jsonIterator();
        return {iterator.position(), static_cast<int>(iterator.depth())};
    }
    // Passes an object unread, moving the reading on as reading it in full did where it was
    // written the same way before, over `tokens` tokens: for bytes known to be that good object,
    // ending at `last`.
    void passKnownObject(std::ptrdiff_t tokens, const char* last);

  private:
    std::string_view writtenToken();  // a string's bytes as written, the value not yet read
    void takeString();                // reads the string value, without unescaping it
    // An integer within 64 signed bits, as the document reads one too.
    bool isInteger() {
        simdjson::ondemand::number_type type;
        json_stream_detail::check(value_.get_number_type().get(type));
        return type == simdjson::ondemand::number_type::signed_integer;
    }
    // A number written with a fraction or exponent; an integer beyond 64 bits is left to the
    // document, which reads it its own way.
    double floating() {
        simdjson::ondemand::number_type type;
        json_stream_detail::check(value_.get_number_type().get(type));
        if (type != simdjson::ondemand::number_type::floating_point_number)
            json_stream_detail::refuse();
        double out;
        json_stream_detail::check(value_.get_double().get(out));
        return out;
    }

    simdjson::ondemand::json_iterator& jsonIterator() const;

    simdjson::ondemand::value value_;
    int depth_ = 0;  // of the containers around the value
};

class JsonStreamObject {
  public:
    // The next member: its value is set, and its name can be asked (`nameIs`).
    bool next(JsonStreamValue& value) {
        if (started_)
            ++iterator_;
        started_ = true;
        if (!(iterator_ != iterator_))  // closed: past the object's end
            return false;
        simdjson::ondemand::field field;
        json_stream_detail::check((*iterator_).get(field));
        name_ = reinterpret_cast<const char*>(field.key().raw());
        value = JsonStreamValue(field.value(), depth_);
        return true;
    }
    // Whether the current member's name is `name`, which holds no quote or backslash; a name
    // written with escapes is no such name.
    [[gnu::always_inline]] bool nameIs(std::string_view name) const {
        // Its closing quote first: a name of another length mostly fails there. (The text's
        // padding lies past any name.)
        return name_[name.size()] == '"' && std::memcmp(name_, name.data(), name.size()) == 0;
    }
    // Checks and passes the current member's value, for a member no field reads. An escaped
    // name is left to the document, which checks its escapes.
    void skipUnknown(JsonStreamValue& value) {
        for (const char* c = name_; *c != '"'; ++c)
            if (*c == '\\')
                json_stream_detail::refuse();
        value.skip();
    }

  private:
    friend class JsonStreamValue;
    JsonStreamObject(simdjson::ondemand::object_iterator iterator, int depth)
        : iterator_(iterator), depth_(depth) {}
    simdjson::ondemand::object_iterator iterator_;
    int depth_;
    bool started_ = false;
    const char* name_ = nullptr;  // as written, after its opening quote
};

class JsonStreamArray {
  public:
    bool next(JsonStreamValue& element) {
        if (started_)
            ++iterator_;
        started_ = true;
        if (!(iterator_ != iterator_))
            return false;
        simdjson::ondemand::value value;
        json_stream_detail::check((*iterator_).get(value));
        element = JsonStreamValue(value, depth_);
        return true;
    }

  private:
    friend class JsonStreamValue;
    JsonStreamArray(simdjson::ondemand::array_iterator iterator, int depth)
        : iterator_(iterator), depth_(depth) {}
    simdjson::ondemand::array_iterator iterator_;
    int depth_;
    bool started_ = false;
};

inline std::string_view JsonStreamValue::writtenToken() {
    // The token runs from the opening quote to the next token: the closing quote is its last
    // character but for whitespace. Its bytes are checked as UTF-8 without control characters
    // by the parser's first pass.
    std::string_view token = value_.raw_json_token();
    while (!token.empty() && token.back() != '"')
        token.remove_suffix(1);
    if (token.size() < 2 || token.front() != '"')
        json_stream_detail::refuse();
    return token.substr(1, token.size() - 2);
}

inline void JsonStreamValue::takeString() {
    // A value left unread is passed over by counting brackets, which would let a text such as
    // {"a":"b":]} through; taken as read, the container's next step checks what follows it.
    simdjson::ondemand::raw_json_string raw;
    json_stream_detail::check(value_.get_raw_json_string().get(raw));
}

inline std::string_view JsonStreamValue::writtenString() {
    const std::string_view text = writtenToken();
    takeString();
    return text;
}

inline std::string_view JsonStreamValue::string() {
    // Most strings hold no escape, and then their bytes as written are the string.
    const std::string_view text = writtenToken();
    if (std::memchr(text.data(), '\\', text.size()) == nullptr) [[likely]] {
        takeString();
        return text;
    }
    std::string_view unescaped;
    json_stream_detail::check(value_.get_string().get(unescaped));
    return unescaped;
}

inline JsonStreamObject JsonStreamValue::object() {
    if (depth_ >= json_stream_detail::kDepth)
        json_stream_detail::refuse();
    simdjson::ondemand::object object;
    json_stream_detail::check(value_.get_object().get(object));
    simdjson::ondemand::object_iterator begin;
    json_stream_detail::check(object.begin().get(begin));
    return JsonStreamObject(begin, depth_ + 1);
}

inline JsonStreamArray JsonStreamValue::array() {
    if (depth_ >= json_stream_detail::kDepth)
        json_stream_detail::refuse();
    simdjson::ondemand::array array;
    json_stream_detail::check(value_.get_array().get(array));
    simdjson::ondemand::array_iterator begin;
    json_stream_detail::check(array.begin().get(begin));
    return JsonStreamArray(begin, depth_ + 1);
}

inline simdjson::ondemand::json_iterator& JsonStreamValue::jsonIterator() const {
    // A value holds its iterator alone, which points at the document's.
    return std::bit_cast<simdjson::ondemand::value_iterator>(value_).json_iter();
}

inline std::string_view JsonStreamValue::writtenSince(const char* start) const {
    // The reading stands just past the closing bracket.
    const auto* last = reinterpret_cast<const char*>(jsonIterator().peek(-1));
    if (last < start || (*last != '}' && *last != ']'))
        json_stream_detail::refuse();
    return std::string_view(start, static_cast<std::size_t>(last - start + 1));
}

inline void JsonStreamValue::passKnownObject(std::ptrdiff_t tokens, const char* last) {
    // Reading an object in full leaves the reading `tokens` on, one level up: the iterator is
    // moved there by its own steps, each at the depth it expects.
    auto& iterator = jsonIterator();
    const auto depth = iterator.depth();
    if (depth < 1)
        json_stream_detail::refuse();
    iterator.ascend_to(depth - 1);
#if SIMDJSON_DEVELOPMENT_CHECKS
    // Checked builds note where each container began, and its reading notes the object's start
    // here; otherwise the note left by an earlier document on this thread's parser stands.
    iterator.set_start_position(depth, iterator.position());
#endif
    iterator.reenter_child(iterator.position() + tokens, depth);
    iterator.ascend_to(depth - 1);
    if (reinterpret_cast<const char*>(iterator.peek(-1)) != last)
        json_stream_detail::refuse();
}

// The records of objects that many values of a list repeat byte for byte, as each message of a
// channel repeats its author: the last few read are kept with their bytes, and a value written
// exactly as one of them, at the same depth, takes its record and is passed unread. Bytes equal
// to an object read in full are that object: the parser's first pass marks the same tokens in
// them, as it starts outside any string at the opening bracket, so reading them again would go
// the same way over as many tokens. In a long run of values none of which repeats only every 16th
// is compared and kept, so a list of distinct records pays next to nothing for this.
template <typename Record, std::size_t N = 8>
class JsonStreamRepeats {
  public:
    template <typename Read>
    void read(JsonStreamValue& value, Record& out, const Read& readRecord) {
        const char* start = value.writtenStart();
        // After a long run of misses only every 16th value is compared and kept.
        const bool looking = (misses_ < kRun || misses_ % kRun == 0) && *start == '{';
        if (looking) {
            // The text's padding lies past its end, so the head can be read whatever follows.
            const std::uint64_t tag = tagOf(start);
            for (std::size_t i = 0; i < used_; ++i) {
                const Entry& entry = entries_[i];
                if (entry.tag != tag || std::memcmp(start, entry.text.data(), kHead) != 0 ||
                    entry.depth != value.depth() ||
                    static_cast<std::size_t>(json_stream_detail::textEnd() - start) <
                        entry.text.size() ||
                    std::memcmp(start, entry.text.data(), entry.text.size()) != 0)
                    continue;
                value.passKnownObject(entry.tokens, start + entry.text.size() - 1);
                out = entry.record;
                misses_ = 0;
                return;
            }
        }
        const JsonStreamValue::Place before = value.place();
        readRecord(value, out);
        ++misses_;
        if (!looking)
            return;
        const std::string_view written = value.writtenSince(start);
        const JsonStreamValue::Place after = value.place();
        if (written.size() < kHead || after.depth != before.depth - 1)
            return;
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % N;
        used_ = std::max(used_, next_ == 0 ? N : next_);
        entry.text.assign(written);
        entry.tag = tagOf(start);
        entry.depth = value.depth();
        entry.tokens = after.token - before.token;
        entry.record = out;
    }

  private:
    static constexpr std::size_t kHead = 32;
    static constexpr unsigned kRun = 16;
    // The head's last eight bytes, compared first: past an object's opening, where its first
    // value (an identifier, mostly) differs from its neighbours'.
    static std::uint64_t tagOf(const char* start) {
        std::uint64_t tag;
        std::memcpy(&tag, start + kHead - sizeof tag, sizeof tag);
        return tag;
    }
    struct Entry {
        std::string text;
        std::uint64_t tag = 0;
        int depth = 0;
        std::ptrdiff_t tokens = 0;  // that reading it took
        Record record{};
    };
    std::array<Entry, N> entries_{};
    std::size_t used_ = 0;
    std::size_t next_ = 0;
    unsigned misses_ = 0;
};

// Reads `text` as one document, handing its root to `read`. False when the text is refused (see
// above), `read` included: a DecodingError it throws refuses the text.
template <typename Read>
bool readJsonStream(JsonText text, Read&& read) {
    return json_stream_detail::read(text, &read, [](void* context, JsonStreamValue& root) {
        (*static_cast<std::remove_reference_t<Read>*>(context))(root);
    });
}

// ---- values -----------------------------------------------------------------------------------

inline void readJson(JsonStreamValue& v, bool& out) {
    out = v.boolean();
}
inline void readJson(JsonStreamValue& v, std::int64_t& out) {
    out = v.integer();
}
inline void readJson(JsonStreamValue& v, double& out) {
    out = v.number();
}
inline void readJson(JsonStreamValue& v, std::string& out) {
    out = std::string(v.string());  // a fresh string: made at its size, not grown from empty
}
inline void readJson(JsonStreamValue& v, Uuid& out) {
    out = v.uuid();
}

template <NamedEnum E>
void readJson(JsonStreamValue& v, E& out) {
    const auto parsed = enumFromName<E>(v.writtenString());  // no name holds a backslash
    if (!parsed)
        json_stream_detail::refuse();
    out = *parsed;
}

template <typename T>
void readJson(JsonStreamValue& v, std::vector<T>& out) {
    out.clear();
    JsonStreamArray elements = v.array();
    JsonStreamValue element;
    while (elements.next(element))
        readJson(element, out.emplace_back());
}

namespace json_stream_detail {
template <typename T>
struct ListOf {
    using Element = void;
};
template <typename T>
struct ListOf<std::vector<T>> {
    using Element = T;
};
// Text bytes per element of the last list of these elements this thread read. The next list
// reserves its elements by it, so a long list is not moved element by element as it grows.
template <typename Element>
std::size_t& listBytesPerElement() {
    thread_local std::size_t bytes = 0;
    return bytes;
}
}  // namespace json_stream_detail

// A value found by `readJson` and `decodeJsonValue` (argument-dependent lookup) from `text`: read
// in one pass, or, if that refuses the text, as a JsonDocument.
template <typename T>
T decodeJsonText(JsonText text) {
    using Element = typename json_stream_detail::ListOf<T>::Element;
    T out{};
    if constexpr (!std::is_void_v<Element>) {
        if (const std::size_t bytes = json_stream_detail::listBytesPerElement<Element>()) {
            const std::size_t expected = text.text().size() / bytes;
            out.reserve(expected + expected / 16 + 1);
        }
    }
    if (readJsonStream(text, [&out](JsonStreamValue& root) { readJson(root, out); })) {
        if constexpr (!std::is_void_v<Element>) {
            if (!out.empty())
                json_stream_detail::listBytesPerElement<Element>() =
                    std::max<std::size_t>(1, text.text().size() / out.size());
        }
        return out;
    }
    out = T{};
    const JsonDocument document = JsonDocument::parse(text.text());
    decodeJsonValue(document.root(), out);
    return out;
}

}  // namespace velnor
