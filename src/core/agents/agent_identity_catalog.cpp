#include "core/agents/agent_identity_catalog.h"

#include <algorithm>
#include <unordered_map>

#include "core/agents/agent_kind.h"
#include "core/agents/agent_skill_assignment.h"
#include "core/foundation/joined.h"
#include "core/models/skill_catalog.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

using Caps = std::set<std::string>;
const Caps webRead{"search.web", "search.fetch_url"};
const Caps documentRead{"drive.read"};
const Caps scheduling{"calendar.create_event", "calendar.list_events", "calendar.free_slots"};
const Caps outboundMail{"email.send"};

Caps unite(std::initializer_list<Caps> sets) {
    Caps out;
    for (const auto& s : sets)
        out.insert(s.begin(), s.end());
    return out;
}

AgentEvidenceRules evidenceForm1() {
    return {
        true, true, 1, {"workspace document", "channel transcript", "granted connector result"}};
}
AgentEvidenceRules evidenceForm2() {
    return {true,
            false,
            2,
            {"workspace document", "granted connector result", "cited external source"}};
}

}  // namespace

AgentDepartmentProfile AgentDepartmentProfile::forDepartment(std::string_view d) {
    using S = AgentSensitivityClass;
    using I = AgentInputType;
    using M = AgentModelPolicyClass;
    if (d == "Coordination")
        return {S::restricted,   evidenceForm1(), {},    {I::document, I::externalReference},
                M::coordination, M::coordination, false, true};
    if (d == "Engineering")
        return {S::workspaceInternal,
                evidenceForm1(),
                unite({webRead, documentRead}),
                {I::codeChange, I::document},
                M::deepReasoning,
                M::toolExecution,
                false,
                false};
    if (d == "Research")
        return {S::workspaceInternal,
                evidenceForm2(),
                unite({webRead, documentRead}),
                {I::document, I::externalReference, I::dataset},
                M::longContextSynthesis,
                M::longContextSynthesis,
                true,
                false};
    if (d == "Data")
        return {S::confidential,
                evidenceForm2(),
                unite({documentRead, webRead}),
                {I::dataset, I::document},
                M::deepReasoning,
                M::deepReasoning,
                true,
                false};
    if (d == "Finance")
        return {S::restricted,    evidenceForm2(),  documentRead, {I::dataset, I::document},
                M::deepReasoning, M::deepReasoning, false,        true};
    if (d == "Legal & Risk")
        return {S::restricted,
                evidenceForm2(),
                unite({documentRead, webRead}),
                {I::document, I::externalReference},
                M::reviewCritique,
                M::reviewCritique,
                true,
                true};
    if (d == "People")
        return {S::restricted,
                evidenceForm1(),
                unite({documentRead, scheduling, outboundMail}),
                {I::document},
                M::deepReasoning,
                M::fastDrafting,
                false,
                true};
    if (d == "Sales & Success")
        return {S::confidential,
                evidenceForm1(),
                unite({documentRead, scheduling, outboundMail, {"search.web"}}),
                {I::document},
                M::deepReasoning,
                M::fastDrafting,
                false,
                false};
    if (d == "Operations")
        return {S::confidential,
                evidenceForm1(),
                unite({documentRead, scheduling, outboundMail}),
                {I::document, I::dataset},
                M::deepReasoning,
                M::toolExecution,
                false,
                false};
    if (d == "Support")
        return {S::confidential,
                evidenceForm1(),
                unite({documentRead, outboundMail}),
                {I::threadTranscript, I::document},
                M::deepReasoning,
                M::fastDrafting,
                false,
                false};
    if (d == "Product")
        return {S::workspaceInternal,
                evidenceForm1(),
                unite({documentRead, {"search.web"}}),
                {I::document, I::dataset},
                M::deepReasoning,
                M::deepReasoning,
                false,
                false};
    if (d == "Design")
        return {S::workspaceInternal, evidenceForm1(), documentRead, {I::document},
                M::deepReasoning,     M::fastDrafting, false,        false};
    if (d == "Marketing")
        return {S::workspaceInternal,
                evidenceForm1(),
                unite({documentRead, webRead}),
                {I::document},
                M::deepReasoning,
                M::fastDrafting,
                false,
                false};
    return {S::restricted,    evidenceForm2(),   {},    {I::document},
            M::deepReasoning, M::reviewCritique, false, true};
}

