#pragma once

// Whether a skill an agent lists can run here, before anything is sent: a skill with no tool runs
// as an instruction; a connector-backed tool needs a mounted connector; and a tool runs only when
// every agent that may run the skill carries it. A client-side allowlist, not a permission. The
// passport's skill rows and the composer's skill offers share these verdicts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_definition.h"
#include "core/models/environment_policy.h"
#include "core/models/message_mention.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

struct SkillRowTruth {
    enum class Kind { runsTool, toolOutOfReach, unresolved, runsWithoutTool };
    enum class OutOfReachReason { noConnectorMounted, notUnlockedForThisRun };

    Kind kind = Kind::unresolved;
    std::string tool;                                             // runsTool, toolOutOfReach
    OutOfReachReason why = OutOfReachReason::noConnectorMounted;  // toolOutOfReach

    static SkillRowTruth runsTool(std::string tool) {
        return {Kind::runsTool, std::move(tool), {}};
    }
    static SkillRowTruth toolOutOfReach(std::string tool, OutOfReachReason why) {
        return {Kind::toolOutOfReach, std::move(tool), why};
    }
    static SkillRowTruth unresolved() { return {Kind::unresolved, {}, {}}; }
    static SkillRowTruth runsWithoutTool() { return {Kind::runsWithoutTool, {}, {}}; }

    // What callers may offer and attach.
    bool isRunnable() const { return kind == Kind::runsTool || kind == Kind::runsWithoutTool; }

    bool operator==(const SkillRowTruth& other) const {
        return kind == other.kind && tool == other.tool &&
               (kind != Kind::toolOutOfReach || why == other.why);
    }
};

struct SkillRunGate {
    // The agent that would answer a message with these mentions: a mentioned agent, else the
    // coordinator (known by its identity, so a renamed coordinator keeps its place and another
    // agent given its name does not take it), else the first agent; none without agents.
    static std::optional<WorkspaceMember> responderForNextSend(
        const std::vector<MessageMention>& mentions, const std::vector<WorkspaceMember>& members,
        const Uuid& coordinatorID);

    // `governedBy` lists the definitions of every agent that may run the skill; none constrains
    // nothing.
    static SkillRowTruth truth(std::string_view skillID,
                               const std::vector<AgentDefinition>& governedBy,
                               bool connectorMounted);

    // The definitions a passport row answers to: the shown agent's, and the next responder's when
    // that is another agent (each resolved as a plain message with no role mentioned).
    static std::vector<AgentDefinition> governingDefinitions(
        const WorkspaceMember& agent, const std::vector<WorkspaceMember>& members,
        const Uuid& coordinatorID, const EnvironmentPolicy& policy);
};

struct PassportSkillRow {
    std::string name;
    std::string systemImage;
    std::optional<std::string> skillID;  // none for an unresolved row
    SkillRowTruth truth;

    std::string id() const { return skillID ? *skillID : "unresolved:" + name; }

    // With skill IDs: one row per ID the catalog knows, in order, repeats kept, display names
    // ignored. Without: one unresolved row per display name.
    static std::vector<PassportSkillRow> rows(const std::vector<std::string>& skillIDs,
                                              const std::vector<std::string>& displayNames,
                                              const std::vector<AgentDefinition>& governedBy,
                                              bool connectorMounted);

    // The sentence that explains a row's verdict; empty for an unresolved row.
    std::string helpPrefix() const;
    // The trailing label: the tool, "Direct", or nothing.
    std::string trailingLabel() const;
    // The row's help text and spoken hint, as its form (button, dimmed or plain) gives them.
    std::string helpText() const;
    std::string accessibilityHint() const;

    bool operator==(const PassportSkillRow&) const = default;
};

}  // namespace velnor
