#pragma once

#include <array>
#include <utility>

namespace velnor {

// What a toast says of what happened: a confirmation of what was done, or a failure the user has
// to know about (a change not saved, a damaged workspace, a request refused). A failure wears a
// failure symbol; both go after the store's one toast duration.
enum class ToastTone { confirmation, failure };

constexpr auto enumNames(ToastTone) {
    return std::array{std::pair{ToastTone::confirmation, "confirmation"},
                      std::pair{ToastTone::failure, "failure"}};
}

}  // namespace velnor
