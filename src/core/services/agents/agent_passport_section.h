/*
 * Models one passport section as a variant with a case per status, each case carrying just the
 * data that status needs. A state is built through the static factories and then read in several
 * ways: as a status, as a value to show, as a spoken summary, or converted to the general
 * FeatureState. The status enum and the variant are tied together by position, so they have to
 * change together. A separate report struct records what was drawn, so that it can be checked
 * against the status.
 */
#pragma once

// The sections of an agent passport, who may answer each, and the state a section is in. A
// section shows a value only when some authority answered it; otherwise it says why not, and
// never disguises the missing value as a zero. The report checks hold a drawn section to that.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/foundation/enum_names.h"
#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/services/release/feature_state.h"

namespace velnor {

// Titles do not identify a section: skillsPill and skillsTab are both "Skills", and the two
// authorizations sections share a title as well. The names in the table below are distinct.
enum class AgentPassportSection {
    identity,
    description,
    skillsPill,
    authorizationsPill,
    effort,
    tokens,
    sessions,
    activityGrid,
    recentActivity,
    skillsTab,
    authorizationsTab,
    memoryTab,
};

// The array takes its size from the pairs listed, so nothing here notices a missing one. A new
// enumerator needs its own pair, and a case in title(), which otherwise returns an empty text.
constexpr auto enumNames(AgentPassportSection) {
    using S = AgentPassportSection;
    return std::array{std::pair{S::identity, "identity"},
                      std::pair{S::description, "description"},
                      std::pair{S::skillsPill, "skillsPill"},
                      std::pair{S::authorizationsPill, "authorizationsPill"},
                      std::pair{S::effort, "effort"},
                      std::pair{S::tokens, "tokens"},
                      std::pair{S::sessions, "sessions"},
                      std::pair{S::activityGrid, "activityGrid"},
                      std::pair{S::recentActivity, "recentActivity"},
                      std::pair{S::skillsTab, "skillsTab"},
                      std::pair{S::authorizationsTab, "authorizationsTab"},
                      std::pair{S::memoryTab, "memoryTab"}};
}

std::string_view title(AgentPassportSection section);

// The last enumerator, none, is the default in a report and is acceptable there only while the
// status carries no measured value.
enum class AgentPassportAuthority {
    workspaceMember,
    agentConfigRegistry,
    agentOrgCatalog,
    usageLedger,
    installationDirectory,
    skillRunGate,
    capabilityProjection,
    authoredTranscript,
    none,
};

constexpr auto enumNames(AgentPassportAuthority) {
    using A = AgentPassportAuthority;
    return std::array{std::pair{A::workspaceMember, "workspaceMember"},
                      std::pair{A::agentConfigRegistry, "agentConfigRegistry"},
                      std::pair{A::agentOrgCatalog, "agentOrgCatalog"},
                      std::pair{A::usageLedger, "usageLedger"},
                      std::pair{A::installationDirectory, "installationDirectory"},
                      std::pair{A::skillRunGate, "skillRunGate"},
                      std::pair{A::capabilityProjection, "capabilityProjection"},
                      std::pair{A::authoredTranscript, "authoredTranscript"},
                      std::pair{A::none, "none"}};
}

// The order matters: status() casts the variant's index straight to this enum. Index 2 is Ready
// and must stay ready, index 9 is Failed and must stay failed. Insert or move an enumerator only
// together with the matching entry in AgentPassportSectionState::Variant.
enum class AgentPassportSectionStatus {
    idle,
    loading,
    ready,
    empty,
    partial,
    stale,
    unavailable,
    forbidden,
    offline,
    failed,
};

constexpr auto enumNames(AgentPassportSectionStatus) {
    using S = AgentPassportSectionStatus;
    return std::array{std::pair{S::idle, "idle"},
                      std::pair{S::loading, "loading"},
                      std::pair{S::ready, "ready"},
                      std::pair{S::empty, "empty"},
                      std::pair{S::partial, "partial"},
                      std::pair{S::stale, "stale"},
                      std::pair{S::unavailable, "unavailable"},
                      std::pair{S::forbidden, "forbidden"},
                      std::pair{S::offline, "offline"},
                      std::pair{S::failed, "failed"}};
}

// Only these statuses carry a measured value.
constexpr bool rendersAMeasuredValue(AgentPassportSectionStatus status) {
    using S = AgentPassportSectionStatus;
    // Empty is left out although it has a verification time, because it has no value. Loading and
    // offline are left out even when they hold a previous value.
    return status == S::ready || status == S::partial || status == S::stale;
}

namespace passport_section {
// Has no data, yet still needs its equality operator: comparing two variants requires every
// alternative to be comparable.
struct Idle {
    bool operator==(const Idle&) const = default;
};
template <typename V>
struct Loading {
    // The value from before a refresh; not set on a first load.
    std::optional<V> previous;
    // Belongs to the previous value, not to the load in progress. Nothing ties the two fields
    // together, so either may be set without the other.
    std::optional<Timestamp> previousVerifiedAt;
    bool operator==(const Loading&) const = default;
};
template <typename V>
struct Ready {
    V value;
    Timestamp verifiedAt;
    // Kept for featureState(), which passes it on; the summary and the status do not look at it.
    Freshness freshness;
    bool operator==(const Ready&) const = default;
};
// An answer was obtained at verifiedAt and there was nothing in it, unlike Idle, where nothing has
// been requested.
struct Empty {
    Timestamp verifiedAt;
    bool operator==(const Empty&) const = default;
};
template <typename V>
struct Partial {
    V value;
    // Stored as given, with no range check. It reaches the spoken summary but is dropped by
    // featureState().
    std::int64_t missingCount = 0;
    Timestamp verifiedAt;
    bool operator==(const Partial&) const = default;
};
template <typename V>
struct Stale {
    V value;
    Timestamp verifiedAt;
    bool operator==(const Stale&) const = default;
};
struct Unavailable {
    AvailabilityReason reason;
    bool operator==(const Unavailable&) const = default;
};
struct Forbidden {
    DenialReason denial;
    bool operator==(const Forbidden&) const = default;
};
// Keeps no time for its previous value, so verifiedAt() on the state returns nothing even when
// there is a value to present.
template <typename V>
struct Offline {
    std::optional<V> previous;
    // Zero or less makes the summary just "Offline."; a count of 4 adds that 4 changes are waiting
    // to send.
    std::int64_t pendingChanges = 0;
    bool operator==(const Offline&) const = default;
};
struct Failed {
    // Appears in the spoken summary as the reference and is also passed into the error built for
    // featureState().
    std::string correlationID;
    bool operator==(const Failed&) const = default;
};

// The spoken summaries of the cases whose wording does not depend on the value.
std::string partialSummary(std::int64_t missingCount);
std::string unavailableSummary(AvailabilityReason reason);
std::string forbiddenSummary(const DenialReason& denial);
std::string offlineSummary(std::int64_t pendingChanges);
std::string failedSummary(const std::string& correlationID);
// This and the next function build the payloads FeatureState expects for the empty and failed
// cases, which hold only a time and a correlation id here.
EmptyState emptyFeatureState(Timestamp verifiedAt);
UserFacingError failedFeatureError(const std::string& correlationID);
}  // namespace passport_section

// Exactly one case is held at a time, and there are no setters: a change of state means building a
// new object and assigning it. Reading methods return copies, apart from variant(), whose
// reference lasts only as long as this object and changes with it.
template <typename Value>
class AgentPassportSectionState {
  public:
    using Variant = std::variant<passport_section::Idle, passport_section::Loading<Value>,
                                 passport_section::Ready<Value>, passport_section::Empty,
                                 passport_section::Partial<Value>, passport_section::Stale<Value>,
                                 passport_section::Unavailable, passport_section::Forbidden,
                                 passport_section::Offline<Value>, passport_section::Failed>;

