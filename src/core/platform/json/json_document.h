#pragma once

// A strict, read-only JSON document for decoding paths, read by simdjson. Accepts exactly RFC 8259
// JSON: valid UTF-8, no comments or trailing commas, nothing after the document (a NUL byte
// included), nesting at most kMaxJsonDepth deep, numbers within a double. Anything else is a
// DecodingError. An integer beyond 64 bits reads as a floating-point number, as other readers do.
//
// Values offer the same strict field helpers as json_support.h (`required`, `optional`,
// `requiredMillisDate`, ...), so one record decoder serves both kinds of document.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

class JsonDocument;
class JsonStreamValue;  // the one-pass reader's value, see json_stream.h

// The room past a text's end that the readers read (in blocks); with less, they read a copy.
inline constexpr std::size_t kJsonReadPadding = 64;

// A JSON text to read and how many bytes are allocated from its start. The readers read up to
// kJsonReadPadding bytes past a text's end, so they read the text where it lies when that much
// spare room follows it (a std::string's capacity often leaves it), and a copy otherwise.
class JsonText {
  public:
    JsonText(const std::string& text) noexcept  // NOLINT: a string is a text
        : text_(text), allocated_(text.capacity()) {}
    JsonText(std::string_view text) noexcept : text_(text), allocated_(text.size()) {}  // NOLINT
    JsonText(const char* text) noexcept : JsonText(std::string_view(text)) {}           // NOLINT
    // A text at the start of a buffer of `allocated` bytes.
    JsonText(std::string_view text, std::size_t allocated) noexcept
        : text_(text), allocated_(allocated < text.size() ? text.size() : allocated) {}

    std::string_view text() const noexcept { return text_; }
    std::size_t allocated() const noexcept { return allocated_; }

  private:
    std::string_view text_;
    std::size_t allocated_;
};

class JsonValue {
  public:
    enum class Type : std::uint8_t { null, boolean, integer, floating, string, array, object };

    Type type() const;
    bool isNull() const { return type() == Type::null; }
    bool isObject() const { return type() == Type::object; }
    bool isArray() const { return type() == Type::array; }
    bool isString() const { return type() == Type::string; }

    bool boolValue() const;
    std::int64_t integerValue() const;
    double numberValue() const;  // integer or floating
    // An integer from 0 to 2^64-1 (which reads as `floating` above the signed range); nothing
    // for any other value.
    std::optional<std::uint64_t> unsignedIntegerValue() const;
    std::string_view stringValue() const;
    // The member name of a value reached by iterating an object; empty otherwise.
    std::string_view memberKey() const { return key_; }

    // Object member by key (the last of duplicate keys, as other readers do), or nothing.
    std::optional<JsonValue> find(std::string_view key) const;
    // Number of elements of an array or members of an object.
    std::size_t size() const;

    // simdjson's element or iterator, held as plain bytes so that its header stays out of ours.
    using Handle = std::array<std::uintptr_t, 2>;

    class Iterator {
      public:
        JsonValue operator*() const;
        Iterator& operator++();
        bool operator==(const Iterator&) const = default;

      private:
        friend class JsonValue;
        Iterator(Handle position, bool inObject) : position_(position), inObject_(inObject) {}
        Handle position_;
        bool inObject_;
    };
    // Elements of an array, or members of an object (see `memberKey`).
    Iterator begin() const;
    Iterator end() const;

  private:
    friend class JsonDocument;
    explicit JsonValue(Handle element, std::string_view key = {}) : element_(element), key_(key) {}
    Handle element_;
    std::string_view key_;
    // For an object, filled by the first lookup: one of 64 bits for each member name (a name
    // whose bit is missing is not a member), whether a name repeats, and where the next lookup
    // starts. Decoders look up every field of a record on the same value, mostly in the order
    // the record was written, so most lookups compare one name. So one value is not for two
    // threads at once; copies are.
    mutable std::uint64_t memberBits_ = 0;
    mutable std::uint8_t names_ = 0;  // 0: not yet looked at, 1: unique, 2: some name repeats
    mutable Handle next_{};
};

class JsonDocument {
  public:
    // A string with room behind it is read where it lies: a settings file of megabytes is read
    // once, not copied first.
    static JsonDocument parse(JsonText text);

    JsonValue root() const;

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();
    // Values point at their document.
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

  private:
    struct Tape;
    JsonDocument();
    static JsonDocument parseText(std::string_view text, bool padded);
    std::unique_ptr<Tape> tape_;
};

// ---- strict field helpers over JsonValue -------------------------------------------------------

void decodeJsonValue(const JsonValue& v, bool& out);
void decodeJsonValue(const JsonValue& v, std::int64_t& out);
void decodeJsonValue(const JsonValue& v, double& out);
void decodeJsonValue(const JsonValue& v, std::string& out);
void decodeJsonValue(const JsonValue& v, Uuid& out);

template <CodedEnum E>
void decodeJsonValue(const JsonValue& v, E& out) {
    if (!v.isString())
        throw DecodingError("expected an enumeration name");
    auto parsed = enumFromName<E>(v.stringValue());
    if (!parsed)
        throw DecodingError("unknown enumeration case '" + std::string(v.stringValue()) + "'");
    out = *parsed;
}

template <typename T>
void decodeJsonValue(const JsonValue& v, std::vector<T>& out) {
    if (!v.isArray())
        throw DecodingError("expected an array");
    out.clear();
    out.reserve(v.size());
    for (const JsonValue element : v)
        decodeJsonValue(element, out.emplace_back());
}

namespace json_detail {
template <typename T>
T convert(const JsonValue& value, std::string_view key) {
    T out{};
    try {
        decodeJsonValue(value, out);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    }
    return out;
}
}  // namespace json_detail

const JsonValue& requireObject(const JsonValue& j, std::string_view what = "record");
JsonValue requiredValue(const JsonValue& j, std::string_view key);

template <typename T>
T required(const JsonValue& j, std::string_view key) {
    return json_detail::convert<T>(requiredValue(j, key), key);
}

template <typename T>
std::optional<T> optional(const JsonValue& j, std::string_view key) {
    if (!j.isObject())
        throw DecodingError(std::string(key) + ": enclosing value is not an object");
    auto found = j.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return json_detail::convert<T>(*found, key);
}

Timestamp requiredMillisDate(const JsonValue& j, std::string_view key);
std::optional<Timestamp> optionalMillisDate(const JsonValue& j, std::string_view key);

}  // namespace velnor
