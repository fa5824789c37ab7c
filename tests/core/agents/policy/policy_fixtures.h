#pragma once

// Small builders for the agent policy tests: identities with only the fields a rule reads, fixed
// UUIDs by number and instants by seconds.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/agents/agent_identity.h"
#include "core/agents/agent_identity_registry.h"
#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"

namespace velnor::policy_test {

// 00000000-0000-0000-0000-0000000000NN
inline Uuid uuid(std::uint8_t n) {
    Uuid::Bytes bytes{};
    bytes[15] = n;
    return Uuid(bytes);
}

inline Timestamp at(std::int64_t seconds) {
    return timestampFromMillis(seconds * 1000);
}

template <typename T>
using FieldEdits = std::vector<std::pair<const char*, std::function<void(T&)>>>;

// A value record kept in sets: a copy hashes as the original does, and each edit (one field
// changed) gives a different value with a different hash, so no field is left out of either.
template <typename T>
void expectHashedByEveryField(const T& value, const FieldEdits<T>& edits) {
    const T copy = value;
    EXPECT_EQ(copy.hashValue(), value.hashValue());
    EXPECT_EQ(std::hash<T>{}(copy), value.hashValue());
    std::unordered_set<T> set{value};
    for (const auto& [what, edit] : edits) {
        T changed = value;
        edit(changed);
        EXPECT_NE(changed, value) << what;
        EXPECT_NE(changed.hashValue(), value.hashValue()) << what;
        set.insert(changed);
    }
    EXPECT_TRUE(set.contains(copy));
    EXPECT_EQ(set.size(), edits.size() + 1);
}

// A whole identity with every field given: a Research specialist, active, taking natural
// language requests from any department, with empty lists and the lowest settings elsewhere.
inline AgentIdentity baseIdentity(const Uuid& id, const std::string& name) {
    return AgentIdentity(id, {}, name, name, "Research", "Analyst", AgentLevel::specialist, "", {},
                         {}, {AgentInputType::naturalLanguageRequest},
                         AgentOutputContract({}, false, false, false, {}), {}, {}, {},
                         AgentSensitivityClass::publicOnly, {}, std::nullopt, {}, {"*"}, {},
                         AgentEvidenceRules(false, false, 0, {}), AgentCostPreference::balanced,
                         AgentLatencyPreference::standard, AgentModelPolicyClass::deepReasoning,
                         AgentMemoryVisibility::none, AgentMemoryVisibility::none,
                         AgentRetentionClass::runScoped, 0, AgentLifecycleState::active);
}

// Starts from baseIdentity and changes only the fields a rule reads.
struct IdentityBuilder {
    AgentIdentity value;

    IdentityBuilder(std::uint8_t n, std::string name) : value(baseIdentity(uuid(n), name)) {}
    IdentityBuilder& roster(std::string name) {
        value.rosterName = std::move(name);
        return *this;
    }
    IdentityBuilder& department(std::string name) {
        value.department = std::move(name);
        return *this;
    }
    IdentityBuilder& title(std::string title) {
        value.title = std::move(title);
        return *this;
    }
    IdentityBuilder& level(AgentLevel level) {
        value.level = level;
        return *this;
    }
    IdentityBuilder& lifecycle(AgentLifecycleState state) {
        value.lifecycle = state;
        return *this;
    }
    IdentityBuilder& capabilities(std::vector<std::string> ids) {
        value.requestedCapabilities = std::move(ids);
        return *this;
    }
    IdentityBuilder& tools(std::vector<std::string> names) {
        value.optionalToolNames = std::move(names);
        return *this;
    }
    IdentityBuilder& delegatesTo(std::vector<Uuid> ids) {
        value.mayDelegateTo = std::move(ids);
        return *this;
    }
    IdentityBuilder& acceptsFrom(std::vector<std::string> departments) {
        value.acceptsWorkFrom = std::move(departments);
        return *this;
    }
    IdentityBuilder& inputs(std::vector<AgentInputType> inputs) {
        value.acceptedInputs = std::move(inputs);
        return *this;
    }
    IdentityBuilder& approvalActions(std::vector<std::string> actions) {
        value.actionsRequiringApproval = std::move(actions);
        return *this;
    }
    operator AgentIdentity() const { return value; }  // NOLINT: builder
};

inline IdentityBuilder agent(std::uint8_t n, std::string name) {
    return IdentityBuilder(n, std::move(name));
}

}  // namespace velnor::policy_test
