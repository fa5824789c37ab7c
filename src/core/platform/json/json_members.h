#pragma once

// The members of one object, gathered in a single pass for a record decoder that then looks up
// each of its fields once. Lookups compare names in the order the members came, so a record read
// in the order it was written costs one comparison a field, and a name that no member has costs
// a bit test. The last of repeated names counts, as for `JsonValue::find`. Takes the same strict
// field helpers as JsonValue (`required`, `optional`, ...). Lives on the stack of one decoder: it
// points into the object's document and is not for two threads at once.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/platform/json/json_document.h"

namespace velnor {

class JsonMembers {
  public:
    explicit JsonMembers(const JsonValue& object);  // an object (see requireObject)
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    // The member named `key`, or null; it lives as long as this value.
    const JsonValue* find(std::string_view key) const;

  private:
    static constexpr std::uint32_t kGathered = 32;  // more members: lookups go to the object
    struct Name {
        const char* text;
        std::uint32_t length;
        std::uint32_t bit;  // the name's bit in nameBits_
    };
    const JsonValue& member(std::uint32_t i) const {
        return reinterpret_cast<const JsonValue*>(values_)[i];
    }

    JsonValue object_;
    mutable std::optional<JsonValue> beyondGathered_;
    std::uint64_t nameBits_ = 0;  // one of 64 bits for each member name
    std::uint32_t count_ = 0;
    bool repeats_ = false;  // some name comes twice: a lookup takes the last
    mutable std::uint32_t next_ = 0;
    Name names_[kGathered];
    alignas(JsonValue) unsigned char values_[kGathered * sizeof(JsonValue)];
};

const JsonValue& requiredValue(const JsonMembers& j, std::string_view key);

template <typename T>
T required(const JsonMembers& j, std::string_view key) {
    return json_detail::convert<T>(requiredValue(j, key), key);
}

template <typename T>
std::optional<T> optional(const JsonMembers& j, std::string_view key) {
    const JsonValue* found = j.find(key);
    if (!found || found->isNull())
        return std::nullopt;
    return json_detail::convert<T>(*found, key);
}

Timestamp requiredMillisDate(const JsonMembers& j, std::string_view key);
std::optional<Timestamp> optionalMillisDate(const JsonMembers& j, std::string_view key);

}  // namespace velnor
