#include "core/services/agents/skill_run_gate.h"

#include "core/agents/chief_of_staff_identity.h"
#include "core/models/composio_tool_map.h"
#include "core/models/skill_catalog.h"
#include "core/services/runtime/agent_orchestrator.h"

namespace velnor {

std::optional<WorkspaceMember> SkillRunGate::responderForNextSend(
    const std::vector<MessageMention>& mentions, const std::vector<WorkspaceMember>& members,
    const Uuid& coordinatorID) {
    if (auto mentioned = ChiefOfStaffIdentity::mentionedAgent(
            std::optional<std::vector<MessageMention>>(mentions), members))
        return mentioned;
    for (const auto& m : members)
        if (m.isAgent && m.id == coordinatorID)
            return m;
    for (const auto& m : members)
        if (m.isAgent)
            return m;
    return std::nullopt;
}

SkillRowTruth SkillRunGate::truth(std::string_view skillID,
                                  const std::vector<AgentDefinition>& governedBy,
                                  bool connectorMounted) {
    auto tool = SkillToolBinding::toolName(skillID);
    if (!tool)
        return SkillRowTruth::runsWithoutTool();
    // The missing connector is reported first, whatever the agents carry.
    if (ComposioToolMap::isConnectorBacked(*tool) && !connectorMounted)
        return SkillRowTruth::toolOutOfReach(*tool,
                                             SkillRowTruth::OutOfReachReason::noConnectorMounted);
    for (const auto& definition : governedBy)
        if (!AgentRegistry::unlockedTool(skillID, definition.grantedCapabilities) ||
            !definition.toolNames.count(*tool))
            return SkillRowTruth::toolOutOfReach(
                *tool, SkillRowTruth::OutOfReachReason::notUnlockedForThisRun);
    return SkillRowTruth::runsTool(*tool);
}

namespace {

AgentDefinition plainMessageDefinition(const std::optional<PreferredResponder>& preferred) {
    return AgentOrchestrator::definition(AgentOrchestrator::resolveResponder("", preferred));
}

}  // namespace

std::vector<AgentDefinition> SkillRunGate::governingDefinitions(
    const WorkspaceMember& agent, const std::vector<WorkspaceMember>& members,
    const Uuid& coordinatorID, const EnvironmentPolicy& policy) {
    auto shown = plainMessageDefinition(PreferredResponder(agent, policy));
    std::optional<PreferredResponder> next;
    if (auto responder = responderForNextSend({}, members, coordinatorID))
        next = PreferredResponder(*responder, policy);
    auto answering = plainMessageDefinition(next);
    if (answering.name == shown.name)
        return {std::move(shown)};
    return {std::move(shown), std::move(answering)};
}

std::vector<PassportSkillRow> PassportSkillRow::rows(const std::vector<std::string>& skillIDs,
                                                     const std::vector<std::string>& displayNames,
                                                     const std::vector<AgentDefinition>& governedBy,
                                                     bool connectorMounted) {
    std::vector<PassportSkillRow> out;
    if (skillIDs.empty()) {
        for (const auto& name : displayNames)
            out.push_back({name, "sparkle", std::nullopt, SkillRowTruth::unresolved()});
        return out;
    }
    for (const auto& id : skillIDs)
        if (const auto* skill = SkillCatalog::skill(id))
            out.push_back({skill->name, skill->systemImage, skill->id,
                           SkillRunGate::truth(skill->id, governedBy, connectorMounted)});
    return out;
}

std::string PassportSkillRow::helpPrefix() const {
    using K = SkillRowTruth::Kind;
    const std::string runs = "Runs `" + truth.tool + "`";
    switch (truth.kind) {
        case K::runsTool:
            return runs + ".";
        case K::toolOutOfReach:
            if (truth.why == SkillRowTruth::OutOfReachReason::noConnectorMounted)
                return runs +
                       ", which needs a connected workspace. Nothing is connected here, so the "
                       "tool is not offered and the skill would come back without it.";
            return runs +
                   ", which an agent that would answer here does not carry \u2014 so it is not "
                   "offered. This is a client-side allowlist, not a statement about what anyone "
                   "is authorized to do.";
        case K::runsWithoutTool:
            return "Runs as an instruction on the message you write \u2014 it needs no tool and "
                   "no connector.";
        case K::unresolved:
            return {};
    }
    return {};
}

std::string PassportSkillRow::trailingLabel() const {
    using K = SkillRowTruth::Kind;
    switch (truth.kind) {
        case K::runsTool:
        case K::toolOutOfReach:
            return truth.tool;
        case K::runsWithoutTool:
            return "Direct";
        case K::unresolved:
            return {};
    }
    return {};
}

std::string PassportSkillRow::helpText() const {
    if (truth.kind == SkillRowTruth::Kind::unresolved)
        return "Listed as this agent's competence. It was not resolved through the skill "
               "catalog, so there is no skill here to attach.";
    if (truth.isRunnable())
        return helpPrefix() +
               " Choosing it attaches the skill to the composer; nothing runs until you send.";
    return helpPrefix();
}

std::string PassportSkillRow::accessibilityHint() const {
    if (truth.isRunnable())
        return "Attaches " + name + " to the composer.";
    if (truth.kind == SkillRowTruth::Kind::toolOutOfReach)
        return helpPrefix();
    return {};
}

}  // namespace velnor
