/*
 * Parses JSON text into a simdjson tape and serves strict, typed lookups over it.
 * JsonDocument::parse borrows the thread's parser and spare tape, retries once with wide integers
 * rewritten, and gives out JsonValues that hold simdjson handles as bytes; these point into the
 * tape, so the document must outlive them. JsonValue::find and JsonMembers::find both filter names
 * through a 64-bit mask and resume after the previous hit. The field helpers turn wrong types and
 * missing members into DecodingError. When a document is let go, its tape may stay with the thread
 * for the next one.
 */
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_members.h"
#include "core/platform/json/json_stream.h"
#include "core/platform/json/json_thread_buffers.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <new>

#include <simdjson.h>

namespace velnor {

namespace dom = simdjson::dom;
using Handle = JsonValue::Handle;

// Handles are converted with std::bit_cast, which needs equal sizes and trivially copyable types.
// A simdjson upgrade that changes either stops the build here.
static_assert(sizeof(dom::element) == sizeof(Handle) &&
              sizeof(dom::array::iterator) == sizeof(Handle) &&
              sizeof(dom::object::iterator) == sizeof(Handle));
// JsonMembers keeps values in raw storage.
static_assert(std::is_trivially_copyable_v<JsonValue> &&
              std::is_trivially_destructible_v<JsonValue>);
static_assert(std::is_trivially_copyable_v<dom::element> &&
              std::is_trivially_copyable_v<dom::array::iterator> &&
              std::is_trivially_copyable_v<dom::object::iterator>);

struct JsonDocument::Tape {
    dom::document document;
};

namespace {

dom::element element(const Handle& h) {
    return std::bit_cast<dom::element>(h);
}

// Maps a name to one of 64 bits from its length and its first and last bytes. For `id` that is 2*7
// + 105*3 + 100 = 429, and 429 & 63 = 45. Different names may share a bit, so a set bit means
// "perhaps present" and a clear bit means "absent". The index is computed the same way when
// gathering and when looking up, or members would be missed.
std::uint32_t keyBitIndex(std::string_view key) {
    if (key.empty())
        return 0;
    const auto first = static_cast<unsigned char>(key.front());
    const auto last = static_cast<unsigned char>(key.back());
    return static_cast<std::uint32_t>((key.size() * 7 + first * 3 + last) & 63);
}

std::uint64_t keyBit(std::string_view key) {
    return std::uint64_t{1} << keyBitIndex(key);
}

[[noreturn]] void fail(simdjson::error_code error) {
    throw DecodingError(std::string("malformed JSON: ") + simdjson::error_message(error));
}

// Each thread keeps its parser's working buffers (some five bytes for each byte of text) and the
// tape of the last document it let go, from document to document: allocating them afresh, and
// touching their pages for the first time, cost a large document a quarter of its decode. Buffers
// grown by a document beyond 16 MB are let go rather than kept for the life of the thread, and
// `releaseJsonThreadBuffers` lets go of the rest after a one-off large document.
constexpr std::size_t kKeptCapacity = std::size_t{1} << 24;

// Set as a thread's buffers go at its exit: a document let go after that keeps its tape to itself.
thread_local bool threadBuffersGone = false;

// The destructor body runs before the members are destroyed, so the flag is already set while they
// go. The flag is a plain bool with nothing to destroy, so documents that die later in the
// thread's exit can still read it.
struct ThreadBuffers {
    std::unique_ptr<dom::parser> parser;
    std::optional<dom::document> spareTape;
    ~ThreadBuffers() { threadBuffersGone = true; }
};

ThreadBuffers& threadBuffers() {
    thread_local ThreadBuffers buffers;
    return buffers;
}

dom::parser& threadParser() {
    auto& parser = threadBuffers().parser;
    // An oversized parser is replaced when the next parse asks for one, not when the large
    // document ends. Until then its buffers stay with the thread unless releaseJsonThreadBuffers
    // is called.
    if (!parser || parser->capacity() > kKeptCapacity) {
        parser = std::make_unique<dom::parser>();
        if (const auto error = parser->allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY,
                                                static_cast<std::size_t>(kMaxJsonDepth)))
            fail(error);
    }
    return *parser;
}

// simdjson refuses integers beyond 64 bits; written with a fraction they read as the double the
// other readers make of them. Only integers that overflow change; the rest of the text, numbers
// that are malformed or beyond a double included, stays as it was for the parser to refuse.
std::string withWideIntegersAsFractions(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Strings are copied through unchanged, so digits inside them are never taken for numbers.
        // An escape is copied as a pair, because the quote in `\"` must not end the string.
        if (inString || c == '"') {
            if (inString && c == '\\' && i + 1 < text.size()) {
                out.append(text.substr(i, 2));
                i += 2;
                continue;
            }
            if (c == '"')
                inString = !inString;
            out += c;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        // Takes the longest run of characters a number could contain, even a malformed one such as
        // `1-2`. The run is copied whole, so a bad token reaches the parser as it was written.
        std::size_t end = i + 1;
        while (end < text.size() &&
               ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == 'e' ||
                text[end] == 'E' || text[end] == '+' || text[end] == '-'))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        out.append(token);
        const bool integral = token.find_first_of(".eE+") == std::string_view::npos &&
                              token.find('-', 1) == std::string_view::npos;
        if (integral) {
            std::int64_t asSigned;
            std::uint64_t asUnsigned;
            const char* last = token.data() + token.size();
            // A non-negative integer may use the unsigned range, a negative one only the signed
            // range. So 18446744073709551615 stays as it is, while 18446744073709551616 and
            // -9223372036854775809 gain `.0`. A lone `-` also fails to convert but is left alone,
            // since `-.0` would be a different malformed text.
            const bool fits = std::from_chars(token.data(), last, asSigned).ec == std::errc() ||
                              (token[0] != '-' &&
                               std::from_chars(token.data(), last, asUnsigned).ec == std::errc());
            if (!fits && token != "-")
                out += ".0";
        }
        i = end;
    }
    return out;
}

}  // namespace

