#pragma once

// The fixed first-party organisation: 13 departments and 363 agents, a table compiled into the core
// (generated from resources/agents/roster.json at build time). Nothing is read at run time.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/agents/agent_org_roster_table.h"
#include "core/models/environment_policy.h"
#include "core/models/hashing.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

// Families of the generated avatar, in the order the curated avatar counts them.
enum class AvatarFamily { silk, flare, jade, bloom, void_, nova };
constexpr int avatarFamilyCount = 6;
// Number of named four-colour palettes of the generated avatar.
constexpr int namedPaletteCount = 40;

struct CuratedAvatar {
    AvatarFamily family;
    int paletteIndex;
    bool operator==(const CuratedAvatar&) const = default;
};

struct AgentOrgMember {
    std::string name;
    std::string role;
    std::string charter;
    AgentPresence presence = AgentPresence::online;
    std::set<std::string> grantedCapabilities;

    const std::string& id() const { return name; }
    bool operator==(const AgentOrgMember&) const = default;
    // Name, role, charter, the presence's raw value, then the capabilities.
    std::size_t hashValue() const;
};

struct AgentOrgDepartment {
    std::string name;
    AgentOrgMember lead;
    std::vector<AgentOrgMember> reports;

    const std::string& id() const { return name; }
    // The lead followed by the reports in roster order.
    std::vector<AgentOrgMember> allMembers() const;
    bool operator==(const AgentOrgDepartment&) const = default;
    std::size_t hashValue() const;
};

// One roster with its indexes: the compiled one, or (in tests) one made from edited departments.
class AgentOrgRoster {
  public:
    AgentOrgRoster(std::vector<AgentOrgDepartment> departments,
                   std::unordered_map<std::string, std::string> templateAgentAliases);
    // The organisation compiled into the core; building it cannot fail.
    static AgentOrgRoster compiled();

    const std::vector<AgentOrgDepartment>& departments() const { return departments_; }
    const std::unordered_map<std::string, std::string>& templateAgentAliases() const {
        return aliases_;
    }

    struct Position {
        std::size_t department;  // index into departments()
        std::size_t member;      // 0 is the lead, 1... the reports
        std::size_t rosterOrder;
    };
    // Exact, case-sensitive name lookup; a repeated name maps to its later position.
    std::optional<Position> position(std::string_view name) const;
    const AgentOrgMember& member(const Position& p) const;
    std::size_t memberCount() const;

    // The first rule of the organisation this roster breaks (wrong counts, a bad name or
    // charter, an unknown grant or alias target), naming the entry at fault; none when it keeps
    // them all. The tests hold the compiled roster to it, so a bad edit of the roster document
    // fails the build's tests rather than the program.
    std::optional<std::string> brokenRule() const;

  private:
    std::vector<AgentOrgDepartment> departments_;
    std::unordered_map<std::string, std::string> aliases_;
    std::unordered_map<std::string, Position> index_;
};

// Read-only lookups over the shipped roster. The roster is the same in every environment and
// data mode; where a caller hands over its policy, it is not read.
class AgentOrgCatalog {
  public:
    static constexpr std::string_view memberIDPrefix = "agent-org:";

    // The compiled roster, indexed once on first use (the application calls it at start-up).
    static const AgentOrgRoster& roster();

    static const std::vector<AgentOrgDepartment>& departments();
    // Every agent in roster order.
    static std::vector<AgentOrgMember> allMembers();
    // Every agent in roster order as the workspace member that stands for it.
    static std::vector<WorkspaceMember> members(const EnvironmentPolicy& policy);
    // Stable id from the name, neutral avatar, the roster presence, an agent, no avatar URL.
    static WorkspaceMember workspaceMember(const AgentOrgMember& member);
    static const AgentOrgDepartment* department(std::string_view agentName);
    // The lead of the agent's department; none for a lead or an unknown name.
    static const AgentOrgMember* manager(std::string_view agentName);
    static std::optional<std::string> charter(std::string_view agentName);
    static std::set<std::string> grants(std::string_view agentName);
    static const AgentOrgMember* member(std::string_view agentName);
    // A roster name, else a template agent name followed once through the alias table.
    static const AgentOrgMember* resolveAgent(std::string_view name);
    static std::optional<CuratedAvatar> curatedAvatar(std::string_view agentName);
    static const std::unordered_map<std::string, std::string>& templateAgentAliases();

    // The member identifier of a roster agent: stableUUID("agent-org:" + name).
    static Uuid memberID(std::string_view agentName);
    // A version-4 UUID computed from the text alone (two FNV-1a hashes laid out big-endian).
    static Uuid stableUUID(std::string_view text);
};

// 64-bit FNV-1a over the bytes of `text`.
std::uint64_t fnv1a64(std::string_view text);

}  // namespace velnor
