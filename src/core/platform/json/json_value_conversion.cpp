/*
 * Copies a parsed JsonValue tree into an nlohmann value, recursing once for each level of arrays
 * and objects. The public functions share one template; they differ in the target type, which
 * decides member order, and in whether a spare string is lent. That spare travels down the whole
 * recursion, so the first string in traversal order that qualifies takes it.
 */
#include "core/platform/json/json_value_conversion.h"

#include <cstdint>
#include <string>

namespace velnor {

namespace {

// Strings this long are built in the spare buffer, when it has room.
constexpr std::size_t kSpareWorthIt = std::size_t{64} << 10;

template <typename J>
J convert(const JsonValue& value, std::string* spare) {
    switch (value.type()) {
        case JsonValue::Type::null:
            return nullptr;
        case JsonValue::Type::boolean:
            return value.boolValue();
        case JsonValue::Type::integer: {
            const auto integer = value.integerValue();
            return integer >= 0 ? J(static_cast<std::uint64_t>(integer)) : J(integer);
        }
        case JsonValue::Type::floating:
            return value.numberValue();
        case JsonValue::Type::string: {
            const std::string_view text = value.stringValue();
            // The capacity test keeps assign() from allocating. With a spare of 200,000 bytes, a
            // string of 100,000 is built there, while one of 60,000 falls under the 65,536
            // threshold.
            if (spare && text.size() >= kSpareWorthIt && text.size() <= spare->capacity()) {
                // Into memory already in use instead of megabytes of fresh pages. Moved out, the
                // spare has no room left for another.
                spare->assign(text);
                return J(std::move(*spare));
            }
            return std::string(text);
        }
        case JsonValue::Type::array: {
            J array = J::array();
            for (const JsonValue element : value)
                array.push_back(convert<J>(element, spare));
            return array;
        }
        case JsonValue::Type::object: {
            J object = J::object();
            // Assigning through operator[] lets a repeated name overwrite the earlier value:
            // {"a":1,"a":2} yields 2.
            for (const JsonValue member : value)
                object[std::string(member.memberKey())] = convert<J>(member, spare);
            return object;
        }
    }
    return nullptr;
}

}  // namespace

Json toNlohmannJson(const JsonValue& value) {
    return convert<Json>(value, nullptr);
}

Json toNlohmannJson(const JsonValue& value, std::string&& spare) {
    return convert<Json>(value, &spare);
}

OrderedJson toOrderedNlohmannJson(const JsonValue& value) {
    return convert<OrderedJson>(value, nullptr);
}

}  // namespace velnor
