#pragma once

// Which agent installation wrote a server message: the narrow read of the identity columns of
// "messages", the check that every row names one consistent author, the read of the workspace's
// installation directory, and how an agent author is shown.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/agents/agent_installation.h"
#include "core/models/hashing.h"
#include "core/models/tenant_id.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

namespace remote_agent_author_column {
inline constexpr std::string_view messageID = "id";
inline constexpr std::string_view authorType = "author_type";
inline constexpr std::string_view authorUserID = "author_user_id";
inline constexpr std::string_view installationID = "author_agent_installation_id";
inline constexpr std::string_view identitySelectList =
    "id,author_type,author_user_id,author_agent_installation_id";

// The list split at "," (empty pieces dropped) with the installation column appended when no
// piece names it; the input unchanged when one does.
std::string selectList(std::string_view appendingTo);
}  // namespace remote_agent_author_column

enum class AgentAuthorRejection {
    agentAuthorWithoutInstallation,
    dualAuthor,
    userAuthorWithInstallation,
    unreadableIdentifier,
};

constexpr auto enumNames(AgentAuthorRejection) {
    using R = AgentAuthorRejection;
    return std::array{
        std::pair{R::agentAuthorWithoutInstallation, "agentAuthorWithoutInstallation"},
        std::pair{R::dualAuthor, "dualAuthor"},
        std::pair{R::userAuthorWithInstallation, "userAuthorWithInstallation"},
        std::pair{R::unreadableIdentifier, "unreadableIdentifier"}};
}

std::string_view diagnostic(AgentAuthorRejection rejection);

struct AgentAuthorDecoding {
    std::map<Uuid, AgentInstallationID> authors;
    std::map<Uuid, AgentAuthorRejection> rejected;
    std::int64_t unreadableRowCount = 0;

    bool isEmpty() const { return authors.empty() && rejected.empty() && unreadableRowCount == 0; }

    // Throws ChannelMessageError(malformedResponse) when the body is not an array of objects
    // whose members are strings or null; a row that cannot be tied to a message is counted.
    static AgentAuthorDecoding decode(std::string_view body);
    // `other` wins: its authors clear their rejections, then its rejections clear their authors.
    void merge(const AgentAuthorDecoding& other);

    bool operator==(const AgentAuthorDecoding&) const = default;
};

struct AgentAuthorPresentation {
    static constexpr std::string_view unavailableName = "Agent (unavailable)";
    static constexpr std::string_view agentSuffix = " (agent)";

    std::optional<AgentInstallationRecord> record;  // installed
    AgentInstallationID unavailableID;              // unavailable

    static AgentAuthorPresentation installed(AgentInstallationRecord record) {
        return {std::move(record), {}};
    }
    static AgentAuthorPresentation unavailable(AgentInstallationID id) {
        return {std::nullopt, id};
    }

    bool isResolved() const { return record.has_value(); }
    AgentInstallationID installationID() const { return record ? record->id : unavailableID; }
    std::string accessibleName() const;
    WorkspaceMember workspaceMember() const;

    bool operator==(const AgentAuthorPresentation&) const = default;
    // The case first (0 installed, 1 unavailable), then its payload, so the two cases of one
    // installation stay apart.
    std::size_t hashValue() const {
        Hasher hasher;
        if (record)
            hasher.combine(std::size_t{0}).combine(*record);
        else
            hasher.combine(std::size_t{1}).combine(unavailableID.rawValue);
        return hasher.value();
    }
};

class AgentAuthoredMessageReading {
  public:
    virtual ~AgentAuthoredMessageReading() = default;
    virtual AgentAuthorDecoding fetchAgentAuthors(const TenantID<WorkspaceScope>& workspaceID,
                                                  const Uuid& channelID,
                                                  std::optional<std::int64_t> afterSequence,
                                                  int limit, std::stop_token stop) = 0;
};

class AgentInstallationDirectoryReading {
  public:
    virtual ~AgentInstallationDirectoryReading() = default;
    // One read of at most `limit` rows, the first by creation time, in response order and not
    // filtered by workspace.
    virtual std::vector<AgentInstallationRecord> listInstallations(
        const TenantID<WorkspaceScope>& workspaceID, int limit, std::stop_token stop) = 0;
    // The page of at most `limit` rows after the first `offset`, in an order that is the same
    // for every page, with the rows that could not be read reported beside the good ones. A reader that cannot page answers its one page at
    // offset 0 and nothing after it.
    virtual AgentInstallationRows listInstallationsPage(const TenantID<WorkspaceScope>& workspaceID,
                                                        int limit, int offset,
                                                        std::stop_token stop) {
        if (offset > 0)
            return {};
        return {listInstallations(workspaceID, limit, stop), {}};
    }
};

// Every installation of the workspace: pages of `pageLimit` rows until one comes back short, at
// most `maximumPages` of them. `isComplete` is false when the cap ended the reading. A row that
// cannot be read is skipped, logged and counted; the rest of its page still counts.
struct AgentInstallationListing {
    std::vector<AgentInstallationRecord> records;
    std::size_t skippedRowCount = 0;
    bool isComplete = false;
};
AgentInstallationListing readAllAgentInstallations(AgentInstallationDirectoryReading& reader,
                                                   const TenantID<WorkspaceScope>& workspaceID,
                                                   std::stop_token stop, int pageLimit = 200,
                                                   int maximumPages = 500);

// No directory can be read: nobody is signed in.
class UnavailableAgentInstallationDirectory final : public AgentInstallationDirectoryReading {
  public:
    std::vector<AgentInstallationRecord> listInstallations(const TenantID<WorkspaceScope>&, int,
                                                           std::stop_token) override;
};

}  // namespace velnor