std::vector<AgentInputType> AgentDepartmentProfile::acceptedInputs(AgentLevel level) const {
    using I = AgentInputType;
    if (level == AgentLevel::coordinator)
        return {I::naturalLanguageRequest,
                I::structuredTask,
                I::threadTranscript,
                I::document,
                I::dataset,
                I::codeChange,
                I::externalReference};
    std::vector<I> all =
        level == AgentLevel::departmentLead
            ? std::vector<I>{I::naturalLanguageRequest, I::structuredTask, I::threadTranscript}
            : std::vector<I>{I::structuredTask, I::threadTranscript};
    all.insert(all.end(), specialistInputs.begin(), specialistInputs.end());
    std::vector<I> out;
    for (auto input : all)
        if (std::find(out.begin(), out.end(), input) == out.end())
            out.push_back(input);
    return out;
}

AgentLatencyPreference AgentDepartmentProfile::latencyPreference(AgentLevel level) const {
    if (level != AgentLevel::specialist)
        return AgentLatencyPreference::interactive;
    return specialistsRunInBackground ? AgentLatencyPreference::batch
                                      : AgentLatencyPreference::standard;
}

AgentModelPolicyClass AgentDepartmentProfile::modelPolicyClass(AgentLevel level) const {
    switch (level) {
        case AgentLevel::coordinator:
            return AgentModelPolicyClass::coordination;
        case AgentLevel::departmentLead:
            return leadModelClass;
        case AgentLevel::specialist:
            return specialistModelClass;
    }
    return specialistModelClass;
}

AgentRetentionClass AgentDepartmentProfile::retentionClass(AgentLevel level) const {
    if (level == AgentLevel::coordinator)
        return AgentRetentionClass::workspaceLifetime;
    return keepsAuditWindow ? AgentRetentionClass::auditWindow : AgentRetentionClass::shortTerm;
}

const std::vector<std::string>& AgentIdentityCatalog::approvalGatedActions() {
    static const std::vector<std::string> actions{"send_external_message", "publish_content",
                                                  "delete_data",           "purchase",
                                                  "release_software",      "change_permissions"};
    return actions;
}

std::vector<AgentIdentity> AgentIdentityCatalog::identities(const EnvironmentPolicy& policy) {
    return identities(AgentOrgCatalog::departments(), policy);
}

