/*
 * Declares the value types that carry an extensions surface from load result to display.
 * ExtensionSurfaceState::from folds a feature state and its completeness into one case;
 * resolveControls then combines that state with role, operation support and tenant standing into
 * an ExtensionControlSet. Each entry pairs an availability, which the surface shows, with a
 * rationale naming the rule that decided it. The state, block, availability, rationale and set
 * types compare by value, so two results can be checked for change with ==.
 */
#pragma once

// What an extensions surface shows: its state with headline, detail, next action and accessible
// summary, and for each of the ten extension controls whether it is offered, shown disabled with
// a reason, or left out. Pure values and tables; the copy lives beside the types it describes.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/services/extensions/extension_readiness.h"
#include "core/services/release/feature_state.h"
#include "core/tenancy/workspace_role.h"

namespace velnor {

// The enumerator order is the key order of the map in ExtensionControlSet and of the set in
// ExtensionOperationSupport. A new control also needs a name in enumNames and a place in
// kAllExtensionControls.
enum class ExtensionControl {
    install,
    enable,
    disable,
    assign,
    unassign,
    update,
    quarantine,
    revoke,
    rollback,
    useInComposer,
};
constexpr auto enumNames(ExtensionControl) {
    using C = ExtensionControl;
    return std::array{
        std::pair{C::install, "install"},       std::pair{C::enable, "enable"},
        std::pair{C::disable, "disable"},       std::pair{C::assign, "assign"},
        std::pair{C::unassign, "unassign"},     std::pair{C::update, "update"},
        std::pair{C::quarantine, "quarantine"}, std::pair{C::revoke, "revoke"},
        std::pair{C::rollback, "rollback"},     std::pair{C::useInComposer, "use_in_composer"}};
}
// resolveControls and both listing methods walk this array, so it fixes the display order. A
// control left out gets no entry and resolves to absent as not implemented. The size must match
// the list: a spare slot would be zero, which is install, and would list it twice.
inline constexpr std::array<ExtensionControl, 10> kAllExtensionControls = {
    ExtensionControl::install,      ExtensionControl::enable,   ExtensionControl::disable,
    ExtensionControl::assign,       ExtensionControl::unassign, ExtensionControl::update,
    ExtensionControl::quarantine,   ExtensionControl::revoke,   ExtensionControl::rollback,
    ExtensionControl::useInComposer};

enum class ExtensionControlEffect { readOnly, durableMutation };
enum class ExtensionSupportStanding { implemented, notImplemented };
enum class ExtensionTenantStanding { mounted, retired };
// The answer of ExtensionSurfaceState::mutationStanding(), which depends on the state alone and
// knows nothing of role, support or tenant.
enum class ExtensionMutationStanding { live, notLive };
enum class ExtensionRoleStanding { permitted, refused };

constexpr auto enumNames(ExtensionControlEffect) {
    using E = ExtensionControlEffect;
    return std::array{std::pair{E::readOnly, "read_only"},
                      std::pair{E::durableMutation, "durable_mutation"}};
}
constexpr auto enumNames(ExtensionSupportStanding) {
    using S = ExtensionSupportStanding;
    return std::array{std::pair{S::implemented, "implemented"},
                      std::pair{S::notImplemented, "not_implemented"}};
}
constexpr auto enumNames(ExtensionTenantStanding) {
    using T = ExtensionTenantStanding;
    return std::array{std::pair{T::mounted, "mounted"}, std::pair{T::retired, "retired"}};
}
constexpr auto enumNames(ExtensionMutationStanding) {
    using M = ExtensionMutationStanding;
    return std::array{std::pair{M::live, "live"}, std::pair{M::notLive, "not_live"}};
}
constexpr auto enumNames(ExtensionRoleStanding) {
    using R = ExtensionRoleStanding;
    return std::array{std::pair{R::permitted, "permitted"}, std::pair{R::refused, "refused"}};
}

// Only the composer hand-off reads without changing anything.
ExtensionControlEffect effect(ExtensionControl control);

struct ExtensionCopy {
    static constexpr std::string_view emptyHeadline = "Nothing here yet";
    static constexpr std::string_view emptyDetail =
        "The library answered, and there was nothing to show.";
    static constexpr std::string_view unavailableHeadline = "Not available in this configuration";
    static constexpr std::string_view unavailableDetail =
        "This isn't available in this configuration.";
    static constexpr std::string_view installDoesNotGrant =
        "Installing does not connect an account, does not grant a tool, and does not assign a "
        "skill.";
    static constexpr std::string_view assignmentDoesNotGrant =
        "Assigning a skill to an agent grants no tool access, connects no account, and does not "
        "make the skill runnable.";
};

// The optional is the whole distinction between a retryable and a terminal error. With 2 the state
// offers "Try again (attempt 2)"; with nothing it offers no action.
struct ExtensionErrorRetry {
    std::optional<std::int64_t> retryAttempt;  // nothing: terminal
    static ExtensionErrorRetry retryable(std::int64_t attempt) { return {attempt}; }
    static ExtensionErrorRetry terminal() { return {std::nullopt}; }
    bool operator==(const ExtensionErrorRetry&) const = default;
};

struct ExtensionNextAction {
    enum class Kind { retry, retryWhenOnline, reauthenticate, cancelPending, cancelRetry };
    Kind kind;
    // Stays 0 for the other kinds. It takes part in ==, so a stray number there would make two
    // equal actions differ.
    std::int64_t attempt = 0;  // for `retry`
    std::string label() const;
    bool operator==(const ExtensionNextAction&) const = default;
};

// Holds exactly one case at a time. Cases with something to say carry their data in a struct, and
// those without share the Simple enum. Readers go through as() and is() and need no knowledge of
// the variant's order.
class ExtensionSurfaceState {
  public:
    struct Unavailable {
        AvailabilityReason reason;
        bool operator==(const Unavailable&) const = default;
    };
    struct Forbidden {
        DenialReason reason;
        bool operator==(const Forbidden&) const = default;
    };
    // Equality compares the dimensions in their stored order, whereas detail() sorts their names
    // before showing them.
    struct Partial {
        std::vector<ExtensionMissingDimension> missing;
        bool operator==(const Partial&) const = default;
    };
    struct Error {
        ExtensionErrorRetry retry;
        bool operator==(const Error&) const = default;
    };
    // from() yields neither this case nor Simple::pending, so a state holding one of them is
    // constructed directly.
    struct Retrying {
        std::int64_t attempt;
        bool operator==(const Retrying&) const = default;
    };
    enum class Simple { live, loading, empty, offline, stale, pending };
    using Variant = std::variant<Unavailable, Forbidden, Partial, Error, Retrying, Simple>;

