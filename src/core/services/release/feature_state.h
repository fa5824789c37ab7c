#pragma once

// What a feature tells its views it can show: not offered, loading, empty, ready (with how fresh
// the data is), degraded, denied to this member, offline or failed, with the fixed wording of each
// reason. Plain values only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/foundation/timestamp.h"
#include "core/models/environment_policy.h"
#include "core/platform/json/json_support.h"

namespace velnor {

enum class AvailabilityReason {
    notInPlan,
    disabledByOperator,
    providerNotConfigured,
    workspacePolicy,
    clientUpgradeRequired,
    notLaunched,
};

constexpr auto enumNames(AvailabilityReason) {
    using R = AvailabilityReason;
    return std::array{std::pair{R::notInPlan, "notInPlan"},
                      std::pair{R::disabledByOperator, "disabledByOperator"},
                      std::pair{R::providerNotConfigured, "providerNotConfigured"},
                      std::pair{R::workspacePolicy, "workspacePolicy"},
                      std::pair{R::clientUpgradeRequired, "clientUpgradeRequired"},
                      std::pair{R::notLaunched, "notLaunched"}};
}

std::string_view headline(AvailabilityReason reason);
std::string_view nextStep(AvailabilityReason reason);

struct DenialReason {
    enum class Code {
        notAMember,
        insufficientRole,
        membershipRevoked,
        requiresReauthentication,
        missingCapability,
    };

    Code code = Code::insufficientRole;
    std::optional<std::string> requiredCapability;

    // Depend on the code alone; the capability is never shown.
    std::string_view headline() const;
    std::string_view detail() const;

    bool operator==(const DenialReason&) const = default;
};

constexpr auto enumNames(DenialReason::Code) {
    using C = DenialReason::Code;
    return std::array{std::pair{C::notAMember, "notAMember"},
                      std::pair{C::insufficientRole, "insufficientRole"},
                      std::pair{C::membershipRevoked, "membershipRevoked"},
                      std::pair{C::requiresReauthentication, "requiresReauthentication"},
                      std::pair{C::missingCapability, "missingCapability"}};
}

// {"code": ..., "requiredCapability": ... only when present}; decoding is exact.
void to_json(Json& j, const DenialReason& reason);
void from_json(const Json& j, DenialReason& reason);

// Whether a gated feature is offered.
struct FeatureAvailability {
    enum class Kind { unavailable, denied, available };

    Kind kind = Kind::available;
    AvailabilityReason reason = AvailabilityReason::notLaunched;  // for unavailable
    DenialReason denial;                                          // for denied

    static FeatureAvailability available() { return {}; }
    static FeatureAvailability unavailable(AvailabilityReason reason) {
        return {Kind::unavailable, reason, {}};
    }
    static FeatureAvailability denied(DenialReason denial) {
        return {Kind::denied, AvailabilityReason::notLaunched, std::move(denial)};
    }

    bool isAvailable() const { return kind == Kind::available; }
    // unavailable: its reason; denied: workspacePolicy; available: none.
    std::optional<AvailabilityReason> reasonWhenClosed() const;

    bool operator==(const FeatureAvailability& other) const {
        if (kind != other.kind)
            return false;
        if (kind == Kind::unavailable)
            return reason == other.reason;
        if (kind == Kind::denied)
            return denial == other.denial;
        return true;
    }
};

enum class DataOrigin { server, verifiedCache, fixture };

constexpr auto enumNames(DataOrigin) {
    return std::array{std::pair{DataOrigin::server, "server"},
                      std::pair{DataOrigin::verifiedCache, "verifiedCache"},
                      std::pair{DataOrigin::fixture, "fixture"}};
}

struct Freshness {
    DataOrigin origin = DataOrigin::server;
    Timestamp verifiedAt{};
    std::optional<std::int64_t> revision;

    static Freshness live(Timestamp verifiedAt, std::optional<std::int64_t> revision) {
        return {DataOrigin::server, verifiedAt, revision};
    }
    static Freshness cached(Timestamp verifiedAt, std::optional<std::int64_t> revision) {
        return {DataOrigin::verifiedCache, verifiedAt, revision};
    }
    static Freshness fixture(Timestamp verifiedAt) {
        return {DataOrigin::fixture, verifiedAt, std::nullopt};
    }

