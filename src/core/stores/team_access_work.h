#pragma once

// How the team-access stores run a repository call: on a worker Task, with the outcome hopped back
// to the main thread for a store that still exists. A cancelled call, or one whose store is gone,
// posts nothing.

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/stores/store_support.h"
#include "core/tenancy/invite_error.h"

namespace velnor {

template <typename T>
struct TeamAccessOutcome {
    std::optional<T> value;
    std::optional<InviteError> error;
};
template <>
struct TeamAccessOutcome<void> {
    bool succeeded = false;
    std::optional<InviteError> error;
};

namespace team_access_detail {

// Runs `work(stop)`; anything thrown that is not an InviteError becomes one of code `unknown`.
template <typename T, typename Work>
std::optional<TeamAccessOutcome<T>> capture(Work& work, const std::stop_token& stop) {
    TeamAccessOutcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            work(stop);
            outcome.succeeded = true;
        } else {
            outcome.value = work(stop);
        }
    } catch (const CancelledError&) {
        return std::nullopt;
    } catch (const InviteError& error) {
        outcome.error = error;
    } catch (...) {
        log::warning("team-access", "team access request failed: {}", describeCurrentException());
        outcome.error = InviteError(InviteError::Code::unknown);
    }
    if (stop.stop_requested())
        return std::nullopt;
    return outcome;
}

}  // namespace team_access_detail

// Starts `work(stop) -> T` on a worker; `done(store, outcome)` runs on the main thread unless the
// store is gone or the task was cancelled first.
template <typename T, typename Store, typename Work, typename Done>
Task<void> startTeamAccessWork(std::shared_ptr<StoreMainHop> hop, std::weak_ptr<Store> weak,
                               Work work, Done done) {
    return Task<void>([hop = std::move(hop), weak = std::move(weak), work = std::move(work),
                       done = std::move(done)](std::stop_token stop) mutable {
        auto outcome = team_access_detail::capture<T>(work, stop);
        if (!outcome)
            return;
        // The completion moves to the main thread with the outcome, so the worker keeps no copy:
        // it may hold the last share of a store confined to the main thread.
        hop->post([weak, outcome = std::move(*outcome), done = std::move(done)]() mutable {
            if (auto self = weak.lock())
                done(*self, std::move(outcome));
        });
    });
}

// Untracked work (load-more pages, actions): released with the store, which stops it.
class TaskBag {
  public:
    void add(Task<void> task) {
        std::erase_if(tasks_, [](const Task<void>& t) { return t.isFinished(); });
        tasks_.push_back(std::move(task));
    }
    void cancelAll() {
        for (auto& task : tasks_)
            task.cancel();
    }

  private:
    std::vector<Task<void>> tasks_;
};

}  // namespace velnor
