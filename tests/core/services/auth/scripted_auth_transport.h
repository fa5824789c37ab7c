/*
 * Parks each token call on a shared mutex and condition variable until an answer of its kind is
 * queued or its stop token fires. Arrivals are counted per kind, so a test can wait for a call to
 * be in flight before it acts.
 */
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>

#include "core/foundation/error.h"
#include "core/services/auth/auth_session.h"

namespace velnor::testing {

// An AuthTokenTransport whose calls block until the test answers them, so races are arranged
// step by step. Every call honours its stop token.
class ScriptedAuthTransport final : public AuthTokenTransport {
  public:
    using Answer = std::function<SupabaseSession()>;

    SupabaseSession exchange(const SecretString& code, const SecretString&,
                             std::stop_token stop) override {
        return wait(exchanges_, code.reveal(), stop);
    }
    SupabaseSession refresh(const SecretString& token, std::stop_token stop) override {
        return wait(refreshes_, token.reveal(), stop);
    }
    void logout(const SecretString& token, std::stop_token stop) override {
        wait(logouts_, token.reveal(), stop);
    }

    // Answers the oldest waiting call of that kind (waiting for it to arrive).
    void answerRefresh(Answer answer) { answer_(refreshes_, std::move(answer)); }
    void answerExchange(Answer answer) { answer_(exchanges_, std::move(answer)); }
    void answerLogout(Answer answer) { answer_(logouts_, std::move(answer)); }

    int refreshCount() const { return count(refreshes_); }
    int logoutCount() const { return count(logouts_); }
    bool waitForRefreshes(int n) { return waitFor(refreshes_, n); }
    bool waitForExchanges(int n) { return waitFor(exchanges_, n); }
    bool waitForLogouts(int n) { return waitFor(logouts_, n); }

  private:
    // One per call type, guarded by mutex_. The arrival count never goes down, so waits are for a
    // total since construction.
    struct Kind {
        int arrived = 0;
        int answered = 0;
        std::deque<Answer> answers;
    };

    SupabaseSession wait(Kind& kind, const std::string&, std::stop_token stop) {
        std::unique_lock lock(mutex_);
        ++kind.arrived;
        // Calls and test-side waiters sleep on the same condition variable with different
        // conditions, so all of them must be woken.
        changed_.notify_all();
        // Comes back false only when a stop was requested and no answer is queued; an answer
        // already there wins over the stop.
        if (!changed_.wait(lock, stop, [&] { return !kind.answers.empty(); }))
            throw CancelledError();
        auto answer = std::move(kind.answers.front());
        kind.answers.pop_front();
        // The answer runs on the calling thread and may throw or call back into this object, which
        // would deadlock if the lock were still held.
        lock.unlock();
        return answer();
    }
    // Queues and returns at once, so an answer may also be given before its call arrives.
    void answer_(Kind& kind, Answer answer) {
        std::unique_lock lock(mutex_);
        kind.answers.push_back(std::move(answer));
        changed_.notify_all();
    }
    int count(const Kind& kind) const {
        std::lock_guard lock(mutex_);
        return kind.arrived;
    }
    bool waitFor(Kind& kind, int n) {
        std::unique_lock lock(mutex_);
        // After ten seconds this gives false, so a missing call fails the test instead of hanging
        // it.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return kind.arrived >= n; });
    }

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    Kind exchanges_, refreshes_, logouts_;
};

}  // namespace velnor::testing