    // Has to stay implicit: each factory below returns a Variant and relies on this conversion to
    // become a state.
    AgentPassportSectionState(Variant v) : v_(std::move(v)) {}  // NOLINT: cases convert

    static AgentPassportSectionState idle() { return Variant{passport_section::Idle{}}; }
    // With no arguments this is a first load; pass the old value and its time to keep them on show
    // during a refresh.
    static AgentPassportSectionState loading(std::optional<Value> previous = std::nullopt,
                                             std::optional<Timestamp> previousVerifiedAt = {}) {
        return Variant{passport_section::Loading<Value>{std::move(previous), previousVerifiedAt}};
    }
    static AgentPassportSectionState ready(Value value, Timestamp verifiedAt, Freshness freshness) {
        return Variant{passport_section::Ready<Value>{std::move(value), verifiedAt, freshness}};
    }
    static AgentPassportSectionState empty(Timestamp verifiedAt) {
        return Variant{passport_section::Empty{verifiedAt}};
    }
    static AgentPassportSectionState partial(Value value, std::int64_t missingCount,
                                             Timestamp verifiedAt) {
        return Variant{
            passport_section::Partial<Value>{std::move(value), missingCount, verifiedAt}};
    }
    static AgentPassportSectionState stale(Value value, Timestamp verifiedAt) {
        return Variant{passport_section::Stale<Value>{std::move(value), verifiedAt}};
    }
    static AgentPassportSectionState unavailable(AvailabilityReason reason) {
        return Variant{passport_section::Unavailable{reason}};
    }
    static AgentPassportSectionState forbidden(DenialReason denial) {
        return Variant{passport_section::Forbidden{std::move(denial)}};
    }
    // The previous value has no default, so a caller must say outright when there is none.
    static AgentPassportSectionState offline(std::optional<Value> previous,
                                             std::int64_t pendingChanges) {
        return Variant{passport_section::Offline<Value>{std::move(previous), pendingChanges}};
    }
    static AgentPassportSectionState failed(std::string correlationID) {
        return Variant{passport_section::Failed{std::move(correlationID)}};
    }

