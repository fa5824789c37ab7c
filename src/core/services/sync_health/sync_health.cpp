/*
 * Wraps the channel and user-state sync services so that their calls tell a shared health object
 * how they went, and keeps that object's reports. A wrapped call runs the inner service on the
 * caller's thread, records the outcome and passes the result or exception on. Recording only posts
 * a task to the main executor; the task changes the loop's report through the observable. Channel
 * pushes are forwarded without a report.
 */
#include "core/services/sync_health/sync_health.h"

#include "core/foundation/error.h"

namespace velnor {

namespace {

constexpr std::string_view kChannelFailure = "Channel messages couldn't be fetched";
constexpr std::string_view kUserStateFailure = "Can't reach Velnor";

// Runs `call`, telling `health` how it went; a call stopped on purpose says nothing.
template <typename Call>
auto reported(SyncHealth& health, SyncLoop loop, std::string_view failure,
              const std::stop_token& stop, Call&& call) {
    try {
        auto result = call();
        health.recordSuccess(loop);
        return result;
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // A stop may also surface as some other exception, so the token is asked as well. The
        // recorded text is the fixed one given by the caller, never the exception's own; the
        // exception still reaches the caller.
        if (!stop.stop_requested())
            health.recordFailure(loop, std::string(failure));
        throw;
    }
}

class ReportingChannelSync final : public ChannelSyncing {
  public:
    ReportingChannelSync(std::shared_ptr<ChannelSyncing> inner, std::shared_ptr<SyncHealth> health)
        : inner_(std::move(inner)), health_(std::move(health)) {}

    // Goes straight to the inner service: a failed push leaves the channels report as the last
    // pull set it.
    void push(const Uuid& channelID, const std::vector<WorkspaceMessage>& messages,
              std::stop_token stop) override {
        inner_->push(channelID, messages, std::move(stop));
    }
    std::vector<WorkspaceMessage> pull(const Uuid& channelID, std::stop_token stop) override {
        // The token is not moved away as in push, because reported asks it again after a failure.
        return reported(*health_, SyncLoop::channels, kChannelFailure, stop,
                        [&] { return inner_->pull(channelID, stop); });
    }

  private:
    std::shared_ptr<ChannelSyncing> inner_;
    std::shared_ptr<SyncHealth> health_;
};

class ReportingUserStateSync final : public UserStateSyncing {
  public:
    ReportingUserStateSync(std::shared_ptr<UserStateSyncing> inner,
                           std::shared_ptr<SyncHealth> health)
        : inner_(std::move(inner)), health_(std::move(health)) {}

    VersionedRemoteUserState pullUserState(const std::string& userID,
                                           std::stop_token stop) override {
        return reported(*health_, SyncLoop::userState, kUserStateFailure, stop,
                        [&] { return inner_->pullUserState(userID, stop); });
    }
    UserStateCASResult compareAndSwapUserState(const std::string& userID,
                                               const RemoteUserState& state,
                                               std::int64_t expectedRevision,
                                               std::stop_token stop) override {
        // Any result returned without an exception counts as a success, whatever it says about the
        // swap, since the result is not looked at here.
        return reported(*health_, SyncLoop::userState, kUserStateFailure, stop, [&] {
            return inner_->compareAndSwapUserState(userID, state, expectedRevision, stop);
        });
    }

  private:
    std::shared_ptr<UserStateSyncing> inner_;
    std::shared_ptr<SyncHealth> health_;
};

}  // namespace

std::shared_ptr<SyncHealth> SyncHealth::create(MainExecutor& executor, const Clock& clock) {
    // The constructor is private, so std::make_shared cannot be used. Shared ownership is
    // required, because recording relies on weak_from_this.
    return std::shared_ptr<SyncHealth>(new SyncHealth(executor, clock));
}

SyncHealth::SyncHealth(MainExecutor& executor, const Clock& clock)
    : executor_(executor), clock_(clock) {}

void SyncHealth::recordSuccess(SyncLoop loop) {
    // The weak pointer keeps a waiting task from prolonging the object's life; an outcome that
    // arrives after its end is dropped.
    executor_.post([weak = weak_from_this(), loop] {
        if (auto self = weak.lock())
            self->apply(loop, std::nullopt);
    });
}

void SyncHealth::recordFailure(SyncLoop loop, std::string reason) {
    // The lambda is mutable so that the captured reason can be moved on and not copied.
    executor_.post([weak = weak_from_this(), loop, reason = std::move(reason)]() mutable {
        if (auto self = weak.lock())
            self->apply(loop, std::move(reason));
    });
}

const SyncReport& SyncHealth::report(SyncLoop loop) const {
    return loop == SyncLoop::userState ? userState_ : channels_;
}

// A failure keeps the last success time: a success at 10:00 and a failure at 10:05 leave both in
// the report, and the next success replaces the time and clears the failure.
void SyncHealth::apply(SyncLoop loop, std::optional<std::string> failure) {
    SyncReport next = report(loop);
    if (failure) {
        next.failure = std::move(failure);
    } else {
        next.lastSucceededAt = clock_.now();
        next.failure.reset();
    }
    // The field is chosen again because report() gives only a const reference, while set needs the
    // field itself.
    observable_.set(loop == SyncLoop::userState ? userState_ : channels_, std::move(next), loop);
}

std::shared_ptr<ChannelSyncing> reportingChannelSync(std::shared_ptr<ChannelSyncing> inner,
                                                     std::shared_ptr<SyncHealth> health) {
    return std::make_shared<ReportingChannelSync>(std::move(inner), std::move(health));
}

std::shared_ptr<UserStateSyncing> reportingUserStateSync(std::shared_ptr<UserStateSyncing> inner,
                                                         std::shared_ptr<SyncHealth> health) {
    return std::make_shared<ReportingUserStateSync>(std::move(inner), std::move(health));
}

}  // namespace velnor
