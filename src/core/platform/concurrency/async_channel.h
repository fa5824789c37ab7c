#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "core/foundation/error.h"
#include "core/platform/concurrency/worker_thread.h"

namespace velnor {

// Thrown by AsyncChannel::next when the producer went away without finishing: a stream cut short
// must never read as a complete one.
class ChannelInterruptedError : public Error {
  public:
    ChannelInterruptedError()
        : Error("streamInterrupted", "The stream ended before it was complete.") {}
};

namespace detail {

template <typename T>
struct ChannelState {
    explicit ChannelState(std::size_t capacity) : capacity(capacity) {}

    std::mutex mutex;
    std::condition_variable_any changed;
    std::deque<T> items;
    const std::size_t capacity;
    bool finished = false;
    bool cancelled = false;
    std::exception_ptr error;
    std::stop_source stop;  // requested when the consumer cancels
};

}  // namespace detail

template <typename T>
class AsyncChannel;

// The producer's end of an AsyncChannel. Move-only. Releasing it without finish() ends the stream
// with ChannelInterruptedError.
template <typename T>
class ChannelSender {
  public:
    ChannelSender() = default;
    ChannelSender(ChannelSender&&) noexcept = default;
    ChannelSender& operator=(ChannelSender&& other) noexcept {
        if (this != &other) {
            interrupt();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~ChannelSender() { interrupt(); }

    // Delivers `value`. In a bounded channel, blocks while the buffer is full. False once the
    // consumer has cancelled (the value is dropped; the producer should stop) or after finish().
    bool push(T value) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] {
            return state_->cancelled || state_->finished || state_->items.size() < state_->capacity;
        });
        // cancel() requests the stop before it marks the state, so a producer woken by that
        // request must already be refused here.
        if (state_->cancelled || state_->finished || state_->stop.stop_requested())
            return false;
        state_->items.push_back(std::move(value));
        lock.unlock();
        state_->changed.notify_all();
        return true;
    }

    // Ends the stream: the consumer reads what is buffered, then the end (nullopt). Later calls
    // are ignored; the first ending wins.
    void finish() { end(nullptr); }
    // Ends the stream with an error: the consumer reads what is buffered, then gets `error`.
    void finish(std::exception_ptr error) {
        end(error ? std::move(error) : std::make_exception_ptr(ChannelInterruptedError()));
    }

    // Requested when the consumer cancels; hand it to the blocking calls that produce values.
    std::stop_token stopToken() const { return state_->stop.get_token(); }
    bool isCancelled() const { return state_->stop.stop_requested(); }

  private:
    friend class AsyncChannel<T>;
    explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state)
        : state_(std::move(state)) {}

    void end(std::exception_ptr error) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finished)
                return;
            state_->finished = true;
            state_->error = std::move(error);
        }
        state_->changed.notify_all();
    }

    void interrupt() noexcept {
        if (!state_)
            return;
        try {
            end(std::make_exception_ptr(ChannelInterruptedError()));
        } catch (...) {
            // Only allocation of the exception can fail here; the stream then stays open, and the
            // consumer's own cancellation still ends it.
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// A stream of values from a producer thread to a consumer: the consumer's next() blocks until a
// value arrives, returns nullopt at the end, and rethrows the error the producer finished with
// (every later call too). cancel() or releasing the consumer end cancels the producer: its stop
// token is requested and push() returns false from then on.
//
// The buffer is unbounded unless a capacity is given; with a capacity, push() blocks while the
// buffer is full (the producer runs no further ahead than the consumer reads). A streamed model
// reply uses the unbounded form: its producer is bounded by the network, and it must never stall
// a transfer on a slow reader.
template <typename T>
class AsyncChannel {
  public:
    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    // A channel and its producer's end, for producers driven by callbacks.
    static std::pair<ChannelSender<T>, AsyncChannel> open(std::size_t capacity = unbounded) {
        auto state = std::make_shared<detail::ChannelState<T>>(capacity == 0 ? 1 : capacity);
        return {ChannelSender<T>(state), AsyncChannel(state)};
    }

    // Runs `produce(ChannelSender<T>&)` on a worker of its own. Returning finishes the stream;
    // throwing finishes it with that exception. The consumer end owns the worker: releasing it
    // cancels the producer and waits for the worker to end.
    template <typename F>
    static AsyncChannel start(F&& produce, std::size_t capacity = unbounded) {
        auto [sender, channel] = open(capacity);
        channel.producer_ = detail::WorkerThread(
            [sender = std::move(sender), produce = std::forward<F>(produce)]() mutable {
                try {
                    produce(sender);
                    sender.finish();
                } catch (...) {
                    sender.finish(std::current_exception());
                }
            });
        return std::move(channel);
    }

    AsyncChannel() = default;
    AsyncChannel(AsyncChannel&&) noexcept = default;
    AsyncChannel& operator=(AsyncChannel&& other) noexcept {
        if (this != &other) {
            cancel();
            producer_ = std::move(other.producer_);
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~AsyncChannel() { cancel(); }

    // The next value; nullopt at the end of the stream or after cancel(). Rethrows the error the
    // producer finished with.
    std::optional<T> next() { return next(std::stop_token{}); }
    // As next(), but throws CancelledError when `stop` (the consumer's own token) is requested.
    std::optional<T> next(std::stop_token stop) {
        std::unique_lock lock(state_->mutex);
        const bool ready = state_->changed.wait(lock, stop, [&] {
            return state_->cancelled || state_->finished || !state_->items.empty();
        });
        if (!ready)
            throw CancelledError();
        if (state_->cancelled)
            return std::nullopt;
        if (!state_->items.empty()) {
            std::optional<T> value(std::move(state_->items.front()));
            state_->items.pop_front();
            lock.unlock();
            state_->changed.notify_all();  // room for a blocked producer
            return value;
        }
        if (state_->error)
            std::rethrow_exception(state_->error);
        return std::nullopt;
    }

    // Stops consuming: drops what is buffered, requests the producer's stop token and makes its
    // push() return false. Idempotent.
    void cancel() noexcept {
        if (!state_)
            return;
        // First, and outside the lock: stop callbacks run here and may reach back into the
        // channel. A producer refused by push() thus always finds its token requested.
        state_->stop.request_stop();
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->cancelled) {
                state_->cancelled = true;
                dropped.swap(state_->items);
            }
        }
        state_->changed.notify_all();
    }

  private:
    explicit AsyncChannel(std::shared_ptr<detail::ChannelState<T>> state)
        : state_(std::move(state)) {}

    std::shared_ptr<detail::ChannelState<T>> state_;
    detail::WorkerThread producer_;  // declared last: on release, cancel() runs before the join
};

}  // namespace velnor