namespace {
// The tape of a document let go waits for the thread's next one, unless a larger one already does.
void keepTape(dom::document& document) noexcept {
    if (threadBuffersGone || document.capacity() > kKeptCapacity)
        return;
    auto& spare = threadBuffers().spareTape;
    if (!spare || spare->capacity() < document.capacity())
        spare.emplace(std::move(document));
}
}  // namespace

// Takes the thread's spare tape if there is one. A second document alive at the same time
// therefore starts with a fresh tape, and the two never share storage. The reset empties the slot,
// so that the moved-from tape is not taken for a spare.
JsonDocument::JsonDocument() : tape_(std::make_unique<Tape>()) {
    if (threadBuffersGone)
        return;
    auto& spare = threadBuffers().spareTape;
    if (spare) {
        tape_->document = std::move(*spare);
        spare.reset();
    }
}

JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;

// The old tape is offered to the thread before it is replaced, so values taken from the document
// previously held here must not be used afterwards.
JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
    if (tape_)
        keepTape(tape_->document);
    tape_ = std::move(other.tape_);
    return *this;
}

JsonDocument::~JsonDocument() {
    if (tape_)
        keepTape(tape_->document);
}

// Affects the calling thread alone. Documents still alive own their tapes and stay readable, and
// the next parse allocates a new parser.
void releaseJsonThreadBuffers() {
    auto& buffers = threadBuffers();
    buffers.parser.reset();
    buffers.spareTape.reset();
    json_stream_detail::releaseBuffers();
}

static_assert(kJsonReadPadding == simdjson::SIMDJSON_PADDING);

// JsonText keeps `allocated` at least as large as the text, so the subtraction cannot wrap. With
// 100 bytes allocated, a text of 30 leaves 70 and is read in place, while one of 50 leaves 50 and
// is copied.
JsonDocument JsonDocument::parse(JsonText text) {
    return parseText(text.text(), text.allocated() - text.text().size() >= kJsonReadPadding);
}

JsonDocument JsonDocument::parseText(std::string_view text, bool padded) {
    // simdjson would copy from the null pointer an empty view may hold.
    if (text.empty())
        fail(simdjson::EMPTY);
    JsonDocument doc;
    dom::parser& parser = threadParser();
    // The last argument asks simdjson to make its own padded copy, which is needed when too little
    // room follows the text.
    auto error =
        parser.parse_into_document(doc.tape_->document, text.data(), text.size(), !padded).error();
    // simdjson reports malformed numbers with this code too. The rewrite leaves those as they
    // were, so the second attempt refuses them again. The rewritten text may die at the end of
    // this block because the tape holds its own copies of the strings.
    if (error == simdjson::NUMBER_ERROR) {
        const std::string widened = withWideIntegersAsFractions(text);
        error = parser.parse_into_document(doc.tape_->document, widened).error();
    }
    if (error)
        fail(error);
    return doc;
}

JsonValue JsonDocument::root() const {
    return JsonValue(std::bit_cast<Handle>(tape_->document.root()));
}

