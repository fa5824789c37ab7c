#pragma once

#include <concepts>
#include <utility>

namespace velnor {

// A field of a dependencies record that has no default: a designated initialiser that leaves it
// out does not compile, so every construction says what it wants.
template <typename T>
class Required {
  public:
    template <std::convertible_to<T> U>
    Required(U&& value)  // NOLINT(google-explicit-constructor): stands in for a T
        : value_(std::forward<U>(value)) {}

    operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor)
    const T& get() const { return value_; }

  private:
    T value_;
};

}  // namespace velnor
