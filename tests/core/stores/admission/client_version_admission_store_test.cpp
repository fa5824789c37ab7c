// The admission store: one fetch at a time, the decision and staleness rules, failures reduced to
// support codes, late results of cancelled fetches dropped, and a fetch counter that never wraps.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/json/iso8601.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "tests/support/log_capture.h"

namespace velnor {

// Starts a store's fetch counter where no run of fetches could bring it in a test.
struct ClientVersionAdmissionStoreProbe {
    static void setGeneration(ClientVersionAdmissionStore& store, std::uint64_t generation) {
        store.generation_ = generation;
    }
};

namespace {

// Every store's counter starts at 0: callers cannot choose another start.
template <typename Store>
concept StartsItsCounterAnywhere = requires(typename Store::Dependencies d) {
    d.firstGeneration;
};
static_assert(!StartsItsCounterAnywhere<ClientVersionAdmissionStore>);

using Code = ClientVersionPolicyErrorCode;
using State = ClientVersionAdmissionState;
using Kind = State::Kind;
using Mode = ClientVersionPolicyMode;

ClientVersionPolicy policy(std::uint64_t revision, Mode mode = Mode::enforce,
                           std::uint64_t minimumBuild = 100,
                           const char* updatedAt = "2026-05-01T12:00:00Z") {
    return ClientVersionPolicy::make(revision, ClientVersionPlatform::linuxDesktop, mode, "2.4.0",
                                     minimumBuild, std::nullopt, *iso8601::parse(updatedAt));
}

struct ForeignError : std::runtime_error {
    ForeignError() : std::runtime_error("foreign") {}
};

// Answers each fetch with the next scripted outcome once the test releases it; until then the
// fetch waits (and ends with `unavailable` when stopped).
class ScriptedRepository final : public ClientVersionPolicyFetching {
  public:
    using Outcome = std::variant<ClientVersionPolicy, Code, ForeignError>;

    ClientVersionPolicy fetchPolicy(ClientVersionPlatform platform,
                                    std::stop_token stop) const override {
        std::unique_lock lock(mutex_);
        ++calls_;
        platforms_.push_back(platform);
        changed_.notify_all();
        if (!changed_.wait(lock, stop, [&] { return !outcomes_.empty(); }))
            throw ClientVersionPolicyError(Code::unavailable);
        const Outcome outcome = outcomes_.front();
        outcomes_.pop_front();
        if (const auto* p = std::get_if<ClientVersionPolicy>(&outcome))
            return *p;
        if (const auto* code = std::get_if<Code>(&outcome))
            throw ClientVersionPolicyError(*code);
        throw std::get<ForeignError>(outcome);
    }

    void answer(Outcome outcome) {
        std::lock_guard lock(mutex_);
        outcomes_.push_back(std::move(outcome));
        changed_.notify_all();
    }
    bool waitForCalls(int count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ >= count; });
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    mutable std::deque<Outcome> outcomes_;
    mutable int calls_ = 0;
    mutable std::vector<ClientVersionPlatform> platforms_;
};

struct Harness {
    ManualMainExecutor executor;
    std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>();
    std::shared_ptr<ClientVersionAdmissionStore> store;
    std::vector<State> seen;
    ObservationToken token;

    explicit Harness(bool requiresCheck = true, std::string version = "2.4.0",
                     std::string build = "100", std::uint64_t firstGeneration = 0) {
        store = ClientVersionAdmissionStore::create({
            .requiresCheck = requiresCheck,
            .platform = ClientVersionPlatform::linuxDesktop,
            .shortVersion = std::move(version),
            .build = std::move(build),
            .repository = repository,
            .executor = executor,
        });
        if (firstGeneration != 0)  // else the store's own start is what is tested
            ClientVersionAdmissionStoreProbe::setGeneration(*store, firstGeneration);
        token = store->observe({ClientVersionAdmissionAspect::state},
                               [this] { seen.push_back(store->state()); });
    }

