#pragma once

// How the session store runs a repository call: on a worker Task, with the outcome hopped back to
// the main executor for a store that still exists. A call that was stopped posts nothing; the
// store checks its request generation before using what arrives.

#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "core/foundation/error.h"
#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/stores/store_support.h"
#include "core/tenancy/workspace_access_error.h"

namespace velnor::session_work {

template <typename T>
struct Outcome {
    // The answer; `std::monostate`-like `true` for calls without one.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::optional<WorkspaceAccessError> accessError;  // else, without a value: any other error
};

template <typename T, typename Work>
std::optional<Outcome<T>> capture(Work& work, const std::stop_token& stop) {
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            work(stop);
            outcome.value = true;
        } else {
            outcome.value = work(stop);
        }
    } catch (const CancelledError&) {
        return std::nullopt;
    } catch (const WorkspaceAccessError& error) {
        outcome.accessError = error;
    } catch (...) {
        log::warning("session", "workspace access failed: {}", describeCurrentException());
    }
    if (stop.stop_requested())
        return std::nullopt;
    return outcome;
}

// Starts `work(stop) -> T` on a worker; `done(store, outcome)` runs on the main thread unless the
// store is gone or the work was stopped first.
template <typename T, typename Store, typename Work, typename Done>
Task<void> start(std::shared_ptr<StoreMainHop> hop, std::weak_ptr<Store> weak, Work work,
                 Done done) {
    return Task<void>([hop = std::move(hop), weak = std::move(weak), work = std::move(work),
                       done = std::move(done)](std::stop_token stop) mutable {
        auto outcome = capture<T>(work, stop);
        if (!outcome)
            return;
        hop->post([weak, outcome = std::move(*outcome), done]() mutable {
            if (auto self = weak.lock())
                done(*self, std::move(outcome));
        });
    });
}

// Stops the task's work and lets it go; its late outcome is dropped by the generation check.
inline void cancelAndClear(Task<void>& task) {
    if (task.isValid())
        task.cancel();
    task = Task<void>();
}

}  // namespace velnor::session_work
