#include "core/agents/agent_org_catalog.h"

#include <algorithm>
#include <map>

#include "core/platform/text/ascii.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

struct DepartmentShape {
    std::string_view name;
    std::string_view leadRole;
    std::size_t reports;
};

// The organisation's fixed shape; names and charters live in the roster document, the structure
// that other code relies on (department names, order, sizes) is checked against this table.
constexpr std::array<DepartmentShape, 13> departmentShapes{{
    {"Coordination", "Workspace coordinator", 2},
    {"Engineering", "Engineering lead", 29},
    {"Product", "Product lead", 29},
    {"Design", "Design lead", 29},
    {"Marketing", "Marketing lead", 29},
    {"Sales & Success", "Revenue lead", 29},
    {"Research", "Research lead", 29},
    {"Operations", "Operations lead", 29},
    {"Data", "Data lead", 29},
    {"Finance", "Finance lead", 29},
    {"Legal & Risk", "Legal lead", 29},
    {"Support", "Support lead", 29},
    {"People", "People lead", 29},
}};

constexpr std::string_view coordinatorName = "Oskel";
constexpr std::size_t expectedMembers = 363;
constexpr std::size_t expectedAliases = 54;

const std::map<std::string, std::set<std::string>, std::less<>>& grantSets() {
    static const std::map<std::string, std::set<std::string>, std::less<>> sets{
        {"web", {"search.web", "search.fetch_url"}},
        {"drive", {"drive.read"}},
        {"calendar", {"calendar.create_event"}},
        {"email", {"email.send"}},
    };
    return sets;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A member keeps the rules on names, roles and charters; the reason when it does not.
std::optional<std::string> memberFault(const AgentOrgMember& m, const std::string& where) {
    const auto label = where + " (" + m.name + ")";
    if (m.name.size() < 3 || m.name.size() > 10 ||
        !std::all_of(m.name.begin(), m.name.end(), isAsciiLetter))
        return label + ": a name is 3 to 10 ASCII letters";
    if (m.role.empty())
        return label + ": the role is empty";
    // A charter is one present-tense sentence that starts with its verb.
    const auto& c = m.charter;
    if (c.size() < 70 || c.size() > 104)
        return label + ": a charter has 70 to 104 characters";
    if (c.back() != '.' || !(c.front() >= 'A' && c.front() <= 'Z'))
        return label + ": a charter starts with a capital letter and ends with a period";
    if (c.find(". ") != std::string::npos)
        return label + ": a charter is a single sentence";
    if (!m.grantedCapabilities.empty() && std::ranges::none_of(grantSets(), [&](const auto& set) {
            return set.second == m.grantedCapabilities;
        }))
        return label + ": the grants are none of the organisation's grant sets";
    return std::nullopt;
}

AgentOrgMember memberOf(const AgentOrgRosterRow& row) {
    AgentOrgMember m{
        std::string(row.name), std::string(row.role), std::string(row.charter), row.presence, {}};
    if (const auto it = grantSets().find(row.grantSet); it != grantSets().end())
        m.grantedCapabilities = it->second;
    else if (!row.grantSet.empty())
        // Not one of the four sets: it keeps a grant no set gives, which brokenRule() names.
        m.grantedCapabilities = {"unknown:" + std::string(row.grantSet)};
    return m;
}

}  // namespace

std::size_t AgentOrgMember::hashValue() const {
    Hasher h;
    h.combine(name).combine(role).combine(charter).combine(presence);
    // The set in its sorted order, counted first like a list, so equal sets hash equally.
    h.combine(grantedCapabilities.size());
    for (const auto& capability : grantedCapabilities)
        h.combine(capability);
    return h.value();
}

std::size_t AgentOrgDepartment::hashValue() const {
    Hasher h;
    h.combine(name).combine(lead).combine(reports);
    return h.value();
}

std::vector<AgentOrgMember> AgentOrgDepartment::allMembers() const {
    std::vector<AgentOrgMember> out;
    out.reserve(reports.size() + 1);
    out.push_back(lead);
    out.insert(out.end(), reports.begin(), reports.end());
    return out;
}

AgentOrgRoster::AgentOrgRoster(std::vector<AgentOrgDepartment> departments,
                               std::unordered_map<std::string, std::string> templateAgentAliases)
    : departments_(std::move(departments)), aliases_(std::move(templateAgentAliases)) {
    // Every member by exact name, in roster order.
    std::size_t order = 0;
    for (std::size_t d = 0; d < departments_.size(); ++d)
        for (std::size_t m = 0; m <= departments_[d].reports.size(); ++m) {
            const auto& name =
                m == 0 ? departments_[d].lead.name : departments_[d].reports[m - 1].name;
            index_.insert_or_assign(name, Position{d, m, order++});
        }
}