    ExtensionSurfaceState(Variant v) : value(std::move(v)) {}  // NOLINT: cases convert
    // Lets a case be returned as it is, as from() does with Simple::loading or Forbidden{...}. The
    // constraint keeps types that the variant cannot hold from converting.
    template <typename Case>
    requires std::is_constructible_v<Variant, Case> ExtensionSurfaceState(Case c)
        : value(std::move(c)) {}  // NOLINT: cases convert

    // A degraded answer with a partial completeness is `partial`; otherwise case by case.
    template <typename Value>
    static ExtensionSurfaceState from(const FeatureState<Value>& state,
                                      const ExtensionCompleteness& completeness) {
        using namespace feature_state;
        const auto& v = state.variant();
        // Completeness is consulted for a degraded answer only: complete gives stale, incomplete
        // gives Partial with what is missing. A Ready answer is live whatever the completeness
        // says.
        if (std::holds_alternative<Degraded<Value>>(v))
            return completeness.isComplete()
                       ? ExtensionSurfaceState(Simple::stale)
                       : ExtensionSurfaceState(Partial{completeness.missingDimensions()});
        // The qualified name is needed, because inside this class a plain Unavailable means the
        // nested struct and not the feature state's case.
        if (const auto* u = std::get_if<feature_state::Unavailable>(&v))
            return Unavailable{u->reason};
        if (std::holds_alternative<Loading<Value>>(v))
            return Simple::loading;
        if (std::holds_alternative<Empty>(v))
            return Simple::empty;
        if (std::holds_alternative<Ready<Value>>(v))
            return Simple::live;
        if (const auto* d = std::get_if<Denied>(&v))
            return Forbidden{d->reason};
        if (std::holds_alternative<Offline<Value>>(v))
            return Simple::offline;
        // Reached once the other cases are ruled out. A case added to FeatureState needs a test
        // above this line, otherwise std::get throws.
        const auto& failed = std::get<Failed>(v);
        // The error's own flag decides first, so retry data on a non-retryable error is ignored.
        if (!failed.error.isRetryable)
            return Error{ExtensionErrorRetry::terminal()};
        // Without retry data the first attempt is assumed: none gives 1, a recorded attempt of 3
        // gives 3.
        return Error{ExtensionErrorRetry::retryable(failed.retry ? failed.retry->attempt : 1)};
    }

    std::string headline() const;
    std::string detail() const;
    std::optional<ExtensionNextAction> nextAction() const;
    std::string accessibleSummary() const;
    // Compares against the whole live state, so saved, partial and empty answers all count as not
    // live.
    ExtensionMutationStanding mutationStanding() const {
        return *this == ExtensionSurfaceState(Simple::live) ? ExtensionMutationStanding::live
                                                            : ExtensionMutationStanding::notLive;
    }