    // Answers the running fetch and waits until the store has taken the answer.
    void answer(ScriptedRepository::Outcome outcome) {
        repository->answer(std::move(outcome));
        ASSERT_TRUE(executor.runUntil([&] { return !store->isFetching(); }));
    }
    void check(ScriptedRepository::Outcome outcome) {
        store->recheck();
        answer(std::move(outcome));
    }
};

TEST(ClientVersionAdmissionStore, ABypassedLaunchNeverAsks) {
    Harness h(false);
    EXPECT_EQ(h.store->state(), State::bypassed());
    EXPECT_TRUE(h.store->state().admitsClient());
    h.store->recheck();
    h.store->cancel();
    h.executor.runUntilIdle();
    EXPECT_EQ(h.store->state(), State::bypassed());
    EXPECT_EQ(h.repository->calls(), 0);
    EXPECT_TRUE(h.seen.empty());
}

TEST(ClientVersionAdmissionStore, AnUnparsableOwnVersionFailsWithoutAsking) {
    for (const auto& [version, build] :
         std::vector<std::pair<std::string, std::string>>{{"2.4", "100"}, {"2.4.0", ""}}) {
        Harness h(true, version, build);
        EXPECT_EQ(h.store->state(), State::checking());
        h.store->recheck();
        EXPECT_EQ(h.store->state(), State::failed("CLIENT-POLICY-003"));
        EXPECT_EQ(h.store->generation(), 0u);
        EXPECT_EQ(h.repository->calls(), 0);
    }
}

TEST(ClientVersionAdmissionStore, DecidesFromTheFetchedPolicy) {
    Harness admitted;
    admitted.check(policy(1));
    EXPECT_EQ(admitted.store->state(), State::allowed(policy(1)));
    EXPECT_EQ(admitted.store->verifiedPolicy(), policy(1));
    EXPECT_EQ(admitted.seen, (std::vector<State>{State::allowed(policy(1))}));

    Harness old(true, "2.3.9", "500");
    old.check(policy(1));
    EXPECT_EQ(old.store->state(), State::updateRequired(policy(1)));
    EXPECT_FALSE(old.store->state().admitsClient());
    EXPECT_EQ(old.store->state().policy, policy(1));

    Harness observed(true, "0.0.1", "1");
    observed.check(policy(1, Mode::observe));
    EXPECT_EQ(observed.store->state(), State::allowed(policy(1, Mode::observe)));
}

TEST(ClientVersionAdmissionStore, FailuresBecomeSupportCodes) {
    const std::vector<std::pair<ScriptedRepository::Outcome, std::string>> cases = {
        {Code::unavailable, "CLIENT-POLICY-001"},
        {Code::invalidResponse, "CLIENT-POLICY-002"},
        {ForeignError(), "CLIENT-POLICY-001"},
    };
    for (const auto& [outcome, code] : cases) {
        testing::LogCapture log;
        Harness h;
        h.check(outcome);
        EXPECT_EQ(h.store->state(), State::failed(code));
        EXPECT_FALSE(h.store->state().admitsClient());
        // A failure that is not the policy's own says in the log what it was.
        if (std::holds_alternative<ForeignError>(outcome)) {
            EXPECT_NE(log.text().find("version policy not fetched: "), std::string::npos);
            EXPECT_NE(log.text().find("ForeignError: foreign"), std::string::npos);
        }
    }
}

TEST(ClientVersionAdmissionStore, OneFetchAtATime) {
    Harness h;
    h.store->recheck();
    h.store->recheck();
    h.store->retry();
    ASSERT_TRUE(h.repository->waitForCalls(1));
    EXPECT_EQ(h.store->generation(), 1u);
    h.answer(policy(1));
    EXPECT_EQ(h.repository->calls(), 1);
    // Announced once: checking was already the state.
    EXPECT_EQ(h.seen, (std::vector<State>{State::allowed(policy(1))}));
}

TEST(ClientVersionAdmissionStore, ACancelledFetchChangesNothingWhenItAnswersLate) {
    Harness h;
    h.check(policy(1));
    // Its answer is already on the way back to the main thread when the cancel comes.
    h.store->recheck();
    h.repository->answer(policy(2));
    ASSERT_TRUE(h.executor.waitForPending(1));
    h.store->cancel();
    EXPECT_EQ(h.store->state(), State::checking());
    EXPECT_FALSE(h.store->isFetching());
    h.executor.runUntilIdle();
    EXPECT_EQ(h.store->state(), State::checking());
    EXPECT_EQ(h.store->verifiedPolicy(), policy(1));

    // A cancel while the fetch still waits stops it.
    h.store->recheck();
    ASSERT_TRUE(h.repository->waitForCalls(3));
    h.store->cancel();
    // The stopped call must have left before the next answer is scripted, or it could take it.
    joinAbandonedWorkers();
    h.executor.runUntilIdle();
    EXPECT_EQ(h.store->state(), State::checking());

    h.check(Code::invalidResponse);
    EXPECT_EQ(h.repository->calls(), 4);
    EXPECT_EQ(h.store->state(), State::failed("CLIENT-POLICY-002"));
}

TEST(ClientVersionAdmissionStore, AStalePolicyNeverReplacesTheVerifiedOne) {
    Harness h;
    h.check(policy(5));
    h.check(policy(4));
    EXPECT_EQ(h.store->state(), State::failed("CLIENT-POLICY-004"));
    EXPECT_EQ(h.store->verifiedPolicy(), policy(5));
    h.check(policy(5));
    EXPECT_EQ(h.store->state(), State::allowed(policy(5)));
    h.check(policy(5, Mode::enforce, 101));
    EXPECT_EQ(h.store->state(), State::failed("CLIENT-POLICY-004"));
    EXPECT_EQ(h.store->verifiedPolicy(), policy(5));
    // A newer revision moves the reference on.
    h.check(policy(6, Mode::enforce, 100, "2026-06-01T12:00:00Z"));
    EXPECT_EQ(h.store->verifiedPolicy(), policy(6, Mode::enforce, 100, "2026-06-01T12:00:00Z"));
}

TEST(ClientVersionAdmissionStore, TheSameStateIsNotAnnouncedAgain) {
    Harness h;
    h.check(policy(1));
    h.check(policy(1));  // checking, then the same allowed state
    EXPECT_EQ(h.seen, (std::vector<State>{State::allowed(policy(1)), State::checking(),
                                          State::allowed(policy(1))}));
    h.store->cancel();
    h.store->cancel();
    EXPECT_EQ(h.seen.size(), 4u);
}

TEST(ClientVersionAdmissionStore, TheFetchCounterStopsAtItsMaximum) {
    const auto max = ClientVersionAdmissionStore::maximumGeneration;
    Harness h(true, "2.4.0", "100", max - 1);
    h.check(policy(1));
    EXPECT_EQ(h.store->generation(), max);
    EXPECT_EQ(h.store->state(), State::allowed(policy(1)));

    // No further fetch: the counter would have to wrap. The client is not admitted on a stale
    // answer meanwhile.
    h.store->recheck();
    EXPECT_EQ(h.store->generation(), max);
    EXPECT_FALSE(h.store->isFetching());
    EXPECT_EQ(h.store->state(), State::failed("CLIENT-POLICY-001"));
    EXPECT_EQ(h.repository->calls(), 1);

    h.store->cancel();
    EXPECT_EQ(h.store->generation(), max);
    EXPECT_EQ(h.store->state(), State::checking());
}

TEST(ClientVersionAdmissionStore, ACancelAtTheMaximumStillDropsTheRunningFetch) {
    const auto max = ClientVersionAdmissionStore::maximumGeneration;
    Harness h(true, "2.4.0", "100", max - 1);
    h.store->recheck();
    ASSERT_EQ(h.store->generation(), max);
    h.repository->answer(policy(1));
    ASSERT_TRUE(h.executor.waitForPending(1));
    h.store->cancel();  // cannot move the counter, so the fetch itself is what it forgets
    EXPECT_EQ(h.store->generation(), max);
    h.executor.runUntilIdle();
    EXPECT_EQ(h.store->state(), State::checking());
}

TEST(ClientVersionAdmissionStore, ReleasingTheStoreDuringAFetchDropsItsResult) {
    Harness h;
    h.store->recheck();
    ASSERT_TRUE(h.repository->waitForCalls(1));
    h.token.reset();
    h.store.reset();
    h.repository->answer(policy(1));
    EXPECT_EQ(h.executor.runUntilIdle(), 0u);
}

}  // namespace
}  // namespace velnor
