#pragma once

#include <array>
#include <chrono>
#include <string_view>
#include <utility>

namespace velnor {

// What a toast says of what happened: a confirmation of what was done, or a failure the user has
// to know about (a change not saved, a damaged workspace, a request refused). A failure wears a
// failure symbol and stays long enough to be read.
enum class ToastTone { confirmation, failure };

constexpr auto enumNames(ToastTone) {
    return std::array{std::pair{ToastTone::confirmation, "confirmation"},
                      std::pair{ToastTone::failure, "failure"}};
}

// How long a toast stays: a confirmation the store's own duration; a failure a second to notice
// it and then its characters at about 14 a second (a slow reading pace), never less than 6 s nor
// than a confirmation, and at most 20 s.
std::chrono::milliseconds toastLifetime(std::string_view message, ToastTone tone,
                                        std::chrono::milliseconds confirmation);

}  // namespace velnor
