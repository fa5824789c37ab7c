#pragma once

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace velnor::detail {

// The outcome of a piece of work: empty, a value, or the exception it threw. Shared by Task,
// SharedTask and MainExecutor::run so `void` and value results take one path.
template <typename T>
class ResultSlot {
    struct Done {};   // the value of a void result
    struct Taken {};  // take() has moved the outcome out
    using Value = std::conditional_t<std::is_void_v<T>, Done, T>;

  public:
    bool isSet() const { return state_.index() != 0; }

    template <typename F>
    void capture(F&& fn) noexcept {
        try {
            if constexpr (std::is_void_v<T>) {
                std::forward<F>(fn)();
                state_.template emplace<1>();
            } else {
                state_.template emplace<1>(std::forward<F>(fn)());
            }
        } catch (...) {
            state_.template emplace<2>(std::current_exception());
        }
    }

    void setError(std::exception_ptr error) { state_.template emplace<2>(std::move(error)); }

    // Moves the value out, or moves the exception out and rethrows it; once only. The taker holds
    // the only reference to the exception, so it is freed on the taker's thread
    // (ThreadSanitizer cannot see the uninstrumented reference count of std::exception_ptr).
    T take() {
        auto outcome = std::exchange(state_, Taken{});
        if (auto* error = std::get_if<2>(&outcome))
            std::rethrow_exception(std::move(*error));
        if (outcome.index() != 1)
            throw std::logic_error("the result was already taken");
        if constexpr (!std::is_void_v<T>)
            return std::move(std::get<1>(outcome));
    }

    // Copies the value out or rethrows the exception; the slot keeps its outcome.
    T copy() const {
        if (auto* error = std::get_if<2>(&state_))
            std::rethrow_exception(*error);
        if (state_.index() != 1)
            throw std::logic_error("the result was already taken");
        if constexpr (!std::is_void_v<T>)
            return std::get<1>(state_);
    }

  private:
    std::variant<std::monostate, Value, std::exception_ptr, Taken> state_;
};

}  // namespace velnor::detail
