#pragma once

// The only way the system creates channels, sends messages and reads them on the backend: the
// PostgREST functions "create_channel" and "send_message" and the table "messages".

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/tenant_id.h"
#include "core/models/workspace_message.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/channel_sync/agent_authorship.h"
#include "core/services/channel_sync/postgrest_transport.h"

namespace velnor {

enum class RemoteMessageAuthorType { user, agent, unknown };
enum class RemoteMessageKind { text, system, unknown };
enum class RemoteChannelVisibility { publicChannel, privateChannel };

constexpr auto enumNames(RemoteMessageAuthorType) {
    using T = RemoteMessageAuthorType;
    return std::array{std::pair{T::user, "user"}, std::pair{T::agent, "agent"},
                      std::pair{T::unknown, "unknown"}};
}
constexpr auto enumNames(RemoteMessageKind) {
    using K = RemoteMessageKind;
    return std::array{std::pair{K::text, "text"}, std::pair{K::system, "system"},
                      std::pair{K::unknown, "unknown"}};
}
constexpr auto enumNames(RemoteChannelVisibility) {
    using V = RemoteChannelVisibility;
    return std::array{std::pair{V::publicChannel, "public"},
                      std::pair{V::privateChannel, "private"}};
}

// "user" and "agent" (or "text" and "system"); any other text is unknown.
RemoteMessageAuthorType lenientAuthorType(std::string_view raw);
RemoteMessageKind lenientMessageKind(std::string_view raw);
// prompt and message go as text, system as system; an authorization card has no wire form.
std::optional<RemoteMessageKind> representing(WorkspaceMessage::Kind kind);
WorkspaceMessage::Kind localKind(RemoteMessageKind kind);

// One row of the table "messages".
struct RemoteChannelMessage {
    Uuid id;
    Uuid channelID;
    std::int64_t sequence = 0;
    RemoteMessageAuthorType authorType = RemoteMessageAuthorType::unknown;
    std::optional<Uuid> authorUserID;  // absent also when the text is not a UUID
    RemoteMessageKind kind = RemoteMessageKind::text;
    std::string body;
    Timestamp createdAt{};
    std::optional<Timestamp> editedAt;  // absent also when the text does not parse
    std::int64_t version = 0;

    bool claimsAgentAuthorship() const { return authorType == RemoteMessageAuthorType::agent; }
    // dualAuthor for an agent row that also names a user; the one check the ordinary read allows.
    std::optional<AgentAuthorRejection> agentAuthorshipRejection() const;
    // The local message: id, channel, text and time carried over, author as given.
    WorkspaceMessage asWorkspaceMessage(std::optional<WorkspaceMember> author) const;

    bool operator==(const RemoteChannelMessage&) const = default;
};

// One read of a channel. A row that cannot be read is left out and counted; the sequence it
// carried (when that much could be read) still counts for the cursor, so one bad row never holds
// the channel back.
struct ChannelMessagePage {
    std::vector<RemoteChannelMessage> messages;  // ascending sequence, as the server sent them
    std::size_t rowCount = 0;                    // rows returned, bad ones included
    std::size_t skippedRowCount = 0;
    std::optional<std::int64_t> highestSequence;  // of every row whose sequence could be read

    bool operator==(const ChannelMessagePage&) const = default;
};

// The rows of a "messages" read. Throws ChannelMessageError(malformedResponse) only when the body
// is not a JSON array.
ChannelMessagePage decodeChannelMessageRows(std::string_view body);

struct CreatedChannel {
    Uuid id;
    std::string name;
    RemoteChannelVisibility visibility = RemoteChannelVisibility::publicChannel;
    std::int64_t lastSequence = 0;
    bool created = false;
    bool replayed = false;

    bool operator==(const CreatedChannel&) const = default;
};

struct SentMessageReceipt {
    Uuid id;
    Uuid channelID;
    std::int64_t sequence = 0;
    std::int64_t version = 0;
    Timestamp createdAt{};
    std::int64_t workspaceSequence = 0;
    bool replayed = false;

    bool operator==(const SentMessageReceipt&) const = default;
};

// Every operation blocks and throws ChannelMessageError; a requested `stop` ends the exchange
// with offline.
class ChannelMessageRepositing {
  public:
    static constexpr int kDefaultPageLimit = 200;
    static constexpr std::size_t kChannelNameLimit = 80;  // user-perceived characters

    virtual ~ChannelMessageRepositing() = default;

