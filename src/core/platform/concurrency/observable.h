#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/platform/concurrency/thread_checker.h"

namespace velnor {

// Keeps one observation alive; releasing it (destruction, reset() or assignment) unsubscribes.
// Safe to release inside the callback it guards, and after the Observable is gone. Move-only.
class ObservationToken {
  public:
    ObservationToken() = default;
    explicit ObservationToken(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ObservationToken(ObservationToken&& other) noexcept
        : cancel_(std::exchange(other.cancel_, {})) {}
    ObservationToken& operator=(ObservationToken&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ObservationToken(const ObservationToken&) = delete;
    ObservationToken& operator=(const ObservationToken&) = delete;
    ~ObservationToken() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, {}))
            cancel();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

  private:
    std::function<void()> cancel_;
};

// Announces changes of a store, by aspect: a small enumeration per store, so an observer hears only
// about the parts it reads. Confined to the thread that created it (the main thread); debug builds
// assert it. Observers are called in subscription order; an observer added during a notification
// first hears the next one, and an observer removed during a notification is not called again.
template <typename Aspect>
class Observable {
  public:
    using Callback = std::function<void(Aspect)>;

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // Calls `callback` with every aspect announced until the token is released.
    [[nodiscard]] ObservationToken observe(Callback callback) {
        VELNOR_ASSERT_ON_THREAD(registry_->thread);
        const auto id = registry_->nextId++;
        registry_->observers.push_back(
            std::make_shared<Observer>(Observer{id, std::move(callback), true}));
        return ObservationToken([weak = std::weak_ptr<Registry>(registry_), id] {
            if (auto registry = weak.lock())
                registry->remove(id);
        });
    }

    // Calls `callback` only for the listed aspects.
    [[nodiscard]] ObservationToken observe(std::initializer_list<Aspect> aspects,
                                           std::function<void()> callback) {
        return observe(
            [wanted = std::vector<Aspect>(aspects), callback = std::move(callback)](Aspect aspect) {
                if (std::find(wanted.begin(), wanted.end(), aspect) != wanted.end())
                    callback();
            });
    }

    // Announces an in-place change of `aspect`.
    void notify(Aspect aspect) {
        VELNOR_ASSERT_ON_THREAD(registry_->thread);
        // Works on copies: a callback may subscribe, unsubscribe or even release this Observable.
        const auto registry = registry_;
        const auto observers = registry->observers;
        for (const auto& observer : observers) {
            if (observer->active)
                observer->callback(aspect);
        }
    }

    // Assigns `value` to `field` and announces `aspect`, only when the value really changed.
    // Returns whether it did.
    template <typename Field, typename Value>
    bool set(Field& field, Value&& value, Aspect aspect) {
        VELNOR_ASSERT_ON_THREAD(registry_->thread);
        if (field == value)
            return false;
        field = std::forward<Value>(value);
        notify(aspect);
        return true;
    }

    std::size_t observerCount() const { return registry_->observers.size(); }

  private:
    struct Observer {
        std::uint64_t id;
        Callback callback;
        bool active;
    };
    struct Registry {
        ThreadChecker thread;
        std::uint64_t nextId = 0;
        std::vector<std::shared_ptr<Observer>> observers;

        void remove(std::uint64_t id) {
            VELNOR_ASSERT_ON_THREAD(thread);
            auto it = std::find_if(observers.begin(), observers.end(),
                                   [&](const auto& observer) { return observer->id == id; });
            if (it == observers.end())
                return;
            (*it)->active = false;
            observers.erase(it);
        }
    };

    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
};

}  // namespace velnor
