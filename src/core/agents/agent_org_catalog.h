#pragma once

// The fixed first-party organisation: 13 departments and 363 agents, read once from the shipped
// roster resource and checked against the organisation's rules before anything may use it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

// A roster agent's presence is a workspace member's presence.
using AgentPresence = WorkspaceMember::Presence;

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
};

struct AgentOrgDepartment {
    std::string name;
    AgentOrgMember lead;
    std::vector<AgentOrgMember> reports;

    const std::string& id() const { return name; }
    // The lead followed by the reports in roster order.
    std::vector<AgentOrgMember> allMembers() const;
    bool operator==(const AgentOrgDepartment&) const = default;
};

// The roster resource does not hold what the organisation promises (wrong counts, a bad name or
// charter, an unknown grant or alias target). `detail` names the entry at fault.
class AgentRosterError : public Error {
  public:
    explicit AgentRosterError(std::string detail)
        : Error("invalidRoster", "The agent roster could not be read."),
          detail_(std::move(detail)) {}
    const std::string& detail() const noexcept { return detail_; }

  private:
    std::string detail_;
};

// One parsed and validated roster with its indexes.
class AgentOrgRoster {
  public:
    // Reads the roster document; throws AgentRosterError (or DecodingError for malformed JSON)
    // when any rule of the organisation is broken.
    static AgentOrgRoster parse(std::string_view json);

    const std::vector<AgentOrgDepartment>& departments() const { return departments_; }
    const std::unordered_map<std::string, std::string>& templateAgentAliases() const {
        return aliases_;
    }

    struct Position {
        std::size_t department;  // index into departments()
        std::size_t member;      // 0 is the lead, 1... the reports
        std::size_t rosterOrder;
    };
    // Exact, case-sensitive name lookup.
    std::optional<Position> position(std::string_view name) const;
    const AgentOrgMember& member(const Position& p) const;
    std::size_t memberCount() const { return index_.size(); }

  private:
    std::vector<AgentOrgDepartment> departments_;
    std::unordered_map<std::string, std::string> aliases_;
    std::unordered_map<std::string, Position> index_;
};

// Read-only lookups over the shipped roster. The roster is the same in every environment and
// data mode, so nothing here takes one.
class AgentOrgCatalog {
  public:
    static constexpr std::string_view memberIDPrefix = "agent-org:";

    // The shipped roster, read and validated on first use (the application calls it at start-up).
    // A roster that breaks the rules is a broken build: the process stops with the reason.
    static const AgentOrgRoster& roster();
    // Reads a roster file or stops the process naming the fault.
    static AgentOrgRoster loadOrDie(const std::filesystem::path& path);
    static std::filesystem::path defaultRosterPath();

    static const std::vector<AgentOrgDepartment>& departments();
    // Every agent in roster order.
    static std::vector<AgentOrgMember> allMembers();
    // Every agent in roster order as the workspace member that stands for it.
    static std::vector<WorkspaceMember> members();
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