    virtual CreatedChannel createChannel(const TenantID<WorkspaceScope>& workspaceID,
                                         const Uuid& channelID, const std::string& name,
                                         RemoteChannelVisibility visibility,
                                         const std::string& idempotencyKey,
                                         std::stop_token stop) = 0;
    // The client mutation ID makes a repeat harmless: the server answers it with the stored
    // message and `replayed`.
    virtual SentMessageReceipt send(const TenantID<WorkspaceScope>& workspaceID,
                                    const Uuid& channelID, const std::string& body,
                                    RemoteMessageKind kind, const Uuid& clientMutationID,
                                    const std::optional<Uuid>& messageID, std::stop_token stop) = 0;
    // Rows after `afterSequence` (from the start when none), ascending, at most `limit`.
    virtual ChannelMessagePage fetch(const TenantID<WorkspaceScope>& workspaceID,
                                     const Uuid& channelID,
                                     std::optional<std::int64_t> afterSequence, int limit,
                                     std::stop_token stop) = 0;

    // The repository seen as the agent-authorship readers, when it offers them.
    virtual AgentAuthoredMessageReading* agentAuthorReader() { return nullptr; }
    virtual AgentInstallationDirectoryReading* agentInstallationReader() { return nullptr; }
};

// Nobody is signed in: every operation throws notSignedIn and sends nothing.
class UnavailableChannelMessageRepository final : public ChannelMessageRepositing {
  public:
    CreatedChannel createChannel(const TenantID<WorkspaceScope>&, const Uuid&, const std::string&,
                                 RemoteChannelVisibility, const std::string&,
                                 std::stop_token) override;
    SentMessageReceipt send(const TenantID<WorkspaceScope>&, const Uuid&, const std::string&,
                            RemoteMessageKind, const Uuid&, const std::optional<Uuid>&,
                            std::stop_token) override;
    ChannelMessagePage fetch(const TenantID<WorkspaceScope>&, const Uuid&,
                             std::optional<std::int64_t>, int, std::stop_token) override;
};

class SupabaseChannelMessageRepository final : public ChannelMessageRepositing,
                                               public AgentAuthoredMessageReading,
                                               public AgentInstallationDirectoryReading {
  public:
    static constexpr std::string_view selectedColumns =
        "id,channel_id,sequence,author_type,author_user_id,kind,body,created_at,edited_at,version";
    static const std::string& installationSelectList();

    SupabaseChannelMessageRepository(std::shared_ptr<PostgRESTTransport> transport,
                                     PostgRESTCredentials credentials);

    CreatedChannel createChannel(const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID,
                                 const std::string& name, RemoteChannelVisibility visibility,
                                 const std::string& idempotencyKey, std::stop_token stop) override;
    SentMessageReceipt send(const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID,
                            const std::string& body, RemoteMessageKind kind,
                            const Uuid& clientMutationID, const std::optional<Uuid>& messageID,
                            std::stop_token stop) override;
    ChannelMessagePage fetch(const TenantID<WorkspaceScope>& workspaceID, const Uuid& channelID,
                             std::optional<std::int64_t> afterSequence, int limit,
                             std::stop_token stop) override;

    AgentAuthorDecoding fetchAgentAuthors(const TenantID<WorkspaceScope>& workspaceID,
                                          const Uuid& channelID,
                                          std::optional<std::int64_t> afterSequence, int limit,
                                          std::stop_token stop) override;
    std::vector<AgentInstallationRecord> listInstallations(
        const TenantID<WorkspaceScope>& workspaceID, int limit, std::stop_token stop) override;
    AgentInstallationRows listInstallationsPage(const TenantID<WorkspaceScope>& workspaceID,
                                                int limit, int offset,
                                                std::stop_token stop) override;

    AgentAuthoredMessageReading* agentAuthorReader() override { return this; }
    AgentInstallationDirectoryReading* agentInstallationReader() override { return this; }

    // The reply decoders, exposed for tests and fuzzing; they throw malformedResponse.
    static CreatedChannel decodeCreatedChannel(std::string_view body);
    static SentMessageReceipt decodeSentMessageReceipt(std::string_view body);

  private:
    AgentInstallationRows readInstallationRows(const TenantID<WorkspaceScope>& workspaceID,
                                               int limit, std::string_view order, int offset,
                                               std::stop_token stop);

    std::shared_ptr<PostgRESTTransport> transport_;
    PostgRESTCredentials credentials_;
};

// "velnor-create-channel:" and the channel's lower-case UUID: the same on every device.
std::string channelCreationIdempotencyKey(const Uuid& channelID);

}  // namespace velnor
