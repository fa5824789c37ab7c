#pragma once

// Enumerations by case name: the stable text an enumeration is logged, stored and sent as.
//
// An enumeration opts in by declaring, in its own namespace,
//   constexpr auto enumNames(MyEnum) { return std::array{std::pair{MyEnum::a, "a"}, ...}; }
// and then gets `enumName` and `enumFromName` (and, through json_support.h, strict JSON
// conversion).

#include <optional>
#include <string_view>
#include <type_traits>

namespace velnor {

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    enumNames(e);
};

template <NamedEnum E>
constexpr std::string_view enumName(E value) {
    for (const auto& [v, name] : enumNames(E{}))
        if (v == value)
            return name;
    return {};
}

template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
    for (const auto& [v, n] : enumNames(E{}))
        if (name == n)
            return v;
    return std::nullopt;
}

}  // namespace velnor
