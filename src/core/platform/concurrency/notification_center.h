#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/platform/concurrency/observable.h"

namespace velnor {

// The application's in-process notifications, by name, with no object and no payload: a view
// asks for something the application answers (a sign-out) without holding what answers it.
// Confined to the main thread, as the Observable underneath; observers are called in order, at
// once, from post().
class NotificationCenter {
  public:
    void post(std::string_view name) { posts_.notify(std::string(name)); }

    // Calls `callback` for every notification posted under `name` until the token is released.
    [[nodiscard]] ObservationToken observe(std::string name, std::function<void()> callback) {
        return posts_.observe(
            [name = std::move(name), callback = std::move(callback)](const std::string& posted) {
                if (posted == name)
                    callback();
            });
    }

  private:
    Observable<std::string> posts_;
};

// Asks the application to sign the person out; it does so only while this build is admitted.
inline constexpr std::string_view kSignOutRequestedNotification = "velnor.signOutRequested";

}  // namespace velnor
