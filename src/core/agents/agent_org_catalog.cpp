#include "core/agents/agent_org_catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/platform/json/json_support.h"
#include "core/platform/storage/regular_file.h"
#include "core/platform/storage/resource_bundle.h"
#include "core/platform/text/ascii.h"

namespace velnor {

namespace {

struct DepartmentShape {
    std::string_view name;
    std::string_view leadRole;
    std::size_t reports;
};

// The organisation's fixed shape; names and charters live in the resource, the structure that
// other code relies on (department names, order, sizes) is checked against this table.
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

void fail(const std::string& detail) {
    throw AgentRosterError(detail);
}

AgentOrgMember readMember(const Json& j, const std::string& where) {
    AgentOrgMember m;
    try {
        requireObject(j, where);
        m.name = required<std::string>(j, "name");
        m.role = required<std::string>(j, "role");
        m.charter = required<std::string>(j, "charter");
        if (auto p = optional<std::string>(j, "presence")) {
            auto parsed = enumFromName<AgentPresence>(*p);
            if (!parsed)
                fail(where + ": unknown presence '" + *p + "'");
            m.presence = *parsed;
        }
        if (auto g = optional<std::string>(j, "grants")) {
            auto it = grantSets().find(*g);
            if (it == grantSets().end())
                fail(where + ": unknown grant set '" + *g + "'");
            m.grantedCapabilities = it->second;
        }
    } catch (const DecodingError& e) {
        fail(where + ": " + e.detail());
    }
    const auto label = where + " (" + m.name + ")";
    if (m.name.size() < 3 || m.name.size() > 10 ||
        !std::all_of(m.name.begin(), m.name.end(), isAsciiLetter))
        fail(label + ": a name is 3 to 10 ASCII letters");
    if (m.role.empty())
        fail(label + ": the role is empty");
    // A charter is one present-tense sentence that starts with its verb.
    const auto& c = m.charter;
    if (c.size() < 70 || c.size() > 104)
        fail(label + ": a charter has 70 to 104 characters");
    if (c.back() != '.' || !(c.front() >= 'A' && c.front() <= 'Z'))
        fail(label + ": a charter starts with a capital letter and ends with a period");
    if (c.find(". ") != std::string::npos)
        fail(label + ": a charter is a single sentence");
    return m;
}

}  // namespace

std::vector<AgentOrgMember> AgentOrgDepartment::allMembers() const {
    std::vector<AgentOrgMember> out;
    out.reserve(reports.size() + 1);
    out.push_back(lead);
    out.insert(out.end(), reports.begin(), reports.end());
    return out;
}

AgentOrgRoster AgentOrgRoster::parse(std::string_view text) {
    const Json doc = parseJson(text);
    if (!doc.is_object())
        fail("the roster is not an object");
    const auto depIt = doc.find("departments");
    if (depIt == doc.end() || !depIt->is_array())
        fail("departments: expected an array");
    if (depIt->size() != departmentShapes.size())
        fail("expected " + std::to_string(departmentShapes.size()) + " departments, found " +
             std::to_string(depIt->size()));

    AgentOrgRoster roster;
    std::set<std::string> foldedNames, roles, charters;
    std::map<AgentPresence, std::size_t> presenceCount;
    std::map<std::string, std::size_t> grantCount;

    for (std::size_t d = 0; d < departmentShapes.size(); ++d) {
        const auto& shape = departmentShapes[d];
        const Json& dj = (*depIt)[d];
        AgentOrgDepartment dep;
        try {
            requireObject(dj, "department");
            dep.name = required<std::string>(dj, "name");
        } catch (const DecodingError& e) {
            fail("department " + std::to_string(d + 1) + ": " + e.detail());
        }
        if (dep.name != shape.name)
            fail("department " + std::to_string(d + 1) + " must be '" + std::string(shape.name) +
                 "', found '" + dep.name + "'");
        if (!dj.contains("lead"))
            fail(dep.name + ": the lead is missing");
        dep.lead = readMember(dj["lead"], dep.name + " lead");
        if (dep.lead.role != shape.leadRole)
            fail(dep.name + ": the lead's role must be '" + std::string(shape.leadRole) + "'");
        if (dep.lead.presence != AgentPresence::working)
            fail(dep.name + ": every lead is working");
        const bool isCoordination = d == 0;
        if (isCoordination && dep.lead.name != coordinatorName)
            fail("the Coordination lead must be named " + std::string(coordinatorName));
        const auto reportsIt = dj.find("reports");
        if (reportsIt == dj.end() || !reportsIt->is_array() || reportsIt->size() != shape.reports)
            fail(dep.name + ": expected " + std::to_string(shape.reports) + " reports");
        std::map<AgentPresence, std::size_t> depPresence;
        for (std::size_t r = 0; r < reportsIt->size(); ++r) {
            dep.reports.push_back(
                readMember((*reportsIt)[r], dep.name + " report " + std::to_string(r + 1)));
            ++depPresence[dep.reports.back().presence];
        }
        if (isCoordination ? depPresence[AgentPresence::online] != shape.reports
                           : (depPresence[AgentPresence::working] != 3 ||
                              depPresence[AgentPresence::away] != 1 ||
                              depPresence[AgentPresence::online] != shape.reports - 4))
            fail(dep.name + ": reports' presence does not match the organisation");
        const std::set<std::string> leadGrants =
            isCoordination ? grantSets().at("web") : std::set<std::string>{};
        if (dep.lead.grantedCapabilities != leadGrants)
            fail(dep.name + ": the lead's grants do not match the organisation");

        for (const auto& m : dep.allMembers()) {
            if (!foldedNames.insert(text::asciiLowercased(m.name)).second)
                fail("the name " + m.name + " appears more than once");
            if (!roles.insert(m.role).second)
                fail("the role " + m.role + " appears more than once");
            if (!charters.insert(m.charter).second)
                fail("the charter of " + m.name + " repeats another agent's charter");
            ++presenceCount[m.presence];
            for (const auto& [key, set] : grantSets())
                if (m.grantedCapabilities == set)
                    ++grantCount[key];
        }
        roster.departments_.push_back(std::move(dep));
    }

    // Index every member by exact name, in roster order.
    for (std::size_t d = 0; d < roster.departments_.size(); ++d) {
        const auto& dep = roster.departments_[d];
        for (std::size_t m = 0; m <= dep.reports.size(); ++m) {
            const auto& name = m == 0 ? dep.lead.name : dep.reports[m - 1].name;
            const std::size_t order = roster.index_.size();
            roster.index_.insert_or_assign(name, Position{d, m, order});
        }
    }
    if (roster.index_.size() != expectedMembers)
        fail("expected " + std::to_string(expectedMembers) + " agents, found " +
             std::to_string(roster.index_.size()));
    if (presenceCount[AgentPresence::online] != 302 ||
        presenceCount[AgentPresence::working] != 49 || presenceCount[AgentPresence::away] != 12 ||
        presenceCount[AgentPresence::offline] != 0)
        fail("presence totals do not match the organisation");
    if (grantCount["drive"] != 61 || grantCount["web"] != 51 || grantCount["email"] != 11 ||
        grantCount["calendar"] != 9)
        fail("grant totals do not match the organisation");

    const auto aliasIt = doc.find("templateAgentAliases");
    if (aliasIt == doc.end() || !aliasIt->is_object())
        fail("templateAgentAliases: expected an object");
    std::set<std::string> targets;
    for (const auto& [key, value] : aliasIt->items()) {
        if (!value.is_string())
            fail("alias " + key + ": expected a roster name");
        const auto target = value.get<std::string>();
        if (foldedNames.count(text::asciiLowercased(key)))
            fail("alias " + key + " is a roster name");
        const auto pos = roster.position(target);
        // Template scripts only cast early reports, never leads.
        if (!pos || pos->member == 0 || pos->member > 7)
            fail("alias " + key + " must name one of the first seven reports of a department");
        targets.insert(target);
        roster.aliases_.emplace(key, target);
    }
    if (roster.aliases_.size() != expectedAliases || targets.size() != 28)
        fail("expected 54 template aliases naming 28 agents");
    return roster;
}

std::optional<AgentOrgRoster::Position> AgentOrgRoster::position(std::string_view name) const {
    const auto it = index_.find(std::string(name));
    if (it == index_.end())
        return std::nullopt;
    return it->second;
}

const AgentOrgMember& AgentOrgRoster::member(const Position& p) const {
    const auto& dep = departments_[p.department];
    return p.member == 0 ? dep.lead : dep.reports[p.member - 1];
}

// ---- catalogue ----------------------------------------------------------------------------

std::filesystem::path AgentOrgCatalog::defaultRosterPath() {
    return ResourceBundle::application().resourcesDirectory() / "agents" / "roster.json";
}

AgentOrgRoster AgentOrgCatalog::loadOrDie(const std::filesystem::path& path) {
    std::string reason;
    try {
        return AgentOrgRoster::parse(readRegularFile(path, 16 * 1024 * 1024));
    } catch (const RegularFileError& e) {
        reason = "the file cannot be read (" + e.detail() + ")";
    } catch (const AgentRosterError& e) {
        reason = e.detail();
    } catch (const DecodingError& e) {
        reason = e.detail();
    }
    std::fprintf(stderr, "velnor: agent roster %s is unusable: %s\n", path.string().c_str(),
                 reason.c_str());
    std::abort();
}

const AgentOrgRoster& AgentOrgCatalog::roster() {
    static const AgentOrgRoster shipped = loadOrDie(defaultRosterPath());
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

std::vector<WorkspaceMember> AgentOrgCatalog::members() {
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
    const auto it = aliases.find(std::string(name));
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
