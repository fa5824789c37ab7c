#pragma once

// A strict JSON reader that reads a document once, front to back, for decoders of long lists:
// each object's members are handed over in the order they come, and the decoder writes each one
// straight into its record (see model_json's record fields), where a JsonDocument first builds a
// tape of the whole text and then searches it for every field. simdjson's first pass finds every
// token of the text (and checks its UTF-8, its strings' closing quotes and their control
// characters); this reader then steps over those tokens itself, checking each where it stands:
// the brackets, commas and colons between values, each scalar in full.
//
// It accepts only what JsonDocument accepts, and reads it to the same values: a value no decoder
// reads (an unknown member's) is still checked in full. It leaves to the document what it does not
// read itself: an escaped name of an unknown member, an integer beyond 64 bits, a number whose
// double is out of range, a lone surrogate, deep nesting, and every error. `decodeJsonText` reads
// a refused text again as a JsonDocument, which then accepts it or says why not; so the two
// readers give one answer for every text, errors included, and a refused text costs both.
//
// Two facts of that first pass carry the checks here. Outside strings, each bracket, brace, comma
// and colon is a token, and so is each other byte that follows one of them, white space or a
// closing quote: so between a string's closing quote and the next token lies only white space,
// and a scalar runs from its token to white space or the next bracket, brace, comma or colon,
// which the scalar's reader checks. And a value is handed over only with a token after it (the
// comma or closer its container needs), so no scalar's reading runs past the text's end.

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

#include "core/foundation/enum_names.h"
#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/crypto/uuid_text.h"
#include "core/platform/json/json_document.h"

