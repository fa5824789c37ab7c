#include "core/services/providers/common/provider_json.h"

#include "core/platform/json/json_support.h"

#include <cmath>
#include <limits>

namespace velnor::providers {

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* objectMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v && v->is_object() ? v : nullptr;
}

const Json* arrayMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v && v->is_array() ? v : nullptr;
}

const std::string* textMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

const std::string* nonEmptyTextMember(const Json& object, std::string_view key) {
    const std::string* t = textMember(object, key);
    return t && !t->empty() ? t : nullptr;
}

std::optional<std::int64_t> integerValue(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2233720368547758e18 &&
            d < 9.2233720368547758e18)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> integerMember(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v ? integerValue(*v) : std::nullopt;
}

bool isArrayOfObjects(const Json& value) {
    if (!value.is_array())
        return false;
    for (const auto& element : value)
        if (!element.is_object())
            return false;
    return true;
}

std::optional<Json> parseJsonLenient(std::string_view text) {
    // The strict reader's rules (nothing after the document, a NUL byte included; bounded
    // nesting) hold for vendor payloads too.
    try {
        return parseJson(text);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<Json> parseJsonObject(std::string_view text) {
    // Event-name lines, markers and the like are common: refuse them before the full parser.
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '{')
        return std::nullopt;
    auto parsed = parseJsonLenient(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

std::string compactSortedJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return out;
}

}  // namespace velnor::providers