JsonValue::Type JsonValue::type() const {
    switch (element(element_).type()) {
        case dom::element_type::ARRAY:
            return Type::array;
        case dom::element_type::OBJECT:
            return Type::object;
        case dom::element_type::INT64:
            return Type::integer;
        case dom::element_type::UINT64:  // beyond the signed range: read as other readers do
        case dom::element_type::DOUBLE:
            return Type::floating;
        case dom::element_type::STRING:
            return Type::string;
        case dom::element_type::BOOL:
            return Type::boolean;
        case dom::element_type::NULL_VALUE:
            break;
    }
    return Type::null;
}

// No type check is made here or in integerValue and stringValue: the caller must have tested
// type() first, as the decodeJsonValue overloads do.
bool JsonValue::boolValue() const {
    return element(element_).get_bool().value_unsafe();
}

std::int64_t JsonValue::integerValue() const {
    return element(element_).get_int64().value_unsafe();
}

// simdjson marks an integer as UINT64 when it lies above the signed range, so smaller ones arrive
// as INT64 and both kinds have to be tried. 5 and 9223372036854775808 are returned, while -1 and
// 5.0 give nothing.
std::optional<std::uint64_t> JsonValue::unsignedIntegerValue() const {
    const dom::element e = element(element_);
    if (e.type() == dom::element_type::UINT64)
        return e.get_uint64().value_unsafe();
    if (e.type() == dom::element_type::INT64 && e.get_int64().value_unsafe() >= 0)
        return static_cast<std::uint64_t>(e.get_int64().value_unsafe());
    return std::nullopt;
}

// Values that are not numbers give 0, so a caller that must tell them from a real zero checks
// type() first.
double JsonValue::numberValue() const {
    const dom::element e = element(element_);
    switch (e.type()) {
        case dom::element_type::INT64:
            return static_cast<double>(e.get_int64().value_unsafe());
        case dom::element_type::UINT64:
            return static_cast<double>(e.get_uint64().value_unsafe());
        case dom::element_type::DOUBLE:
            return e.get_double().value_unsafe();
        default:
            return 0;
    }
}

std::string_view JsonValue::stringValue() const {
    return element(element_).get_string().value_unsafe();
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const {
    dom::object object;
    if (element(element_).get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    // The first lookup walks the members once to build the name mask and to learn whether a name
    // repeats. The earlier members are compared only when the new name's bit is already set, since
    // equal names have equal bits; this avoids comparing each pair of names.
    if (names_ == 0) {
        bool repeats = false;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string_view name = it.key();
            const std::uint64_t bit = keyBit(name);
            if ((memberBits_ & bit) != 0 && !repeats)
                for (auto earlier = object.begin(); earlier != it; ++earlier)
                    repeats = repeats || earlier.key_equals(name);
            memberBits_ |= bit;
        }
        names_ = repeats ? 2 : 1;
        next_ = std::bit_cast<Handle>(object.begin());
    }
    if ((memberBits_ & keyBit(key)) == 0)
        return std::nullopt;
    // With unique names the first match is the answer, so the search can start anywhere. For
    // members a, b, c looked up in that order, each lookup starts on the right name. If the last
    // hit was the final member, `start` equals the end and the second loop covers the whole
    // object.
    if (names_ == 1) {
        const auto lookedUp = [this](dom::object::iterator member) {
            auto after = member;
            next_ = std::bit_cast<Handle>(++after);
            return JsonValue(std::bit_cast<Handle>(member.value()), member.key());
        };
        // From after the member found last, round to it.
        const auto start = std::bit_cast<dom::object::iterator>(next_);
        for (auto it = start; it != object.end(); ++it)
            if (it.key_equals(key))
                return lookedUp(it);
        for (auto it = object.begin(); it != start; ++it)
            if (it.key_equals(key))
                return lookedUp(it);
        return std::nullopt;
    }
    // Stopping at the first match would be wrong here, so the walk goes to the end:
    // `{"a":1,"a":2}` gives 2 for `a`.
    std::optional<JsonValue> found;  // the last of repeated names counts
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key_equals(key))
            found = JsonValue(std::bit_cast<Handle>(it.value()), it.key());
    return found;
}