std::vector<AgentIdentity> AgentIdentityCatalog::identities(
    const std::vector<AgentOrgDepartment>& departments, const EnvironmentPolicy& policy) {
    std::vector<AgentIdentity> result;
    const auto coordinationIt =
        std::find_if(departments.begin(), departments.end(),
                     [](const auto& d) { return d.name == "Coordination"; });
    if (coordinationIt == departments.end())
        return result;
    const std::string coordinatorName = coordinationIt->lead.name;
    const Uuid coordinatorID = seedID(AgentKind::velnor);
    const std::string coordinatorDisplay(coordinatorDisplayName);

    std::unordered_map<std::string, Uuid> ids;
    std::vector<Uuid> coordinatorDelegates;
    for (const auto& dep : departments) {
        // A later member of the same name replaces an earlier one.
        for (const auto& m : dep.allMembers())
            ids.insert_or_assign(m.name, m.name == coordinatorName
                                             ? coordinatorID
                                             : AgentOrgCatalog::memberID(m.name));
    }
    for (const auto& dep : departments) {
        if (dep.lead.name != coordinatorName)
            coordinatorDelegates.push_back(ids.at(dep.lead.name));
        for (const auto& r : dep.reports)
            if (r.name != coordinatorName)
                coordinatorDelegates.push_back(ids.at(r.name));
    }

    const auto& gated = approvalGatedActions();
    const std::string gatedList = joined(gated, ", ");

    for (const auto& dep : departments) {
        std::vector<Uuid> leadDelegates;
        for (const auto& r : dep.reports)
            leadDelegates.push_back(ids.at(r.name));
        const auto profile = AgentDepartmentProfile::forDepartment(dep.name);

        for (const auto& member : dep.allMembers()) {
            const auto idIt = ids.find(member.name);
            if (idIt == ids.end())
                continue;
            const bool isLead = member.name == dep.lead.name;
            const AgentLevel level = !isLead                      ? AgentLevel::specialist
                                     : dep.name == "Coordination" ? AgentLevel::coordinator
                                                                  : AgentLevel::departmentLead;
            std::vector<std::string> coreSkillIDs =
                AgentSkillAssignment::skillIDs(member.name, policy);
            std::set<std::string> tools;
            for (const auto& skill : coreSkillIDs)
                if (auto tool = SkillToolBinding::toolName(skill))
                    tools.insert(*tool);
            std::vector<std::string> requestedCapabilities;
            for (const auto& cap : member.grantedCapabilities)
                if (profile.requestableCapabilities.count(cap))
                    requestedCapabilities.push_back(cap);

            std::vector<std::string> nonResponsibilities = {
                "Overriding, broadening, or weakening the user's instructions about who does the "
                "work, which tools are used, or how it is done.",
                "Running any of " + gatedList + " without a recorded approval.",
                "Granting itself a tool, a connector capability, or an authority it was not "
                "handed.",
            };
            std::vector<std::string> qualityChecklist = {
                "Every required output section is present.",
                "Every retrieved fact carries its source; anything inferred is labelled as "
                "inference.",
                "What could not be determined is stated as an open question rather than guessed.",
                "No approval-gated action was taken without a recorded approval.",
            };

            // Every identity is built whole below; these hold what differs by level.
            std::vector<Uuid> alternateIDs;
            std::string displayName = member.name;
            std::vector<std::string> responsibilities;
            std::vector<std::string> sections;
            std::int64_t maximumWords = 0;
            AgentSensitivityClass sensitivityCeiling = profile.sensitivityCeiling;
            std::optional<Uuid> escalatesTo;
            std::vector<Uuid> mayDelegateTo;
            std::vector<std::string> acceptsWorkFrom;
            AgentEvidenceRules evidenceRules = profile.evidenceRules;
            AgentCostPreference costPreference = AgentCostPreference::balanced;
            AgentMemoryVisibility memoryReadScope = AgentMemoryVisibility::department;
            AgentMemoryVisibility memoryWriteScope = AgentMemoryVisibility::department;

            switch (level) {
                case AgentLevel::coordinator:
                    alternateIDs = {AgentOrgCatalog::memberID(coordinatorName)};
                    displayName = coordinatorDisplay;
                    responsibilities = {
                        "Understand the outcome the user asked for before any work starts.",
                        member.charter,
                        "Decide whether specialists are needed, call the minimum useful set, "
                        "supervise them, and return one reconciled answer.",
                        "Disclose every substitution, block, and unresolved disagreement rather "
                        "than smoothing it over."};
                    nonResponsibilities.push_back(
                        "Claiming a specialist ran, or reporting a failed or timed-out child as "
                        "successful.");
                    qualityChecklist.insert(
                        qualityChecklist.end(),
                        {"Specialist results are reconciled on evidence — contradictions are "
                         "surfaced, not pasted side by side.",
                         "No agent is described as having run unless it actually returned a "
                         "result.",
                         "Every user constraint on agent, tool, method, order, format, deadline "
                         "and "
                         "budget survived the plan."});
                    sections = {"Answer", "What was done", "Evidence", "Open questions",
                                "Recommended next action"};
                    maximumWords = 600;
                    sensitivityCeiling = AgentSensitivityClass::restricted;
                    mayDelegateTo = coordinatorDelegates;
                    acceptsWorkFrom = {std::string(AgentIdentity::anySource)};
                    evidenceRules = AgentEvidenceRules(
                        true, false, 1,
                        {"specialist result", "workspace document", "channel transcript"});
                    costPreference = AgentCostPreference::qualityFirst;
                    memoryReadScope = AgentMemoryVisibility::workspace;
                    memoryWriteScope = AgentMemoryVisibility::workspace;
                    break;
                case AgentLevel::departmentLead:
                    responsibilities = {
                        "Own " + dep.name +
                            " outcomes end to end, including work done by this department's "
                            "specialists.",
                        member.charter,
                        "Assign each incoming " + dep.name +
                            " task to the specialist whose contract actually covers it.",
                        "Report result, evidence, risks and blockers back to " +
                            coordinatorDisplay + "."};
                    nonResponsibilities.push_back("Work owned by a department other than " +
                                                  dep.name + ", unless " + coordinatorDisplay +
                                                  " re-plans it.");
                    qualityChecklist.push_back(
                        "The specialist chosen was the one whose contract covers the task.");
                    sections = {"Result", "Evidence", "Risks", "Open questions",
                                "Recommended next action"};
                    maximumWords = 500;
                    escalatesTo = coordinatorID;
                    mayDelegateTo = leadDelegates;
                    acceptsWorkFrom = {"Coordination"};
                    break;
                case AgentLevel::specialist:
                    responsibilities = {"Own the " + text::lowercased(member.role) +
                                            " work handed to this agent inside " + dep.name + ".",
                                        member.charter,
                                        "Return result, evidence, open questions and a "
                                        "recommended next action to the " +
                                            dep.name + " lead."};
                    nonResponsibilities.push_back(
                        "Delegating onward: this is a leaf agent, and unowned work goes back to "
                        "the " +
                        dep.name + " lead.");
                    qualityChecklist.push_back(
                        "Work outside this agent's ownership boundary was returned to the lead "
                        "rather "
                        "than attempted.");
                    sections = {"Result", "Evidence", "Open questions", "Recommended next action"};
                    maximumWords = 400;
                    if (auto lead = ids.find(dep.lead.name); lead != ids.end())
                        escalatesTo = lead->second;
                    acceptsWorkFrom = dep.name == "Coordination"
                                          ? std::vector<std::string>{"Coordination"}
                                          : std::vector<std::string>{"Coordination", dep.name};
                    memoryWriteScope = AgentMemoryVisibility::ownAgent;
                    break;
            }

            result.emplace_back(
                idIt->second, std::move(alternateIDs), member.name, std::move(displayName),
                dep.name, member.role, level, member.charter, std::move(responsibilities),
                std::move(nonResponsibilities), profile.acceptedInputs(level),
                AgentOutputContract(std::move(sections), true, true, true, maximumWords),
                std::move(coreSkillIDs), std::vector<std::string>(tools.begin(), tools.end()),
                std::move(requestedCapabilities), sensitivityCeiling, gated, escalatesTo,
                std::move(mayDelegateTo), std::move(acceptsWorkFrom), std::move(qualityChecklist),
                std::move(evidenceRules), costPreference, profile.latencyPreference(level),
                profile.modelPolicyClass(level), memoryReadScope, memoryWriteScope,
                profile.retentionClass(level), contractVersion, AgentLifecycleState::active);
        }
    }
    return result;
}

const AgentIdentityRegistry& AgentIdentityCatalog::registry(const EnvironmentPolicy& policy) {
    static const AgentIdentityRegistry shared(identities(policy));
    return shared;
}

}  // namespace velnor