    const Variant& variant() const { return v_; }

    AgentPassportSectionStatus status() const {
        // Valid only because the alternatives of Variant and the enumerators of
        // AgentPassportSectionStatus are in the same order. A mismatch would still compile and
        // would quietly report the wrong status.
        return static_cast<AgentPassportSectionStatus>(v_.index());
    }

    // Stricter than presentedValue(): partial and stale values are not returned here, even though
    // they count as measured.
    std::optional<Value> readyValue() const {
        if (auto* r = std::get_if<passport_section::Ready<Value>>(&v_))
            return r->value;
        return std::nullopt;
    }

    // What a view may show: measured values, and the previous value of a refresh or an offline
    // spell (never as a measured one).
    std::optional<Value> presentedValue() const {
        using namespace passport_section;
        // get_if gives null unless that case is held, so at most one of these tests succeeds and
        // their order does not affect the result.
        if (auto* r = std::get_if<Ready<Value>>(&v_))
            return r->value;
        if (auto* p = std::get_if<Partial<Value>>(&v_))
            return p->value;
        if (auto* s = std::get_if<Stale<Value>>(&v_))
            return s->value;
        // May itself be empty, in which case the caller sees the same result as for a case with no
        // value at all.
        if (auto* l = std::get_if<Loading<Value>>(&v_))
            return l->previous;
        if (auto* o = std::get_if<Offline<Value>>(&v_))
            return o->previous;
        return std::nullopt;
    }

    std::optional<Timestamp> verifiedAt() const {
        using namespace passport_section;
        // While loading, the time describes the previous value, matching what presentedValue()
        // returns in that case.
        if (auto* l = std::get_if<Loading<Value>>(&v_))
            return l->previousVerifiedAt;
        if (auto* r = std::get_if<Ready<Value>>(&v_))
            return r->verifiedAt;
        if (auto* e = std::get_if<Empty>(&v_))
            return e->verifiedAt;
        if (auto* p = std::get_if<Partial<Value>>(&v_))
            return p->verifiedAt;
        if (auto* s = std::get_if<Stale<Value>>(&v_))
            return s->verifiedAt;
        // Idle, unavailable, forbidden, offline and failed hold no time.
        return std::nullopt;
    }

    // Not the same as having something to present: a refresh that holds an old value returns it
    // from presentedValue() while this stays false. Use this one to decide whether the value may
    // be drawn as a measurement.
    bool mayRenderAMeasuredValue() const { return rendersAMeasuredValue(status()); }

