#pragma once

// The answer shape shared by the secondary pane's reducers: applied with an effect, unchanged
// with a reason, or rejected with a reason. A reduction that is not applied always carries the
// input state untouched, so a caller may store the returned state whatever the outcome.

#include <variant>

#include "core/models/hashing.h"

namespace velnor {

// A variant's case, then its payload.
template <typename... Ts>
std::size_t variantHash(const std::variant<Ts...>& value) {
    Hasher hasher;
    hasher.combine(value.index());
    std::visit([&](const auto& alternative) { hasher.combine(alternative); }, value);
    return hasher.value();
}

template <typename Effect, typename NoChange, typename Rejection>
struct ReductionOutcome {
    struct Applied {
        Effect effect;
        std::size_t hashValue() const { return Hasher().combine(effect).value(); }
        bool operator==(const Applied&) const = default;
    };
    struct Unchanged {
        NoChange reason;
        std::size_t hashValue() const { return Hasher().combine(reason).value(); }
        bool operator==(const Unchanged&) const = default;
    };
    struct Rejected {
        Rejection reason;
        std::size_t hashValue() const { return Hasher().combine(reason).value(); }
        bool operator==(const Rejected&) const = default;
    };

    std::variant<Applied, Unchanged, Rejected> value;

    static ReductionOutcome applied(Effect effect) { return {Applied{std::move(effect)}}; }
    static ReductionOutcome unchanged(NoChange reason) { return {Unchanged{reason}}; }
    static ReductionOutcome rejected(Rejection reason) { return {Rejected{reason}}; }

    bool isApplied() const { return std::holds_alternative<Applied>(value); }
    bool isUnchanged() const { return std::holds_alternative<Unchanged>(value); }
    bool isRejected() const { return std::holds_alternative<Rejected>(value); }
    // The effect of an applied outcome, else null.
    const Effect* effect() const {
        const auto* a = std::get_if<Applied>(&value);
        return a ? &a->effect : nullptr;
    }
    const NoChange* noChange() const {
        const auto* u = std::get_if<Unchanged>(&value);
        return u ? &u->reason : nullptr;
    }
    const Rejection* rejection() const {
        const auto* r = std::get_if<Rejected>(&value);
        return r ? &r->reason : nullptr;
    }

    // The case, then its payload.
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const ReductionOutcome&) const = default;
};

}  // namespace velnor
