#include "core/platform/json/json_value_conversion.h"

#include <cstdint>
#include <string>

namespace velnor {

Json toNlohmannJson(const JsonValue& value) {
    switch (value.type()) {
        case JsonValue::Type::null:
            return nullptr;
        case JsonValue::Type::boolean:
            return value.boolValue();
        case JsonValue::Type::integer: {
            const auto integer = value.integerValue();
            return integer >= 0 ? Json(static_cast<std::uint64_t>(integer)) : Json(integer);
        }
        case JsonValue::Type::floating:
            return value.numberValue();
        case JsonValue::Type::string:
            return std::string(value.stringValue());
        case JsonValue::Type::array: {
            Json array = Json::array();
            for (const JsonValue element : value)
                array.push_back(toNlohmannJson(element));
            return array;
        }
        case JsonValue::Type::object: {
            Json object = Json::object();
            for (const JsonValue member : value)
                object[std::string(member.memberKey())] = toNlohmannJson(member);
            return object;
        }
    }
    return nullptr;
}

}  // namespace velnor
