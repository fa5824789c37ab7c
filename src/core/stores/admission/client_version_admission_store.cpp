/*
 * Runs the version check as a small state machine on one checked thread. `recheck` starts a task
 * that fetches the policy, the task posts its outcome back through the executor, and `finish` and
 * `accept` turn that outcome into the published state. `generation_` and `inFlight_` together
 * decide whether an arriving outcome still counts, so `cancel` and `recheck` both move the
 * counter. The installed version is parsed once at construction and every decision is made against
 * it.
 */
#include "core/stores/admission/client_version_admission_store.h"

#include <cassert>
#include <stdexcept>
#include <utility>
#include <variant>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"

namespace velnor {

namespace {
using Code = ClientVersionPolicyErrorCode;
}  // namespace

// What a fetch brought back: a policy, or the error code its failure reduces to.
struct ClientVersionAdmissionStore::FetchOutcome {
    std::variant<ClientVersionPolicy, Code> value;
};

std::shared_ptr<ClientVersionAdmissionStore> ClientVersionAdmissionStore::create(
    Dependencies dependencies) {
    if (!dependencies.repository)
        throw std::invalid_argument("the admission store needs a policy repository");
    // The constructor is private, so `make_shared` cannot reach it. The object must be owned by a
    // `shared_ptr` because `recheck` hands `weak_from_this` to its task.
    return std::shared_ptr<ClientVersionAdmissionStore>(
        new ClientVersionAdmissionStore(std::move(dependencies)));
}

// The starting state is read from `deps_`, not from the parameter, which has already been moved
// from; `deps_` must therefore stay declared before `state_`.
ClientVersionAdmissionStore::ClientVersionAdmissionStore(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      state_(deps_.requiresCheck ? ClientVersionAdmissionState::checking()
                                 : ClientVersionAdmissionState::bypassed()) {
    try {
        installedVersion_ = InstalledClientVersion::make(deps_.shortVersion, deps_.build);
    } catch (const ClientVersionPolicyError&) {
        // An unparsable version does not stop construction. It stays empty, and `recheck` reports
        // it as a failure when a check is required.
        installedVersion_.reset();
    }
}

ClientVersionAdmissionStore::~ClientVersionAdmissionStore() {
    if (inFlight_)
        inFlight_->cancel();
}

ObservationToken ClientVersionAdmissionStore::observe(
    std::function<void(ClientVersionAdmissionAspect)> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(std::move(callback));
}

ObservationToken ClientVersionAdmissionStore::observe(
    std::initializer_list<ClientVersionAdmissionAspect> aspects, std::function<void()> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return changes_.observe(aspects, std::move(callback));
}

const ClientVersionAdmissionState& ClientVersionAdmissionStore::state() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_;
}

const std::optional<ClientVersionPolicy>& ClientVersionAdmissionStore::verifiedPolicy() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return verifiedPolicy_;
}

bool ClientVersionAdmissionStore::requiresCheck() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return deps_.requiresCheck;
}

bool ClientVersionAdmissionStore::isFetching() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return inFlight_.has_value();
}

std::uint64_t ClientVersionAdmissionStore::generation() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return generation_;
}

void ClientVersionAdmissionStore::setState(ClientVersionAdmissionState state) {
    changes_.set(state_, std::move(state), ClientVersionAdmissionAspect::state);
}

