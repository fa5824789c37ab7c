#pragma once

// The readiness strip of an agent passport: whether the agent's runtime, connectors, skill tools
// and a direct message are ready, each answered by one named authority or "Unknown" with why. The
// chips speak of readiness only; grants and access are the authorizations tab's business, and the
// vocabulary guard keeps their words out of every chip text.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/models/hashing.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"

namespace velnor {

enum class AgentReadinessAuthority {
    agentRuntimeState,
    connectorMount,
    skillRunGate,
    agentConversationSeam
};

constexpr auto enumNames(AgentReadinessAuthority) {
    using A = AgentReadinessAuthority;
    return std::array{std::pair{A::agentRuntimeState, "agent.runtimeState"},
                      std::pair{A::connectorMount, "connector.mount"},
                      std::pair{A::skillRunGate, "skill.runGate"},
                      std::pair{A::agentConversationSeam, "agent.conversationSeam"}};
}

struct AgentReadinessUnknownReason {
    enum class Kind { unavailable, noSubject, pending, offline, stale, error };
    Kind kind = Kind::pending;
    AvailabilityReason reason = AvailabilityReason::notLaunched;  // unavailable only

    static AgentReadinessUnknownReason unavailable(AvailabilityReason r) {
        return {Kind::unavailable, r};
    }
    static AgentReadinessUnknownReason of(Kind kind) { return {kind, {}}; }

    std::string detail() const;
    bool operator==(const AgentReadinessUnknownReason& other) const {
        return kind == other.kind && (kind != Kind::unavailable || reason == other.reason);
    }
    // As equality: the reason counts only for an unavailable answer.
    std::size_t hashValue() const {
        Hasher h;
        h.combine(kind);
        if (kind == Kind::unavailable)
            h.combine(reason);
        return h.value();
    }
};

struct AgentReadinessState {
    std::optional<bool> known;  // true: ready
    AgentReadinessUnknownReason unknownReason;

    static AgentReadinessState ready(bool isReady) { return {isReady, {}}; }
    static AgentReadinessState unknown(AgentReadinessUnknownReason reason) {
        return {std::nullopt, reason};
    }

    bool isKnown() const { return known.has_value(); }
    std::string_view word() const;
    bool operator==(const AgentReadinessState& other) const {
        return known == other.known && (known || unknownReason == other.unknownReason);
    }
    // As equality: the unknown reason counts only while the state is unknown.
    std::size_t hashValue() const {
        Hasher h;
        h.combine(known);
        if (!known)
            h.combine(unknownReason);
        return h.value();
    }
};

struct AgentReadinessAnswer {
    AgentReadinessState state;
    AgentReadinessAuthority authority = AgentReadinessAuthority::agentRuntimeState;
    bool operator==(const AgentReadinessAnswer&) const = default;
    std::size_t hashValue() const { return Hasher().combine(state).combine(authority).value(); }
};

struct AgentReadinessChip {
    enum class Kind { runtime, connectors, skillTools, directMessage };

    Kind kind = Kind::runtime;
    AgentReadinessState state;
    AgentReadinessAuthority authority = AgentReadinessAuthority::agentRuntimeState;

    static constexpr std::array<std::string_view, 5> forbiddenVocabulary{
        "authoriz", "authoris", "granted", "grant", "access"};

    AgentReadinessChip(Kind kind, const AgentReadinessAnswer& answer)
        : kind(kind), state(answer.state), authority(answer.authority) {}

    Kind id() const { return kind; }
    std::string_view label() const;
    std::string accessibilityValue() const;
    // Every text a chip may show or speak: label, state word, spoken value.
    std::array<std::string, 3> renderedStrings() const;
    bool usesForbiddenVocabulary() const;
    // Whether `text` holds one of the stems, in any letter case.
    static bool mentionsForbiddenVocabulary(std::string_view text);

    // Only a live ready answer counts as ready; a cached or degraded one is unknown and says so.
    template <typename T>
    static AgentReadinessAnswer answer(const FeatureState<T>& state,
                                       AgentReadinessAuthority authority) {
        using namespace feature_state;
        using R = AgentReadinessUnknownReason;
        auto s = std::visit(
            [](const auto& c) -> AgentReadinessState {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, Unavailable>)
                    return AgentReadinessState::unknown(R::unavailable(c.reason));
                else if constexpr (std::is_same_v<C, Loading<T>>)
                    return AgentReadinessState::unknown(R::of(R::Kind::pending));
                else if constexpr (std::is_same_v<C, Empty> || std::is_same_v<C, Denied>)
                    return AgentReadinessState::ready(false);
                else if constexpr (std::is_same_v<C, Ready<T>>)
                    return c.freshness.origin == DataOrigin::verifiedCache
                               ? AgentReadinessState::unknown(R::of(R::Kind::stale))
                               : AgentReadinessState::ready(true);
                else if constexpr (std::is_same_v<C, Degraded<T>>)
                    return AgentReadinessState::unknown(R::of(R::Kind::stale));
                else if constexpr (std::is_same_v<C, Offline<T>>)
                    return AgentReadinessState::unknown(R::of(R::Kind::offline));
                else
                    return AgentReadinessState::unknown(R::of(R::Kind::error));
            },
            state.variant());
        return {s, authority};
    }
    static AgentReadinessAnswer answer(const AgentConversationAvailability& availability);

    // The chips of the answers given, always in the order runtime, connectors, skill tools,
    // direct message; a missing answer gives no chip.
    static std::vector<AgentReadinessChip> strip(
        const std::optional<AgentReadinessAnswer>& runtime,
        const std::optional<AgentReadinessAnswer>& connectors,
        const std::optional<AgentReadinessAnswer>& skillTools,
        const std::optional<AgentReadinessAnswer>& directMessage);

    bool operator==(const AgentReadinessChip&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(kind).combine(state).combine(authority).value();
    }
};

constexpr auto enumNames(AgentReadinessChip::Kind) {
    using K = AgentReadinessChip::Kind;
    return std::array{std::pair{K::runtime, "runtime"}, std::pair{K::connectors, "connectors"},
                      std::pair{K::skillTools, "skillTools"},
                      std::pair{K::directMessage, "directMessage"}};
}

}  // namespace velnor
