/*
 * Declares the option and requirement records and the policy that matches them. The static
 * functions chain: requirements builds on baseRequirements, its output goes to select with the
 * options on offer, and AgentModelSelection carries back either the chosen option or the reason
 * there is none.
 */
#pragma once

// Which language model an agent's work may run on: base requirements by the agent's model class,
// adjusted for its preferences and the task, then the cheapest fitting option on offer.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/agents/agent_identity.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {

struct AgentModelOption {
    std::string id;
    std::int64_t qualityTier = 0;
    std::int64_t typicalLatencyMilliseconds = 0;
    std::int64_t contextTokens = 0;
    bool supportsTools = false;
    bool supportsStreaming = false;
    double relativeCost = 0;
    bool isAvailable = false;
    std::set<std::string> dataPolicyTags;
    // A NaN relativeCost makes an option unequal even to itself, since doubles are compared as
    // they stand.
    bool operator==(const AgentModelOption&) const = default;
};

struct AgentModelRequirements {
    std::int64_t minimumQualityTier = 0;
    std::optional<std::int64_t> maximumLatencyMilliseconds;  // absent: no limit
    std::int64_t minimumContextTokens = 0;
    bool requiresTools = false;
    bool requiresStreaming = false;
    std::optional<double> maximumRelativeCost;  // absent: no limit
    std::set<std::string> requiredDataPolicyTags;
    bool operator==(const AgentModelRequirements&) const = default;
};

OrderedJson toJson(const AgentModelOption& option);
void decodeJsonValue(const JsonValue& v, AgentModelOption& out);
OrderedJson toJson(const AgentModelRequirements& requirements);
void decodeJsonValue(const JsonValue& v, AgentModelRequirements& out);

struct AgentModelSelection {
    struct Unsatisfiable {
        std::string reason;
        bool operator==(const Unsatisfiable&) const = default;
    };
    // The option comes first, so a default-constructed selection holds a blank AgentModelOption
    // and selected() is not null for it.
    std::variant<AgentModelOption, Unsatisfiable> outcome;
    bool operator==(const AgentModelSelection&) const = default;

    // Both accessors return null when the other alternative is held. The pointer leads into this
    // object, so keep the selection alive while using it.
    const AgentModelOption* selected() const { return std::get_if<AgentModelOption>(&outcome); }
    const Unsatisfiable* unsatisfiable() const { return std::get_if<Unsatisfiable>(&outcome); }
};

class AgentModelPolicy {
  public:
    static AgentModelRequirements baseRequirements(AgentModelPolicyClass modelClass);
    // The given tags become the required set as a whole; nothing is merged into them.
    static AgentModelRequirements requirements(const AgentIdentity& identity,
                                               std::int64_t estimatedContextTokens, bool needsTools,
                                               const std::set<std::string>& dataPolicyTags);
    static AgentModelSelection select(const std::vector<AgentModelOption>& options,
                                      const AgentModelRequirements& requirements);
};

}  // namespace velnor