namespace velnor {

class JsonStreamObject;
class JsonStreamArray;

namespace json_stream_detail {

// Throws what makes the reader leave the text to the document.
[[noreturn]] void refuse();
// Containers nested deeper are left to the document, which has the last word on depth; records
// nest a handful deep, and checking an unknown value recurses.
inline constexpr int kDepth = 64;

// Where the reading of one text stands: every value of it reads from here, in turn.
struct Cursor {
    const char* text;
    const std::uint32_t* at;   // the next token: its offset in the text
    const std::uint32_t* end;  // past the last token
    const char* textEnd;
    char* strings = nullptr;  // where the next unescaped string goes, once one needs room
};

// What may follow a scalar: white space, or the token that ends it.
[[gnu::always_inline]] inline bool endsScalar(char c) {
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Steps over the comma before a container's next value, `tokens` of which must follow, or its
// closer (then false).
[[gnu::always_inline]] inline bool stepToNext(Cursor& c, bool& started, char closer,
                                              std::ptrdiff_t tokens) {
    if (c.at == c.end) [[unlikely]]
        refuse();
    const char separator = c.text[*c.at];
    if (separator == closer) {
        ++c.at;
        return false;
    }
    if (started) {
        if (separator != ',') [[unlikely]]
            refuse();
        ++c.at;
    }
    started = true;
    if (c.end - c.at < tokens) [[unlikely]]
        refuse();
    return true;
}

// Whether a string as written holds a backslash. Most are short: those are read eight bytes at
// a time, in place (the text's padding lies past any string).
[[gnu::always_inline]] inline bool holdsBackslash(std::string_view written) {
    if (written.size() > 32 || std::endian::native != std::endian::little)
        return std::memchr(written.data(), '\\', written.size()) != nullptr;
    for (std::size_t at = 0; at < written.size(); at += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, written.data() + at, sizeof bytes);
        // A byte equal to a backslash becomes zero, and sets its high bit here; a byte above a
        // zero one may too, but never one below it, and bytes past the string lie above.
        bytes ^= 0x5C5C5C5C5C5C5C5C;
        std::uint64_t zero = (bytes - 0x0101010101010101) & ~bytes & 0x8080808080808080;
        if (const std::size_t left = written.size() - at; left < 8)
            zero &= (std::uint64_t{1} << (left * 8)) - 1;
        if (zero)
            return true;
    }
    return false;
}

// Whether the eight bytes at `p` are all digits, and then their value.
[[gnu::always_inline]] inline bool eightDigits(const char* p, std::uint64_t& value) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    // Each byte's high half is 3, and stays 3 with 6 added to it (so its low half is below 10).
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    if (((bytes & kHigh) | (((bytes + 0x0606060606060606) & kHigh) >> 4)) != 0x3333333333333333)
        return false;
    if constexpr (std::endian::native != std::endian::little)
        bytes = __builtin_bswap64(bytes);
    // Pairs, then fours, then the eight, the first digit in the lowest byte.
    bytes -= 0x3030303030303030;
    bytes = bytes * 10 + (bytes >> 8);
    value = ((bytes & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
             ((bytes >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
            32;
    return true;
}

using Reader = void (*)(void* context, JsonStreamValue& root);
bool read(JsonText text, void* context, Reader reader);
void releaseBuffers();  // see releaseJsonThreadBuffers
}  // namespace json_stream_detail

// One value of the document being read. Read it once, in full (or `skip` it), before the next
// value of its object or array.
class JsonStreamValue {
  public:
    JsonStreamValue() = default;
    JsonStreamValue(json_stream_detail::Cursor* cursor, int depth)
        : cursor_(cursor), depth_(depth) {}

    // A null, then read; otherwise the value waits to be read.
    [[gnu::always_inline]] bool isNull() {
        const char* p = token();
        if (*p != 'n')
            return false;
        if (std::memcmp(p, "null", 4) != 0 || !json_stream_detail::endsScalar(p[4]))
            json_stream_detail::refuse();
        ++cursor_->at;
        return true;
    }
    bool boolean() {
        const char* p = token();
        bool out;
        if (std::memcmp(p, "true", 4) == 0 && json_stream_detail::endsScalar(p[4]))
            out = true;
        else if (std::memcmp(p, "false", 5) == 0 && json_stream_detail::endsScalar(p[5]))
            out = false;
        else
            json_stream_detail::refuse();
        ++cursor_->at;
        return out;
    }
    std::int64_t integer() {
        std::int64_t out;
        if (!takeInteger(out))
            json_stream_detail::refuse();
        return out;
    }
    double number() {
        std::int64_t integer;
        if (takeInteger(integer))
            return static_cast<double>(integer);
        return floating();
    }
    // Valid while the document is read.
    std::string_view string() {
        // Most strings hold no escape, and then their bytes as written are the string.
        const std::string_view text = writtenString();
        if (!json_stream_detail::holdsBackslash(text)) [[likely]]
            return text;
        return unescaped(text);
    }
    // A string's bytes as written, escapes and all: for a reader that refuses any text holding
    // a backslash, which the document then reads with its escapes resolved.
    std::string_view writtenString();
    Uuid uuid() {
        Uuid::Bytes bytes;
        if (!uuid_text::parse(writtenString(), bytes))  // hex digits and dashes only
            json_stream_detail::refuse();
        return Uuid(bytes);
    }
    // Milliseconds since 1970, see timestampFromWritableMillis.
    Timestamp millisDate() {
        std::int64_t millis;
        if (takeInteger(millis))
            return timestampFromWritableMillis(millis);
        return timestampFromWritableMillis(floating());
    }
    JsonStreamObject object();
    JsonStreamArray array();
    // Checks the value in full and passes it.
    void skip();

    // For records that many values repeat byte for byte (see JsonStreamRepeats): where the
    // value's bytes begin, how many bytes the text holds from there, and how deep it stands.
    const char* writtenStart() const { return token(); }
    std::size_t bytesFrom(const char* start) const {
        return static_cast<std::size_t>(cursor_->textEnd - start);
    }
    int depth() const { return depth_; }
    // The bytes of an object or array read in full, `start` being its writtenStart.
    std::string_view writtenSince(const char* start) const {
        // The last token read is its closing bracket.
        const char* last = cursor_->text + cursor_->at[-1];
        if (last < start || (*last != '}' && *last != ']'))
            json_stream_detail::refuse();
        return std::string_view(start, static_cast<std::size_t>(last - start + 1));
    }
    // Where the reading stands, as the token it reads next.
    const std::uint32_t* place() const { return cursor_->at; }
    // Passes an object unread, moving the reading on as reading it in full did where it was
    // written the same way before, over `tokens` tokens: for bytes known to be that good object,
    // ending at `last`.
    void passKnownObject(std::ptrdiff_t tokens, const char* last) {
        auto& c = *cursor_;
        if (c.end - c.at <= tokens)  // its tokens, and one after it
            json_stream_detail::refuse();
        c.at += tokens;
        if (c.text + c.at[-1] != last)
            json_stream_detail::refuse();
    }

  private:
    const char* token() const { return cursor_->text + *cursor_->at; }
    // An integer within 64 signed bits, read; false for a number written with a fraction or
    // exponent, left for `floating`. Anything else is refused: an integer beyond 64 bits too,
    // which the document reads its own way.
    [[gnu::always_inline]] bool takeInteger(std::int64_t& out) {
        const char* p = token();
        const bool negative = *p == '-';
        const char* digits = p + negative;
        const char* q = digits;
        std::uint64_t value = 0;
        // Dates have thirteen digits: eight of them at once. (The text's padding lies past any
        // number.)
        if (std::uint64_t eight; json_stream_detail::eightDigits(q, eight)) {
            value = eight;
            q += 8;
        }
        while (static_cast<unsigned char>(*q - '0') < 10) {
            value = value * 10 + static_cast<unsigned char>(*q - '0');
            ++q;
        }
        const auto count = q - digits;
        if (count == 0 || (count > 1 && *digits == '0')) [[unlikely]]
            json_stream_detail::refuse();
        if (!json_stream_detail::endsScalar(*q)) {
            if (*q == '.' || *q == 'e' || *q == 'E')
                return false;
            json_stream_detail::refuse();
        }
        // Nineteen digits or fewer hold in 64 unsigned bits.
        if (count > 19 || value > std::uint64_t{INT64_MAX} + negative) [[unlikely]]
            json_stream_detail::refuse();
        out = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
        ++cursor_->at;
        return true;
    }
    // A number written with a fraction or exponent, within a double.
    double floating();
    std::string_view unescaped(std::string_view written);

    json_stream_detail::Cursor* cursor_ = nullptr;
    int depth_ = 0;  // of the containers around the value
};

class JsonStreamObject {
  public:
    // The next member: its value is set, and its name can be asked (`nameIs`). In line: every
    // member of every record passes here.
    [[gnu::always_inline]] bool next(JsonStreamValue& value) {
        // The name, its colon, the value and a token after it.
        auto& c = *cursor_;
        if (!json_stream_detail::stepToNext(c, started_, '}', 4))
            return false;
        const char* name = c.text + c.at[0];
        if (*name != '"' || c.text[c.at[1]] != ':') [[unlikely]]
            json_stream_detail::refuse();
        name_ = name + 1;
        c.at += 2;
        value = JsonStreamValue(cursor_, depth_);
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
    JsonStreamObject(json_stream_detail::Cursor* cursor, int depth)
        : cursor_(cursor), depth_(depth) {}
    json_stream_detail::Cursor* cursor_;
    int depth_;
    bool started_ = false;
    const char* name_ = nullptr;  // as written, after its opening quote
};

class JsonStreamArray {
  public:
    bool next(JsonStreamValue& element) {
        // The element and a token after it.
        if (!json_stream_detail::stepToNext(*cursor_, started_, ']', 2))
            return false;
        element = JsonStreamValue(cursor_, depth_);
        return true;
    }

  private:
    friend class JsonStreamValue;
    JsonStreamArray(json_stream_detail::Cursor* cursor, int depth)
        : cursor_(cursor), depth_(depth) {}
    json_stream_detail::Cursor* cursor_;
    int depth_;
    bool started_ = false;
};

inline std::string_view JsonStreamValue::writtenString() {
    // The string's closing quote is the last byte before the next token but for white space.
    // Its bytes are checked as UTF-8 without control characters by the first pass.
    auto& c = *cursor_;
    const char* open = c.text + c.at[0];
    if (*open != '"') [[unlikely]]
        json_stream_detail::refuse();
    const char* close = c.text + c.at[1] - 1;
    while (close > open && (*close == ' ' || *close == '\n' || *close == '\r' || *close == '\t'))
        --close;
    if (close == open || *close != '"') [[unlikely]]
        json_stream_detail::refuse();
    ++c.at;
    return std::string_view(open + 1, static_cast<std::size_t>(close - open - 1));
}

inline JsonStreamObject JsonStreamValue::object() {
    if (depth_ >= json_stream_detail::kDepth || *token() != '{') [[unlikely]]
        json_stream_detail::refuse();
    ++cursor_->at;
    return JsonStreamObject(cursor_, depth_ + 1);
}

inline JsonStreamArray JsonStreamValue::array() {
    if (depth_ >= json_stream_detail::kDepth || *token() != '[') [[unlikely]]
        json_stream_detail::refuse();
    ++cursor_->at;
    return JsonStreamArray(cursor_, depth_ + 1);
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
                    entry.depth != value.depth() || value.bytesFrom(start) < entry.text.size() ||
                    std::memcmp(start, entry.text.data(), entry.text.size()) != 0)
                    continue;
                value.passKnownObject(entry.tokens, start + entry.text.size() - 1);
                out = entry.record;
                misses_ = 0;
                return;
            }
        }
        const std::uint32_t* before = value.place();
        readRecord(value, out);
        ++misses_;
        if (!looking)
            return;
        const std::string_view written = value.writtenSince(start);
        if (written.size() < kHead)
            return;
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % N;
        used_ = std::max(used_, next_ == 0 ? N : next_);
        entry.text.assign(written);
        entry.tag = tagOf(start);
        entry.depth = value.depth();
        entry.tokens = value.place() - before;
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

template <CodedEnum E>
void readJson(JsonStreamValue& v, E& out) {
    const auto parsed = enumFromName<E>(v.writtenString());  // no name holds a backslash
    if (!parsed)
        json_stream_detail::refuse();
    out = *parsed;
}

namespace json_stream_detail {
// A record every member of which has an initialiser of its own (or is of a type that has one) is
// whole once default-initialised, as only such a record may be default-initialised as const; the
// value-initialisation of `emplace_back()` would first zero all of it, a cost per element of a long
// list that reading its fields then overwrites.
template <typename T>
concept WholeWhenDefaultInitialised = std::is_aggregate_v<T> && requires {
    ::new const T;
};

// Converts to such a record, default-initialised (GCC builds the element in place from it).
struct DefaultInitialised {
    template <WholeWhenDefaultInitialised T>
    operator T() const {
        T value;
        return value;
    }
};

// A new element of a list, or the value of an optional (std::optional or BoxedOptional), made in
// place for reading into.
template <typename T>
T& emplaceElement(std::vector<T>& out) {
    if constexpr (WholeWhenDefaultInitialised<T>)
        return out.emplace_back(DefaultInitialised{});
    else
        return out.emplace_back();
}
template <typename Optional>
auto& emplaceValue(Optional& out) {
    if constexpr (WholeWhenDefaultInitialised<std::remove_reference_t<decltype(*out)>>)
        return out.emplace(DefaultInitialised{});
    else
        return out.emplace();
}
}  // namespace json_stream_detail

template <typename T>
void readJson(JsonStreamValue& v, std::vector<T>& out) {
    out.clear();
    JsonStreamArray elements = v.array();
    JsonStreamValue element;
    while (elements.next(element))
        readJson(element, json_stream_detail::emplaceElement(out));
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