AgentOrgRoster AgentOrgRoster::compiled() {
    namespace table = agent_org_roster_table;
    std::vector<AgentOrgDepartment> departments;
    departments.reserve(table::departmentCount);
    for (const auto name : table::departmentNames)
        departments.push_back({std::string(name), {}, {}});
    // Each department's first row is its lead.
    std::vector<bool> hasLead(departments.size(), false);
    for (const auto& row : table::rows) {
        auto& department = departments[row.department];
        if (!hasLead[row.department]) {
            department.lead = memberOf(row);
            hasLead[row.department] = true;
        } else {
            department.reports.push_back(memberOf(row));
        }
    }
    std::unordered_map<std::string, std::string> aliases;
    for (const auto& alias : table::templateAgentAliases)
        aliases.emplace(alias.templateAgentName, alias.rosterName);
    return AgentOrgRoster(std::move(departments), std::move(aliases));
}

std::size_t AgentOrgRoster::memberCount() const {
    std::size_t count = 0;
    for (const auto& department : departments_)
        count += 1 + department.reports.size();
    return count;
}

std::optional<std::string> AgentOrgRoster::brokenRule() const {
    if (departments_.size() != departmentShapes.size())
        return "expected " + std::to_string(departmentShapes.size()) + " departments, found " +
               std::to_string(departments_.size());
    std::set<std::string> foldedNames, roles, charters;
    std::map<AgentPresence, std::size_t> presenceCount;
    std::map<std::string, std::size_t> grantCount;
    for (std::size_t d = 0; d < departmentShapes.size(); ++d) {
        const auto& shape = departmentShapes[d];
        const auto& dep = departments_[d];
        if (dep.name != shape.name)
            return "department " + std::to_string(d + 1) + " must be '" + std::string(shape.name) +
                   "', found '" + dep.name + "'";
        if (auto fault = memberFault(dep.lead, dep.name + " lead"))
            return fault;
        if (dep.lead.role != shape.leadRole)
            return dep.name + ": the lead's role must be '" + std::string(shape.leadRole) + "'";
        if (dep.lead.presence != AgentPresence::working)
            return dep.name + ": every lead is working";
        const bool isCoordination = d == 0;
        if (isCoordination && dep.lead.name != coordinatorName)
            return "the Coordination lead must be named " + std::string(coordinatorName);
        if (dep.reports.size() != shape.reports)
            return dep.name + ": expected " + std::to_string(shape.reports) + " reports";
        std::map<AgentPresence, std::size_t> depPresence;
        for (std::size_t r = 0; r < dep.reports.size(); ++r) {
            if (auto fault =
                    memberFault(dep.reports[r], dep.name + " report " + std::to_string(r + 1)))
                return fault;
            ++depPresence[dep.reports[r].presence];
        }
        if (isCoordination ? depPresence[AgentPresence::online] != shape.reports
                           : (depPresence[AgentPresence::working] != 3 ||
                              depPresence[AgentPresence::away] != 1 ||
                              depPresence[AgentPresence::online] != shape.reports - 4))
            return dep.name + ": reports' presence does not match the organisation";
        const std::set<std::string> leadGrants =
            isCoordination ? grantSets().at("web") : std::set<std::string>{};
        if (dep.lead.grantedCapabilities != leadGrants)
            return dep.name + ": the lead's grants do not match the organisation";

        for (const auto& m : dep.allMembers()) {
            if (!foldedNames.insert(text::asciiLowercased(m.name)).second)
                return "the name " + m.name + " appears more than once";
            if (!roles.insert(m.role).second)
                return "the role " + m.role + " appears more than once";
            if (!charters.insert(m.charter).second)
                return "the charter of " + m.name + " repeats another agent's charter";
            ++presenceCount[m.presence];
            for (const auto& [key, set] : grantSets())
                if (m.grantedCapabilities == set)
                    ++grantCount[key];
        }
    }
    if (memberCount() != expectedMembers)
        return "expected " + std::to_string(expectedMembers) + " agents, found " +
               std::to_string(memberCount());
    if (presenceCount[AgentPresence::online] != 302 ||
        presenceCount[AgentPresence::working] != 49 || presenceCount[AgentPresence::away] != 12 ||
        presenceCount[AgentPresence::offline] != 0)
        return "presence totals do not match the organisation";
    if (grantCount["drive"] != 61 || grantCount["web"] != 51 || grantCount["email"] != 11 ||
        grantCount["calendar"] != 9)
        return "grant totals do not match the organisation";

    std::set<std::string> targets;
    for (const auto& [key, target] : aliases_) {
        if (foldedNames.count(text::asciiLowercased(key)))
            return "alias " + key + " is a roster name";
        const auto pos = position(target);
        // Template scripts only cast early reports, never leads.
        if (!pos || pos->member == 0 || pos->member > 7)
            return "alias " + key + " must name one of the first seven reports of a department";
        targets.insert(target);
    }
    if (aliases_.size() != expectedAliases || targets.size() != 28)
        return "expected 54 template aliases naming 28 agents";
    return std::nullopt;
}