    bool operator==(const Freshness&) const = default;
};

struct EmptyState {
    std::string title;
    std::string message;
    Timestamp verifiedAt{};

    bool operator==(const EmptyState&) const = default;
};

struct UserFacingError {
    std::string code;
    std::string message;
    std::string correlationID;
    bool isRetryable = false;

    // 16 upper-case hexadecimal digits from a new random identifier.
    static std::string makeCorrelationID();

    bool operator==(const UserFacingError&) const = default;
};

struct RetryDescriptor {
    std::int64_t attempt = 0;
    std::optional<Timestamp> earliestRetry;

    bool operator==(const RetryDescriptor&) const = default;
};

namespace feature_state {
struct Unavailable {
    AvailabilityReason reason;
    bool operator==(const Unavailable&) const = default;
};
template <typename V>
struct Loading {
    std::optional<V> previous;
    bool operator==(const Loading&) const = default;
};
struct Empty {
    EmptyState state;
    bool operator==(const Empty&) const = default;
};
template <typename V>
struct Ready {
    V value;
    Freshness freshness;
    bool operator==(const Ready&) const = default;
};
template <typename V>
struct Degraded {
    std::optional<V> value;
    std::optional<std::string> incidentID;
    std::optional<Timestamp> retryAfter;
    bool operator==(const Degraded&) const = default;
};
struct Denied {
    DenialReason reason;
    bool operator==(const Denied&) const = default;
};
template <typename V>
struct Offline {
    std::optional<V> value;
    std::int64_t pendingChanges = 0;
    bool operator==(const Offline&) const = default;
};
struct Failed {
    UserFacingError error;
    std::optional<RetryDescriptor> retry;
    bool operator==(const Failed&) const = default;
};

// The wording of the cases that do not depend on the value type.
std::string unavailableSummary(AvailabilityReason reason);
std::string emptySummary(const EmptyState& state);
std::string readySummary(DataOrigin origin);
std::string deniedSummary(const DenialReason& reason);
std::string offlineSummary(std::int64_t pendingChanges);
std::string failedSummary(const UserFacingError& error);
}  // namespace feature_state

// A feature's state, generic over the value it shows. Equal case by case with equal payloads.
template <typename Value>
class FeatureState {
  public:
    using Variant = std::variant<feature_state::Unavailable, feature_state::Loading<Value>,
                                 feature_state::Empty, feature_state::Ready<Value>,
                                 feature_state::Degraded<Value>, feature_state::Denied,
                                 feature_state::Offline<Value>, feature_state::Failed>;

    FeatureState(Variant v) : v_(std::move(v)) {}  // NOLINT: cases convert implicitly

    static FeatureState unavailable(AvailabilityReason reason) {
        return Variant{feature_state::Unavailable{reason}};
    }
    static FeatureState loading(std::optional<Value> previous = std::nullopt) {
        return Variant{feature_state::Loading<Value>{std::move(previous)}};
    }
    static FeatureState empty(EmptyState state) {
        return Variant{feature_state::Empty{std::move(state)}};
    }
    static FeatureState ready(Value value, Freshness freshness) {
        return Variant{feature_state::Ready<Value>{std::move(value), freshness}};
    }
    static FeatureState degraded(std::optional<Value> value, std::optional<std::string> incident,
                                 std::optional<Timestamp> retryAfter) {
        return Variant{
            feature_state::Degraded<Value>{std::move(value), std::move(incident), retryAfter}};
    }
    static FeatureState denied(DenialReason reason) {
        return Variant{feature_state::Denied{std::move(reason)}};
    }
    static FeatureState offline(std::optional<Value> value, std::int64_t pendingChanges) {
        return Variant{feature_state::Offline<Value>{std::move(value), pendingChanges}};
    }
    static FeatureState failed(UserFacingError error, std::optional<RetryDescriptor> retry) {
        return Variant{feature_state::Failed{std::move(error), std::move(retry)}};
    }