    std::string accessibilitySummary() const {
        using namespace passport_section;
        return std::visit(
            [](const auto& c) -> std::string {
                using C = std::decay_t<decltype(c)>;
                // if constexpr drops the branches that do not fit the case, which is why
                // c.missingCount or c.denial can be named although most cases lack them. The final
                // else stands for Failed; a new case without its own branch would land there and
                // fail to compile unless it had a correlationID.
                if constexpr (std::is_same_v<C, Idle>)
                    return "Nothing requested yet.";
                else if constexpr (std::is_same_v<C, Loading<Value>>)
                    return "Loading.";
                else if constexpr (std::is_same_v<C, Ready<Value>>)
                    return "Up to date.";
                else if constexpr (std::is_same_v<C, Empty>)
                    return "Empty. Nothing to show for this agent.";
                else if constexpr (std::is_same_v<C, Partial<Value>>)
                    return partialSummary(c.missingCount);
                else if constexpr (std::is_same_v<C, Stale<Value>>)
                    return "Showing saved data that may be out of date.";
                else if constexpr (std::is_same_v<C, Unavailable>)
                    return unavailableSummary(c.reason);
                else if constexpr (std::is_same_v<C, Forbidden>)
                    return forbiddenSummary(c.denial);
                else if constexpr (std::is_same_v<C, Offline<Value>>)
                    return offlineSummary(c.pendingChanges);
                else
                    return failedSummary(c.correlationID);
            },
            v_);
    }

    // The conversion loses detail and cannot be undone. Idle and a first load both become loading
    // with no value, and partial and stale both become degraded, without the missing count or the
    // verification time. Code that needs those differences has to read status() or variant()
    // instead.
    FeatureState<Value> featureState() const {
        using namespace passport_section;
        using F = FeatureState<Value>;
        return std::visit(
            [](const auto& c) -> F {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, Idle>)
                    return F::loading(std::nullopt);
                else if constexpr (std::is_same_v<C, Loading<Value>>)
                    return F::loading(c.previous);
                else if constexpr (std::is_same_v<C, Ready<Value>>)
                    return F::ready(c.value, c.freshness);
                else if constexpr (std::is_same_v<C, Empty>)
                    return F::empty(emptyFeatureState(c.verifiedAt));
                else if constexpr (std::is_same_v<C, Partial<Value>> ||
                                   std::is_same_v<C, Stale<Value>>)
                    return F::degraded(c.value, std::nullopt, std::nullopt);
                else if constexpr (std::is_same_v<C, Unavailable>)
                    return F::unavailable(c.reason);
                else if constexpr (std::is_same_v<C, Forbidden>)
                    return F::denied(c.denial);
                else if constexpr (std::is_same_v<C, Offline<Value>>)
                    return F::offline(c.previous, c.pendingChanges);
                else
                    return F::failed(failedFeatureError(c.correlationID), std::nullopt);
            },
            v_);
    }

    // Equal means the same case with equal contents, times included: two ready states with the
    // same value but different verifiedAt differ. Value must itself be comparable.
    bool operator==(const AgentPassportSectionState&) const = default;

  private:
    Variant v_;
};

// One section as a page drew it.
struct AgentPassportSectionReport {
    AgentPassportSection section = AgentPassportSection::identity;
    // The defaults form a report that passes both checks: idle is not a measured status, and no
    // value was drawn.
    AgentPassportAuthority authority = AgentPassportAuthority::none;
    AgentPassportSectionStatus status = AgentPassportSectionStatus::idle;
    // The text as it appeared, not the underlying value. Unset means nothing was drawn, whereas an
    // empty string counts as drawn, and violatesTheZeroRule() reports it when the status is not a
    // measured one.
    std::optional<std::string> renderedValue;
    // Neither check reads this, but it does take part in equality and in the hash.
    std::optional<std::string> reason;

    // A measured section names who answered and draws its value; any other draws no value.
    bool namesAnAuthorityOrStatesItsAbsence() const;
    // A section without a measurement drew a zero (or nothing) as if it were one.
    bool violatesTheZeroRule() const;

    bool operator==(const AgentPassportSectionReport&) const = default;
    // Combines the same five fields the defaulted equality compares; a field added to the struct
    // joins the equality by itself but has to be added here by hand.
    std::size_t hashValue() const {
        return Hasher()
            .combine(section)
            .combine(authority)
            .combine(status)
            .combine(renderedValue)
            .combine(reason)
            .value();
    }
};

}  // namespace velnor
