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
        routes_.push_back({equalTo(aspect), [owner, notifySignals...](const Aspect&) {
                               ((owner->*notifySignals)(), ...);
                           }});
    }

    // When `aspect` is announced, runs `action` (for a view model that must recompute first).
    void on(Aspect aspect, std::function<void()> action) {
        routes_.push_back(
            {equalTo(aspect), [action = std::move(action)](const Aspect&) { action(); }});
    }

    // The same, handing `action` the aspect as announced: an aspect may carry a hint beyond what
    // it is matched by (the one message of a channel that changed in place, say).
    void on(Aspect aspect, std::function<void(const Aspect&)> action) {
        routes_.push_back({equalTo(aspect), std::move(action)});
    }

    // When an aspect that `matches` accepts is announced, runs `action` with it: for a family of
    // aspects, such as the messages of every channel.
    void onEach(std::function<bool(const Aspect&)> matches,
                std::function<void(const Aspect&)> action) {
        routes_.push_back({std::move(matches), std::move(action)});
    }

    // Runs the routes of `aspect` as if the store had announced it.
    void dispatch(const Aspect& aspect) const {
        for (const auto& route : routes_) {
            if (route.matches(aspect))
                route.run(aspect);
        }
    }

    // Stops listening; the routes stay.
    void detach() { tokens_.clear(); }

    // Stops listening and forgets the routes, for a view model that follows another channel.
    void clear() {
        tokens_.clear();
        routes_.clear();
    }

  private:
    struct Route {
        std::function<bool(const Aspect&)> matches;
        std::function<void(const Aspect&)> run;
    };

    static std::function<bool(const Aspect&)> equalTo(Aspect aspect) {
        return
            [aspect = std::move(aspect)](const Aspect& announced) { return announced == aspect; };
    }

    std::vector<Route> routes_;
    std::vector<ObservationToken> tokens_;
};

}  // namespace velnor
