#pragma once

// Says whether this build of the application may run. Owns at most one policy fetch at a time,
// applies the decision and staleness rules, remembers the last accepted policy for the life of the
// process, and publishes one admission state. It never retries by itself and never falls back to
// an earlier policy: a failure leaves the client unadmitted until a later check succeeds.
//
//   auto admission = ClientVersionAdmissionStore::create({.requiresCheck = true, ...});
//   auto token = admission->observe({ClientVersionAdmissionAspect::state}, [&] { redraw(); });
//   admission->recheck();  // at launch, and whenever the application becomes active

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/services/release/client_version_policy_repository.h"
#include "core/stores/admission/client_version_admission_state.h"

namespace velnor {

enum class ClientVersionAdmissionAspect { state, verifiedPolicy };

class ClientVersionAdmissionStore
    : public std::enable_shared_from_this<ClientVersionAdmissionStore> {
  public:
    static constexpr std::uint64_t maximumGeneration = std::numeric_limits<std::uint64_t>::max();

    struct Dependencies {
        bool requiresCheck = true;
        ClientVersionPlatform platform = ClientVersionPlatform::linuxDesktop;
        // This build's marketing version and build number; unparsable ones fail every check
        // with "CLIENT-POLICY-003" without asking the backend.
        std::string shortVersion;
        std::string build;
        // Never null: the unavailable repository stands in when there is no backend.
        std::shared_ptr<const ClientVersionPolicyFetching> repository;
        MainExecutor& executor;
    };

    // Starts `checking` when a check is required, else `bypassed`; fetches nothing yet.
    static std::shared_ptr<ClientVersionAdmissionStore> create(Dependencies dependencies);
    ClientVersionAdmissionStore(const ClientVersionAdmissionStore&) = delete;
    ClientVersionAdmissionStore& operator=(const ClientVersionAdmissionStore&) = delete;
    // Stops the running fetch; its late result is dropped.
    ~ClientVersionAdmissionStore();

    [[nodiscard]] ObservationToken observe(
        std::function<void(ClientVersionAdmissionAspect)> callback);
    [[nodiscard]] ObservationToken observe(
        std::initializer_list<ClientVersionAdmissionAspect> aspects,
        std::function<void()> callback);

    const ClientVersionAdmissionState& state() const;
    // The last policy accepted in this process: the reference of the staleness rule.
    const std::optional<ClientVersionPolicy>& verifiedPolicy() const;
    bool requiresCheck() const;
    bool isFetching() const;
    std::uint64_t generation() const;

    // Starts a fetch when one is due: a check is required and none is running. The counter never
    // wraps: once it has reached its maximum, no further fetch starts and the state is `failed`
    // with "CLIENT-POLICY-001", so the client stays unadmitted rather than trusting a result a
    // reused generation could mistake for current.
    void recheck();
    // The same as recheck(), for retry buttons.
    void retry();
    // Abandons the running fetch; the state goes back to `checking` when a check is required.
    // At the counter's maximum the fetch is still abandoned and the counter stays there.
    void cancel();

  private:
    struct FetchOutcome;
    // Tests of the counter's upper end start it near its maximum; only they define this.
    friend struct ClientVersionAdmissionStoreProbe;

    explicit ClientVersionAdmissionStore(Dependencies dependencies);

    void finish(std::uint64_t generation, const FetchOutcome& outcome);
    void accept(const ClientVersionPolicy& policy);
    void setState(ClientVersionAdmissionState state);

    ThreadChecker thread_;
    Dependencies deps_;
    Observable<ClientVersionAdmissionAspect> changes_;
    ClientVersionAdmissionState state_;
    std::optional<ClientVersionPolicy> verifiedPolicy_;
    std::optional<InstalledClientVersion> installedVersion_;
    std::optional<Task<void>> inFlight_;
    std::uint64_t generation_ = 0;
};

}  // namespace velnor