void ClientVersionAdmissionStore::recheck() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!deps_.requiresCheck) {
        setState(ClientVersionAdmissionState::bypassed());
        return;
    }
    // A call during a running fetch changes nothing: neither the state nor the generation moves,
    // and the first fetch still answers.
    if (inFlight_)
        return;
    if (!installedVersion_) {
        setState(ClientVersionAdmissionState::failed(
            std::string(ClientVersionPolicyError::supportCode(Code::invalidLocalVersion))));
        return;
    }
    // Tested before the increment below, which at the maximum would wrap to 0.
    if (generation_ == maximumGeneration) {
        log::error("admission", "version check refused: the fetch counter is exhausted");
        setState(ClientVersionAdmissionState::failed(
            std::string(ClientVersionPolicyError::supportCode(Code::unavailable))));
        return;
    }
    const std::uint64_t generation = ++generation_;
    // This also replaces an earlier `allowed`, so the client is held again until the new answer
    // arrives.
    setState(ClientVersionAdmissionState::checking());
    // The task takes copies and a weak pointer, never `this`, so a running fetch does not keep the
    // store alive. The executor is captured by reference and must outlive the task.
    inFlight_.emplace([weak = weak_from_this(), repository = deps_.repository,
                       platform = deps_.platform, &executor = deps_.executor,
                       generation](std::stop_token stop) {
        FetchOutcome outcome{Code::unavailable};
        try {
            outcome.value = repository->fetchPolicy(platform, stop);
        } catch (const ClientVersionPolicyError& error) {
            outcome.value = error.kind();
        } catch (...) {
            // Anything that is not a policy error means no policy was obtained.
            log::warning("admission", "version policy not fetched: {}", describeCurrentException());
            outcome.value = Code::unavailable;
        }
        if (stop.stop_requested())
            return;  // cancelled or the store is going: nobody wants the answer
        executor.post([weak, generation, outcome = std::move(outcome)] {
            if (auto self = weak.lock())
                self->finish(generation, outcome);
        });
    });
}

void ClientVersionAdmissionStore::retry() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    recheck();
}

void ClientVersionAdmissionStore::cancel() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Moves the counter so that an outcome already posted no longer matches. If fetch 4 is
    // cancelled the counter becomes 5 and the next `recheck` uses 6, so a late outcome carrying 4
    // is dropped in `finish`.
    if (generation_ != maximumGeneration)
        ++generation_;
    if (inFlight_) {
        inFlight_->cancel();
        inFlight_.reset();
    }
    if (deps_.requiresCheck)
        setState(ClientVersionAdmissionState::checking());
}

void ClientVersionAdmissionStore::finish(std::uint64_t generation, const FetchOutcome& outcome) {
    // Only the running fetch may answer: a cancel clears it even when the counter could not move.
    if (!inFlight_ || generation != generation_)
        return;
    // Cleared before any state is published, so an observer reacting to the result sees no fetch
    // running and may call `recheck` again.
    inFlight_.reset();
    if (const auto* policy = std::get_if<ClientVersionPolicy>(&outcome.value)) {
        accept(*policy);
        return;
    }
    const Code code = std::get<Code>(outcome.value);
    log::error("admission", "version check failed: {}",
               ClientVersionPolicyError::supportCode(code));
    setState(ClientVersionAdmissionState::failed(
        std::string(ClientVersionPolicyError::supportCode(code))));
}

void ClientVersionAdmissionStore::accept(const ClientVersionPolicy& policy) {
    // A refused policy does not replace `verifiedPolicy_`; later answers are still compared with
    // the last accepted one.
    if (verifiedPolicy_ && policy.isStale(*verifiedPolicy_)) {
        log::error("admission", "version check refused a stale policy (revision {} after {})",
                   policy.revision, verifiedPolicy_->revision);
        setState(ClientVersionAdmissionState::failed(
            std::string(ClientVersionPolicyError::supportCode(Code::staleResponse))));
        return;
    }
    // Stored before the state changes, so observers of the state already find the matching policy.
    // A policy that demands an update is recorded too.
    changes_.set(verifiedPolicy_, std::optional<ClientVersionPolicy>(policy),
                 ClientVersionAdmissionAspect::verifiedPolicy);
    // Holds because `recheck` starts no fetch without a parsed version.
    assert(installedVersion_);
    setState(policy.admission(*installedVersion_) == ClientVersionPolicyDecision::updateRequired
                 ? ClientVersionAdmissionState::updateRequired(policy)
                 : ClientVersionAdmissionState::allowed(policy));
}

}  // namespace velnor
