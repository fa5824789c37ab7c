/*
 * Turns the workspace's members into the agent directory's two shapes, grouped sections or a flat
 * grid, and words the state of the bulk installation. installedRoster picks the agents, and its
 * result is the input that flatListing, departmentOrder and sections expect. sections decides
 * between the shapes: it returns nothing when a filter or a non-zero salt is set, and flatListing
 * then supplies the list. Grouping matches catalogue entries to members by exact name, so an agent
 * whose name differs lands among the leftovers. Nothing is remembered between calls.
 */
#include "core/stores/workspace/agent_directory_listing.h"

#include <unordered_map>
#include <unordered_set>

#include "core/agents/agent_org_catalog.h"
#include "core/foundation/seeded_shuffle.h"

namespace velnor {

std::vector<WorkspaceMember> AgentDirectoryListing::installedRoster(
    const std::vector<WorkspaceMember>& members,
    const std::function<bool(const WorkspaceMember&)>& resolves) {
    std::vector<WorkspaceMember> out;
    // The agent test comes first, so `resolves` is never asked about a member who is not an agent.
    for (const auto& member : members)
        if (member.isAgent && resolves(member))
            out.push_back(member);
    return out;
}

std::vector<WorkspaceMember> AgentDirectoryListing::flatListing(
    const std::vector<WorkspaceMember>& installed, const std::optional<std::string>& filter,
    std::int64_t salt) {
    std::vector<WorkspaceMember> out;
    for (const auto& member : installed) {
        // An agent without a catalogue department is dropped under any filter, but kept when there
        // is none.
        if (filter) {
            const auto* department = AgentOrgCatalog::department(member.name);
            if (!department || department->name != *filter)
                continue;
        }
        out.push_back(member);
    }
    // The seed is the salt plus a constant, so salt 3 shuffles with kAgentDirectorySeed + 3 and
    // different salts use different seeds. Salt 0 and negative salts keep the installed order; the
    // test also keeps a negative value from wrapping in the unsigned cast.
    if (salt >= 1)
        SeededGenerator(static_cast<std::uint64_t>(salt) + kAgentDirectorySeed).shuffle(out);
    return out;
}

namespace {

// The views point into the members' own strings, so the set must not outlive the vector or be used
// after it changes.
std::unordered_set<std::string_view> namesOf(const std::vector<WorkspaceMember>& members) {
    std::unordered_set<std::string_view> names;
    for (const auto& member : members)
        names.insert(member.name);
    return names;
}

// The lead counts like any report: a department with only one report installed still qualifies.
bool holdsAny(const AgentOrgDepartment& department,
              const std::unordered_set<std::string_view>& names) {
    if (names.contains(department.lead.name))
        return true;
    for (const auto& report : department.reports)
        if (names.contains(report.name))
            return true;
    return false;
}

}  // namespace

std::vector<std::string> AgentDirectoryListing::departmentOrder(
    const std::vector<WorkspaceMember>& installed) {
    const auto names = namesOf(installed);
    std::vector<std::string> out;
    // Walking the catalogue instead of the members gives catalogue order and visits each
    // department once, however many of its agents are installed.
    for (const auto& department : AgentOrgCatalog::departments())
        if (holdsAny(department, names))
            out.push_back(department.name);
    return out;
}

std::optional<std::vector<AgentDirectorySection>> AgentDirectoryListing::sections(
    const std::vector<WorkspaceMember>& installed, const std::optional<std::string>& filter,
    std::int64_t salt) {
    const auto& departments = AgentOrgCatalog::departments();
    // An empty catalogue also falls back to the flat grid; otherwise every agent would end up in
    // the single "Workspace" section.
    if (filter || salt != 0 || departments.empty())
        return std::nullopt;
    // Keys and pointers refer into `installed`, which must stay unchanged while the sections are
    // built.
    std::unordered_map<std::string_view, const WorkspaceMember*> byName;
    for (const auto& member : installed)
        byName.try_emplace(member.name, &member);  // the first of a name wins
    // Names already placed in a department; whoever is absent from it after the loop is a
    // leftover.
    std::unordered_set<std::string_view> covered;
    std::vector<AgentDirectorySection> out;
    // Adds the agent if it is installed and does nothing otherwise. `covered` is not consulted
    // here, so a name the catalogue lists in two departments appears in both.
    const auto take = [&](const AgentOrgMember& m, AgentDirectorySection& section) {
        const auto found = byName.find(m.name);
        if (found == byName.end())
            return;
        covered.insert(found->first);
        section.agents.push_back(*found->second);
    };
    for (const auto& department : departments) {
        AgentDirectorySection section;
        // Taken before the reports, so an installed lead heads its section.
        take(department.lead, section);
        for (const auto& report : department.reports)
            take(report, section);
        if (section.agents.empty())
            continue;
        // The subtitle is the lead's role when there are no reports. A lead "Ada" with four
        // reports, one of them installed, gives "Ada leads 4 sub-agents".
        section.title = department.name;
        // The catalogue's count of reports, not the number installed.
        section.subtitle = department.reports.empty()
                               ? department.lead.role
                               : department.lead.name + " leads " +
                                     std::to_string(department.reports.size()) + " sub-agents";
        out.push_back(std::move(section));
    }
    AgentDirectorySection leftovers{"Workspace", "Agents already active in this workspace", {}};
    // This has to wait for the department loop, because `covered` is complete only then.
    for (const auto& member : installed)
        if (!covered.contains(member.name))
            leftovers.agents.push_back(member);
    // Goes in front of the departments, so agents outside the catalogue are listed first.
    if (!leftovers.agents.empty())
        out.insert(out.begin(), std::move(leftovers));
    // Each installed agent's name is either covered or left over, so this happens only when
    // `installed` is empty.
    if (out.empty())
        return std::nullopt;
    return out;
}

std::optional<AgentBulkInstallStatusLine> bulkInstallStatus(
    const AgentBulkInstallPresentation& presentation) {
    using S = AgentBulkInstallPresentation::State;
    using T = AgentBulkInstallStatusLine::Tone;
    using K = WorkspaceAgentBulkInstallOutcome::Kind;
    using E = AgentBulkInstallErrorKind;
    switch (presentation.state) {
        case S::idle:
            return std::nullopt;
        case S::installing:
            return AgentBulkInstallStatusLine{"Installing published agents\u2026",
                                              "arrow.down.circle", T::secondary};
        case S::finished:
            break;
    }
    // Finished without an outcome shows no line, just like idle.
    if (!presentation.outcome)
        return std::nullopt;
    const auto& outcome = *presentation.outcome;
    const auto summary = outcome.summary.value_or(AgentBulkInstallSummary{});
    switch (outcome.kind) {
        case K::completed:
            // A completed run may have had nothing to add: 0 installed of 12 in total reads "All
            // 12 published agents are already installed." in the quieter secondary tone, while 1
            // installed reads "Installed 1 agent."
            if (summary.installed > 0)
                return AgentBulkInstallStatusLine{
                    "Installed " + std::to_string(summary.installed) +
                        (summary.installed == 1 ? " agent." : " agents."),
                    "checkmark.circle.fill", T::success};
            return AgentBulkInstallStatusLine{
                "All " + std::to_string(summary.total) + " published agents are already installed.",
                "checkmark.circle.fill", T::secondary};
        case K::partial:
            return AgentBulkInstallStatusLine{"Installed " + std::to_string(summary.installed) +
                                                  "; " + std::to_string(summary.failed) +
                                                  " need retry.",
                                              "exclamationmark.circle.fill", T::partial};
        // The only kind whose wording depends on the error, which the next switch reads.
        case K::unavailable:
            break;
    }
    switch (outcome.error) {
        case E::unauthenticated:
            return AgentBulkInstallStatusLine{"Sign in again to install agents.",
                                              "person.crop.circle.badge.exclamationmark",
                                              T::refused};
        case E::forbidden:
            return AgentBulkInstallStatusLine{
                "Only workspace owners and admins can install agents.", "lock.fill", T::refused};
        // Takes every error kind not named above, so a newly added kind gets this wording without
        // a compiler warning.
        default:
            return AgentBulkInstallStatusLine{"Agent installation couldn\u2019t start. Try again.",
                                              "arrow.clockwise.circle", T::refused};
    }
}

AgentBulkInstallButtonLabel bulkInstallButtonLabel(
    const AgentBulkInstallPresentation& presentation) {
    using S = AgentBulkInstallPresentation::State;
    if (presentation.state == S::installing)
        return {"", "Installing agents"};
    // Only a partial result offers a retry. Idle and the other finished results share the install
    // label below.
    if (presentation.state == S::finished && presentation.outcome &&
        presentation.outcome->kind == WorkspaceAgentBulkInstallOutcome::Kind::partial)
        return {"arrow.clockwise", "Retry failed"};
    return {"square.stack.3d.up.fill", "Install all agents"};
}

}  // namespace velnor
