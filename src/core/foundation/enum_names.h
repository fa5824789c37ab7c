#pragma once

// Enumerations by case name: the stable text an enumeration is logged, stored and sent as.
//
// An enumeration opts in by declaring, in its own namespace,
//   constexpr auto enumNames(MyEnum) { return std::array{std::pair{MyEnum::a, "a"}, ...}; }
// and then gets `enumName` and `enumFromName` (and, through json_support.h, strict JSON
// conversion). One whose names are raw values only, with no coded form, also declares
//   constexpr bool enumHasNoCodedForm(MyEnum) { return true; }

#include <concepts>
#include <optional>
#include <string_view>
#include <type_traits>

namespace velnor {

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    enumNames(e);
};

// A named enumeration that travels in JSON by its case name.
template <typename E>
concept CodedEnum = NamedEnum<E> && !requires(E e) {
    { enumHasNoCodedForm(e) } -> std::same_as<bool>;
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