std::optional<AgentOrgRoster::Position> AgentOrgRoster::position(std::string_view name) const {
    auto it = index_.find(std::string(name));
    // Canonically equivalent spellings name the same agent; the roster's own names are composed.
    if (it == index_.end())
        it = index_.find(text::nfc(name));
    if (it == index_.end())
        return std::nullopt;
    return it->second;
}

const AgentOrgMember& AgentOrgRoster::member(const Position& p) const {
    const auto& dep = departments_[p.department];
    return p.member == 0 ? dep.lead : dep.reports[p.member - 1];
}

// ---- catalogue ----------------------------------------------------------------------------

const AgentOrgRoster& AgentOrgCatalog::roster() {
    static const AgentOrgRoster shipped = AgentOrgRoster::compiled();
    return shipped;
}

const std::vector<AgentOrgDepartment>& AgentOrgCatalog::departments() {
    return roster().departments();
}

std::vector<AgentOrgMember> AgentOrgCatalog::allMembers() {
    std::vector<AgentOrgMember> out;
    out.reserve(roster().memberCount());
    for (const auto& dep : departments()) {
        out.push_back(dep.lead);
        out.insert(out.end(), dep.reports.begin(), dep.reports.end());
    }
    return out;
}

WorkspaceMember AgentOrgCatalog::workspaceMember(const AgentOrgMember& member) {
    WorkspaceMember out;
    out.id = memberID(member.name);
    out.name = member.name;
    out.role = member.role;
    out.avatarStyle = WorkspaceMember::AvatarStyle::neutral;
    out.presence = member.presence;
    out.isAgent = true;
    out.avatarURL = std::nullopt;
    return out;
}

std::vector<WorkspaceMember> AgentOrgCatalog::members(const EnvironmentPolicy&) {
    std::vector<WorkspaceMember> out;
    out.reserve(roster().memberCount());
    for (const auto& dep : departments())
        for (const auto& m : dep.allMembers())
            out.push_back(workspaceMember(m));
    return out;
}

const AgentOrgDepartment* AgentOrgCatalog::department(std::string_view agentName) {
    const auto pos = roster().position(agentName);
    return pos ? &departments()[pos->department] : nullptr;
}

const AgentOrgMember* AgentOrgCatalog::manager(std::string_view agentName) {
    const auto pos = roster().position(agentName);
    if (!pos || pos->member == 0)
        return nullptr;
    return &departments()[pos->department].lead;
}

const AgentOrgMember* AgentOrgCatalog::member(std::string_view agentName) {
    const auto pos = roster().position(agentName);
    return pos ? &roster().member(*pos) : nullptr;
}

std::optional<std::string> AgentOrgCatalog::charter(std::string_view agentName) {
    if (const auto* m = member(agentName))
        return m->charter;
    return std::nullopt;
}

std::set<std::string> AgentOrgCatalog::grants(std::string_view agentName) {
    if (const auto* m = member(agentName))
        return m->grantedCapabilities;
    return {};
}

const AgentOrgMember* AgentOrgCatalog::resolveAgent(std::string_view name) {
    if (const auto* m = member(name))
        return m;
    const auto& aliases = templateAgentAliases();
    auto it = aliases.find(std::string(name));
    if (it == aliases.end())
        it = aliases.find(text::nfc(name));
    if (it == aliases.end())
        return nullptr;
    // An alias is followed once; its target is never itself looked up as an alias.
    return member(it->second);
}

std::optional<CuratedAvatar> AgentOrgCatalog::curatedAvatar(std::string_view agentName) {
    const auto pos = roster().position(agentName);
    if (!pos)
        return std::nullopt;
    const auto p = pos->rosterOrder;
    return CuratedAvatar{static_cast<AvatarFamily>(p % avatarFamilyCount),
                         static_cast<int>((9 * p) % namedPaletteCount)};
}

const std::unordered_map<std::string, std::string>& AgentOrgCatalog::templateAgentAliases() {
    return roster().templateAgentAliases();
}

std::uint64_t fnv1a64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

Uuid AgentOrgCatalog::stableUUID(std::string_view text) {
    const std::uint64_t h1 = fnv1a64(text);
    const std::uint64_t h2 = fnv1a64(std::string(text) + "|velnor-agent-org");
    Uuid::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(h1 >> (56 - 8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(h2 >> (56 - 8 * i));
    }
    bytes[6] = static_cast<std::uint8_t>(0x40 | (bytes[6] & 0x0F));
    bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
    return Uuid(bytes);
}

Uuid AgentOrgCatalog::memberID(std::string_view agentName) {
    return stableUUID(std::string(memberIDPrefix) + std::string(agentName));
}

}  // namespace velnor
