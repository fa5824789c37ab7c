#pragma once

// How a view model hears its store: one bridge per store holds the observation tokens and turns
// each announced aspect into the Qt NOTIFY signals of the properties that read it, so a view model
// declares one line per aspect:
//
//     bridge_.on(AuthStoreAspect::phase, this, &AuthViewModel::phaseChanged,
//                &AuthViewModel::messageChanged);
//
// The bridge is a member of the view model declared after the store pointer: it unsubscribes
// before the store reference goes, and it never outlives the object whose signals it emits.

#include <functional>
#include <utility>
#include <vector>

#include "core/platform/concurrency/observable.h"

namespace velnor {

// Subscribes `callback` to every aspect `store` announces. The one place that knows how a store
// is observed: stores of the one shape offer observe() themselves, older ones their Observable.
template <typename Store, typename Callback>
[[nodiscard]] ObservationToken observeStore(Store& store, Callback&& callback) {
    if constexpr (requires { store.observe(std::forward<Callback>(callback)); })
        return store.observe(std::forward<Callback>(callback));
    else
        return store.changes().observe(std::forward<Callback>(callback));
}

template <typename Aspect>
class StoreBridge {
  public:
    StoreBridge() = default;
    StoreBridge(const StoreBridge&) = delete;
    StoreBridge& operator=(const StoreBridge&) = delete;

    // Starts listening to `store`; routes may be declared before or after.
    template <typename Store>
    void attach(Store& store) {
        tokens_.push_back(observeStore(store, [this](Aspect aspect) { dispatch(aspect); }));
    }

    // When `aspect` is announced, emits each of `notifySignals` on `owner`, in the order given.
    template <typename Owner, typename... Signals>
    void on(Aspect aspect, Owner* owner, Signals... notifySignals) {
        static_assert(sizeof...(Signals) > 0, "an aspect must notify at least one signal");
        routes_.push_back(
            {aspect, [owner, notifySignals...] { ((owner->*notifySignals)(), ...); }});
    }

    // When `aspect` is announced, runs `action` (for a view model that must recompute first).
    void on(Aspect aspect, std::function<void()> action) {
        routes_.push_back({aspect, std::move(action)});
    }

    // Runs the routes of `aspect` as if the store had announced it.
    void dispatch(Aspect aspect) const {
        for (const auto& route : routes_) {
            if (route.aspect == aspect)
                route.run();
        }
    }

    // Stops listening; the routes stay.
    void detach() { tokens_.clear(); }

  private:
    struct Route {
        Aspect aspect;
        std::function<void()> run;
    };

    std::vector<Route> routes_;
    std::vector<ObservationToken> tokens_;
};

}  // namespace velnor
