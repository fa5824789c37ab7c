#pragma once

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace velnor::detail {

// The outcome of a piece of work: empty, a value, or the exception it threw. Shared by Task,
// SharedTask and MainExecutor::run so `void` and value results take one path.
template <typename T>
class ResultSlot {
public:
    bool isSet() const { return state_.index() != 0; }

    template <typename F>
    void capture(F&& fn) noexcept {
        try {
            state_.template emplace<1>(std::forward<F>(fn)());
        } catch (...) {
            state_.template emplace<2>(std::current_exception());
        }
    }

    void setError(std::exception_ptr error) { state_.template emplace<2>(std::move(error)); }

    // Moves the value out, or moves the exception out and rethrows it. The taker then holds the
    // only reference to the exception, so it is freed on the taker's thread (ThreadSanitizer
    // cannot see the uninstrumented reference count of std::exception_ptr).
    T take() {
        if (auto* error = std::get_if<2>(&state_)) {
            std::exception_ptr taken = std::move(*error);
            std::rethrow_exception(taken);
        }
        return std::move(std::get<1>(state_));
    }

    // Copies the value out or rethrows the exception; the slot keeps its outcome.
    T copy() const {
        if (auto* error = std::get_if<2>(&state_)) std::rethrow_exception(*error);
        return std::get<1>(state_);
    }

private:
    std::variant<std::monostate, T, std::exception_ptr> state_;
};

template <>
class ResultSlot<void> {
public:
    bool isSet() const { return done_ || error_; }

    template <typename F>
    void capture(F&& fn) noexcept {
        try {
            std::forward<F>(fn)();
            done_ = true;
        } catch (...) {
            error_ = std::current_exception();
        }
    }

    void setError(std::exception_ptr error) { error_ = std::move(error); }

    void take() {
        if (error_) {
            std::exception_ptr taken = std::move(error_);
            std::rethrow_exception(taken);
        }
    }
    void copy() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    bool done_ = false;
    std::exception_ptr error_;
};

}  // namespace velnor::detail