    // Returns a pointer into this state, or null when another case is held. It must not outlive
    // the state or be kept across an assignment to it.
    template <typename Case>
    const Case* as() const {
        return std::get_if<Case>(&value);
    }
    // False, not an error, when the state holds one of the data-carrying cases.
    bool is(Simple s) const {
        const auto* simple = std::get_if<Simple>(&value);
        return simple && *simple == s;
    }
    bool operator==(const ExtensionSurfaceState&) const = default;

    Variant value;
};

// Why a control is shown disabled.
struct ExtensionControlBlock {
    // resolveControls stores the bare reason for an unavailable or forbidden state and the state
    // itself for the rest. The texts are drawn from whichever is held.
    std::variant<ExtensionSurfaceState, AvailabilityReason, DenialReason> value;
    static ExtensionControlBlock notLive(ExtensionSurfaceState s) { return {std::move(s)}; }
    static ExtensionControlBlock unavailable(AvailabilityReason r) { return {r}; }
    static ExtensionControlBlock denied(DenialReason r) { return {std::move(r)}; }
    std::string headline() const;
    std::string detail() const;
    bool operator==(const ExtensionControlBlock&) const = default;
};

// Absent by default, so a value nobody filled in shows no control. The factories keep kind and
// block in step: a block accompanies disabled and no other kind.
struct ExtensionControlAvailability {
    enum class Kind { disabled, offered, absent };
    Kind kind = Kind::absent;
    std::optional<ExtensionControlBlock> block;  // for `disabled`

    static ExtensionControlAvailability disabled(ExtensionControlBlock b) {
        return {Kind::disabled, std::move(b)};
    }
    static ExtensionControlAvailability offered() { return {Kind::offered, std::nullopt}; }
    static ExtensionControlAvailability absent() { return {Kind::absent, std::nullopt}; }
    // Empty for an absent control as well as an offered one; why a control is absent is told by
    // the rationale.
    const std::optional<ExtensionControlBlock>& reasonWhenClosed() const { return block; }
    bool operator==(const ExtensionControlAvailability&) const = default;
};

// Names the rule that settled a control. In resolveControls, stateNotLive also covers unavailable
// and forbidden states, and the state is filled in for that kind alone.
struct ExtensionControlRationale {
    enum class Kind {
        stateNotLive,
        offered,
        operationNotImplemented,
        roleDoesNotPermit,
        tenantRetired
    };
    Kind kind;
    std::optional<ExtensionSurfaceState> state;  // for `stateNotLive`
    bool operator==(const ExtensionControlRationale&) const = default;
};

// The two halves are not interchangeable: absent can stem from a retired tenant, a missing
// operation or the role, and only the rationale tells these apart.
struct ExtensionControlResolution {
    ExtensionControlAvailability availability;
    ExtensionControlRationale rationale;
    bool operator==(const ExtensionControlResolution&) const = default;
};

// resolveControls fills in all ten controls, absent ones included. A default-constructed set is
// valid too and reports every control as absent.
struct ExtensionControlSet {
    std::map<ExtensionControl, ExtensionControlResolution> entries;

    // A control without entry is absent, as not implemented.
    ExtensionControlResolution resolution(ExtensionControl control) const;
    ExtensionControlAvailability availability(ExtensionControl control) const;
    // Offered and disabled controls, thus everything the surface draws; offeredControls() is the
    // subset that can be used.
    std::vector<ExtensionControl> presentControls() const;
    std::vector<ExtensionControl> offeredControls() const;
    bool operator==(const ExtensionControlSet&) const = default;
};

struct ExtensionOperationSupport {
    std::set<ExtensionControl> implemented;
    // No operation ships in this build: every control resolves absent.
    static const ExtensionOperationSupport& shippedToday();
    ExtensionSupportStanding supports(ExtensionControl control) const {
        return implemented.count(control) ? ExtensionSupportStanding::implemented
                                          : ExtensionSupportStanding::notImplemented;
    }
    // Combines the size and then the members in enumerator order. The set is sorted, so equal sets
    // hash alike however they were filled: enable then install and install then enable both feed
    // 2, install, enable.
    std::size_t hashValue() const {
        Hasher hasher;
        hasher.combine(implemented.size());
        for (const ExtensionControl control : implemented)
            hasher.combine(control);
        return hasher.value();
    }
    bool operator==(const ExtensionOperationSupport&) const = default;
};

// Stateless: the outcome depends on the arguments alone. roleStanding answers for the role only,
// so permitted there does not yet mean offered; resolveControls also weighs tenant, support and
// state.
struct ExtensionControlPolicy {
    static ExtensionRoleStanding roleStanding(ExtensionControl control, WorkspaceRole role);
    static ExtensionControlSet resolveControls(WorkspaceRole role,
                                               const ExtensionOperationSupport& operationSupport,
                                               const ExtensionSurfaceState& state,
                                               ExtensionTenantStanding tenant);
};

}  // namespace velnor