    // Ready with fixture freshness where the policy allows fixture content; otherwise not
    // launched, and `value` is never called.
    static FeatureState fixture(const std::function<Value()>& value,
                                const EnvironmentPolicy& policy, Timestamp verifiedAt) {
        if (!policy.allowsFixtureContent())
            return unavailable(AvailabilityReason::notLaunched);
        return ready(value(), Freshness::fixture(verifiedAt));
    }
    // Fixture data even for a closed feature where fixtures are allowed; a denial always stands.
    static FeatureState gatedFixture(const std::function<Value()>& value,
                                     const FeatureAvailability& availability,
                                     const EnvironmentPolicy& policy, Timestamp verifiedAt) {
        if (availability.kind == FeatureAvailability::Kind::denied)
            return denied(availability.denial);
        if (policy.allowsFixtureContent())
            return ready(value(), Freshness::fixture(verifiedAt));
        if (availability.kind == FeatureAvailability::Kind::unavailable)
            return unavailable(availability.reason);
        return unavailable(AvailabilityReason::notLaunched);
    }

    const Variant& variant() const { return v_; }

    const Value* readyValue() const {
        auto* r = std::get_if<feature_state::Ready<Value>>(&v_);
        return r ? &r->value : nullptr;
    }
    bool isReady() const { return readyValue() != nullptr; }
    const Value* lastKnownValue() const {
        if (auto* r = std::get_if<feature_state::Ready<Value>>(&v_))
            return &r->value;
        if (auto* l = std::get_if<feature_state::Loading<Value>>(&v_))
            return l->previous ? &*l->previous : nullptr;
        if (auto* d = std::get_if<feature_state::Degraded<Value>>(&v_))
            return d->value ? &*d->value : nullptr;
        if (auto* o = std::get_if<feature_state::Offline<Value>>(&v_))
            return o->value ? &*o->value : nullptr;
        return nullptr;
    }
    bool allowsMutation() const {
        auto* r = std::get_if<feature_state::Ready<Value>>(&v_);
        return r && r->freshness.origin != DataOrigin::verifiedCache;
    }
    std::optional<AvailabilityReason> availabilityReason() const {
        if (auto* u = std::get_if<feature_state::Unavailable>(&v_))
            return u->reason;
        return std::nullopt;
    }
    std::optional<DenialReason> denialReason() const {
        if (auto* d = std::get_if<feature_state::Denied>(&v_))
            return d->reason;
        return std::nullopt;
    }

    std::string telemetryLabel() const {
        using namespace feature_state;
        return std::visit(
            [](const auto& c) -> std::string {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, Unavailable>)
                    return "unavailable." + std::string(enumName(c.reason));
                else if constexpr (std::is_same_v<C, Loading<Value>>)
                    return "loading";
                else if constexpr (std::is_same_v<C, Empty>)
                    return "empty";
                else if constexpr (std::is_same_v<C, Ready<Value>>)
                    return "ready." + std::string(enumName(c.freshness.origin));
                else if constexpr (std::is_same_v<C, Degraded<Value>>)
                    return "degraded";
                else if constexpr (std::is_same_v<C, Denied>)
                    return "denied." + std::string(enumName(c.reason.code));
                else if constexpr (std::is_same_v<C, Offline<Value>>)
                    return "offline";
                else
                    return "failed." + c.error.code;
            },
            v_);
    }

    std::string accessibilitySummary() const {
        using namespace feature_state;
        return std::visit(
            [](const auto& c) -> std::string {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, Unavailable>)
                    return unavailableSummary(c.reason);
                else if constexpr (std::is_same_v<C, Loading<Value>>)
                    return "Loading.";
                else if constexpr (std::is_same_v<C, Empty>)
                    return emptySummary(c.state);
                else if constexpr (std::is_same_v<C, Ready<Value>>)
                    return readySummary(c.freshness.origin);
                else if constexpr (std::is_same_v<C, Degraded<Value>>)
                    return "Degraded. Showing saved data that may be out of date.";
                else if constexpr (std::is_same_v<C, Denied>)
                    return deniedSummary(c.reason);
                else if constexpr (std::is_same_v<C, Offline<Value>>)
                    return offlineSummary(c.pendingChanges);
                else
                    return failedSummary(c.error);
            },
            v_);
    }

    bool operator==(const FeatureState&) const = default;

  private:
    Variant v_;
};

}  // namespace velnor