namespace {
// Member names are short: a few word-sized comparisons (overlapping at the end) beat both a
// call into memcmp and a loop over the bytes.
template <typename Word>
inline bool sameWords(const char* a, const char* b, std::uint32_t length) {
    Word x, y;
    for (std::uint32_t at = 0; at + sizeof(Word) < length; at += sizeof(Word)) {
        std::memcpy(&x, a + at, sizeof(Word));
        std::memcpy(&y, b + at, sizeof(Word));
        if (x != y)
            return false;
    }
    std::memcpy(&x, a + length - sizeof(Word), sizeof(Word));
    std::memcpy(&y, b + length - sizeof(Word), sizeof(Word));
    return x == y;
}

// Picks the widest word that fits in the name, which keeps the precondition of sameWords. Names
// under four bytes, the empty one included, are compared byte by byte.
inline bool sameName(const char* name, std::uint32_t length, std::string_view key) {
    if (length != key.size())
        return false;
    if (length >= 8)
        return sameWords<std::uint64_t>(name, key.data(), length);
    if (length >= 4)
        return sameWords<std::uint32_t>(name, key.data(), length);
    for (std::uint32_t i = 0; i < length; ++i)
        if (name[i] != key[i])
            return false;
    return true;
}
}  // namespace

// Copies the members into fixed storage so that lookups need not walk the tape. A value that is
// not an object has equal begin and end, so nothing is gathered and lookups find nothing.
JsonMembers::JsonMembers(const JsonValue& object) : object_(object) {
    auto* values = reinterpret_cast<JsonValue*>(values_);
    for (auto it = object.begin(), end = object.end(); it != end; ++it) {
        // Going one past kGathered is the marker that find tests. An object with exactly kGathered
        // members stays on the fast path.
        if (count_ == kGathered) {
            ++count_;  // beyond the gathered: every lookup asks the object
            return;
        }
        const JsonValue& value = *new (values + count_) JsonValue(*it);
        const std::string_view name = value.memberKey();
        const std::uint32_t bit = keyBitIndex(name);
        // A set bit may be a mere collision, so the names gathered so far are compared before a
        // repeat is declared. Checking the stored bit first skips most of the text comparisons.
        if ((nameBits_ >> bit & 1) != 0)
            for (std::uint32_t i = 0; i < count_ && !repeats_; ++i)
                repeats_ = names_[i].bit == bit && sameName(names_[i].text, names_[i].length, name);
        nameBits_ |= std::uint64_t{1} << bit;
        // The name is stored as a pointer to its text and not as a copy, so the gathered members
        // depend on the document staying alive.
        names_[count_++] = {name.data(), static_cast<std::uint32_t>(name.size()), bit};
    }
}

const JsonValue* JsonMembers::find(std::string_view key) const {
    // The result lives in a single slot that the next lookup on this path overwrites. A caller
    // must copy the value before finding another member if it needs both.
    if (count_ > kGathered) {
        beyondGathered_ = object_.find(key);
        return beyondGathered_ ? &*beyondGathered_ : nullptr;
    }
    const std::uint32_t bit = keyBitIndex(key);
    if ((nameBits_ >> bit & 1) == 0)
        return nullptr;
    const auto matches = [&](std::uint32_t i) {
        return names_[i].bit == bit && sameName(names_[i].text, names_[i].length, key);
    };
    const auto found = [this](std::uint32_t i) {
        next_ = i + 1;
        return &member(i);
    };
    // Scanning from the back makes the last of the repeated names win, in agreement with
    // JsonValue::find.
    if (repeats_) {
        for (std::uint32_t i = count_; i-- > 0;)
            if (matches(i))
                return found(i);
        return nullptr;
    }
    // From after the member found last, round to it.
    for (std::uint32_t i = next_; i < count_; ++i)
        if (matches(i))
            return found(i);
    for (std::uint32_t i = 0; i < next_ && i < count_; ++i)
        if (matches(i))
            return found(i);
    return nullptr;
}

std::size_t JsonValue::size() const {
    const dom::element e = element(element_);
    if (e.type() == dom::element_type::ARRAY)
        return e.get_array().value_unsafe().size();
    if (e.type() == dom::element_type::OBJECT)
        return e.get_object().value_unsafe().size();
    return 0;
}

// For a scalar, begin and end return the same handle, so a range loop over it runs zero times
// instead of failing.
JsonValue::Iterator JsonValue::begin() const {
    const dom::element e = element(element_);
    if (e.type() == dom::element_type::OBJECT)
        return Iterator(std::bit_cast<Handle>(e.get_object().value_unsafe().begin()), true);
    if (e.type() == dom::element_type::ARRAY)
        return Iterator(std::bit_cast<Handle>(e.get_array().value_unsafe().begin()), false);
    return Iterator(element_, false);
}

JsonValue::Iterator JsonValue::end() const {
    const dom::element e = element(element_);
    if (e.type() == dom::element_type::OBJECT)
        return Iterator(std::bit_cast<Handle>(e.get_object().value_unsafe().end()), true);
    if (e.type() == dom::element_type::ARRAY)
        return Iterator(std::bit_cast<Handle>(e.get_array().value_unsafe().end()), false);
    return Iterator(element_, false);
}

