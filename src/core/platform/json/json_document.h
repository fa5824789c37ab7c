#pragma once

// A strict, read-only JSON document for hot decoding paths: one pass over the text into a flat
// array of nodes, strings left in place where they hold no escapes. Accepts exactly RFC 8259
// JSON (valid UTF-8, no comments or trailing commas, nesting at most 512 deep); anything else is
// a DecodingError. The document refers into the text it was parsed from, which must outlive it.
//
// Values offer the same strict field helpers as json_support.h (`required`, `optional`,
// `requiredMillisDate`, ...), so one record decoder serves both kinds of document.

#include <cstdint>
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
    std::string_view stringValue() const;
    // The member name of a value reached by iterating an object; empty otherwise.
    std::string_view memberKey() const;

    // Object member by key (the last of duplicate keys, as other readers do), or nothing.
    std::optional<JsonValue> find(std::string_view key) const;
    // Number of elements of an array or members of an object.
    std::size_t size() const;

    class Iterator {
      public:
        JsonValue operator*() const { return JsonValue(doc_, index_); }
        Iterator& operator++();
        bool operator==(const Iterator&) const = default;

      private:
        friend class JsonValue;
        Iterator(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
        const JsonDocument* doc_;
        std::uint32_t index_;
    };
    // Elements of an array, or members of an object (see `memberKey`).
    Iterator begin() const;
    Iterator end() const;

  private:
    friend class JsonDocument;
    JsonValue(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    const auto& node() const;
    // The member's node, or 0 (the root, never a member) when there is none.
    std::uint32_t memberIndex(std::string_view key) const;
    const JsonDocument* doc_;
    std::uint32_t index_;
};

class JsonDocument {
  public:
    static JsonDocument parse(std::string_view text);

    JsonValue root() const { return JsonValue(this, 0); }

    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;
    // Values point at their document.
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

  private:
    friend class JsonValue;
    friend class JsonParser;
    struct Node {
        JsonValue::Type type;
        bool boolean = false;
        bool duplicateKeys = false;  // for objects: some member name occurs twice
        std::uint32_t end = 0;       // one past the last node of this value's subtree
        std::uint32_t count = 0;     // elements or members
        std::string_view key;        // for object members
        std::string_view text;       // string contents
        union {
            std::int64_t integer;
            double floating;
            std::uint64_t keyBits;  // for objects: the keyBit of every member name
        };
        Node() : type(JsonValue::Type::null), integer(0) {}
    };
    // One of 64 bits for a member name: a name whose bit an object lacks is not among its
    // members, so most lookups of absent fields end without walking the members.
    static std::uint64_t keyBit(std::string_view key) {
        if (key.empty())
            return 1;
        const auto first = static_cast<unsigned char>(key.front());
        const auto last = static_cast<unsigned char>(key.back());
        return std::uint64_t{1} << ((key.size() * 7 + first * 3 + last) & 63);
    }
    JsonDocument() = default;

    std::vector<Node> nodes_;
    std::unique_ptr<char[]> unescaped_;  // decoded strings that held escapes
};

// Accessors are in line: decoders call them for every field of every record.
inline const auto& JsonValue::node() const {
    return doc_->nodes_[index_];
}
inline JsonValue::Type JsonValue::type() const {
    return node().type;
}
inline bool JsonValue::boolValue() const {
    return node().boolean;
}
inline std::int64_t JsonValue::integerValue() const {
    return node().integer;
}
inline double JsonValue::numberValue() const {
    return node().type == Type::integer ? static_cast<double>(node().integer) : node().floating;
}
inline std::string_view JsonValue::stringValue() const {
    return node().text;
}
inline std::string_view JsonValue::memberKey() const {
    return node().key;
}
inline std::optional<JsonValue> JsonValue::find(std::string_view key) const {
    // In line, so that callers test the index rather than copy an optional through memory.
    if (const std::uint32_t index = memberIndex(key))
        return JsonValue(doc_, index);
    return std::nullopt;
}
inline std::size_t JsonValue::size() const {
    return node().count;
}
inline JsonValue::Iterator& JsonValue::Iterator::operator++() {
    index_ = doc_->nodes_[index_].end;
    return *this;
}
inline JsonValue::Iterator JsonValue::begin() const {
    return Iterator(doc_, index_ + 1);
}
inline JsonValue::Iterator JsonValue::end() const {
    return Iterator(doc_, node().end);
}

// ---- strict field helpers over JsonValue -------------------------------------------------------

void decodeJsonValue(const JsonValue& v, bool& out);
void decodeJsonValue(const JsonValue& v, std::int64_t& out);
void decodeJsonValue(const JsonValue& v, double& out);
void decodeJsonValue(const JsonValue& v, std::string& out);
void decodeJsonValue(const JsonValue& v, Uuid& out);

template <NamedEnum E>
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