// `inObject_` records which simdjson iterator the bytes hold, and reading them as the other kind
// would misread the tape. Only object members carry a key, which memberKey then returns.
JsonValue JsonValue::Iterator::operator*() const {
    if (inObject_) {
        const auto it = std::bit_cast<dom::object::iterator>(position_);
        return JsonValue(std::bit_cast<Handle>(it.value()), it.key());
    }
    return JsonValue(std::bit_cast<Handle>(*std::bit_cast<dom::array::iterator>(position_)));
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
    if (inObject_) {
        auto it = std::bit_cast<dom::object::iterator>(position_);
        position_ = std::bit_cast<Handle>(++it);
    } else {
        auto it = std::bit_cast<dom::array::iterator>(position_);
        position_ = std::bit_cast<Handle>(++it);
    }
    return *this;
}

// ---- field helpers ---------------------------------------------------------------------------

void decodeJsonValue(const JsonValue& v, bool& out) {
    if (v.type() != JsonValue::Type::boolean)
        throw DecodingError("expected a boolean");
    out = v.boolValue();
}

// Neither 1.0 nor an integer above the signed 64-bit range is accepted, since both have the type
// `floating`. Nothing is rounded or cut short to fit.
void decodeJsonValue(const JsonValue& v, std::int64_t& out) {
    if (v.type() != JsonValue::Type::integer)
        throw DecodingError("expected an integer");
    out = v.integerValue();
}

void decodeJsonValue(const JsonValue& v, double& out) {
    if (v.type() != JsonValue::Type::integer && v.type() != JsonValue::Type::floating)
        throw DecodingError("expected a number");
    out = v.numberValue();
}

void decodeJsonValue(const JsonValue& v, std::string& out) {
    if (!v.isString())
        throw DecodingError("expected a string");
    out.assign(v.stringValue());
}

void decodeJsonValue(const JsonValue& v, Uuid& out) {
    if (!v.isString())
        throw DecodingError("expected a UUID string");
    auto parsed = Uuid::parse(v.stringValue());
    if (!parsed)
        throw DecodingError("malformed UUID");
    out = *parsed;
}

// Returns its own argument so that calls can be chained. The reference is valid only as long as
// the value passed in.
const JsonValue& requireObject(const JsonValue& j, std::string_view what) {
    if (!j.isObject())
        throw DecodingError(std::string(what) + ": expected an object");
    return j;
}

// An explicit null counts as missing, so `{"a":null}` and `{}` give the same error for `a`.
JsonValue requiredValue(const JsonValue& j, std::string_view key) {
    if (!j.isObject())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto found = j.find(key);
    if (!found || found->isNull())
        throw DecodingError(std::string(key) + ": missing");
    return *found;
}

namespace {
// Accepts whole and fractional numbers and leaves the range check to timestampFromWritableMillis.
// Its error is rethrown with the key in front; the final throw stands outside the try block so
// that the key is not added twice.
Timestamp millisDate(const JsonValue& v, std::string_view key) {
    try {
        if (v.type() == JsonValue::Type::integer)
            return timestampFromWritableMillis(v.integerValue());
        if (v.type() == JsonValue::Type::floating)
            return timestampFromWritableMillis(v.numberValue());
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    }
    throw DecodingError(std::string(key) + ": expected milliseconds since 1970");
}
}  // namespace

Timestamp requiredMillisDate(const JsonValue& j, std::string_view key) {
    return millisDate(requiredValue(j, key), key);
}

// Returns a reference into `j`, which for a large object is the slot that the next lookup
// overwrites. A non-object is reported as a missing member here, unlike in the JsonValue overload.
const JsonValue& requiredValue(const JsonMembers& j, std::string_view key) {
    const JsonValue* found = j.find(key);
    if (!found || found->isNull())
        throw DecodingError(std::string(key) + ": missing");
    return *found;
}

Timestamp requiredMillisDate(const JsonMembers& j, std::string_view key) {
    return millisDate(requiredValue(j, key), key);
}

// Absent and null both give nothing, but a value of the wrong type still throws: optional covers
// absence, not bad data.
std::optional<Timestamp> optionalMillisDate(const JsonMembers& j, std::string_view key) {
    const JsonValue* found = j.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return millisDate(*found, key);
}

// The enclosing value must be an object even though the member is optional. Without this check
// find would give nothing for an array or a scalar, and a malformed record would pass as one
// without the date.
std::optional<Timestamp> optionalMillisDate(const JsonValue& j, std::string_view key) {
    if (!j.isObject())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto found = j.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return millisDate(*found, key);
}

}  // namespace velnor
