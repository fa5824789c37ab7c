#pragma once

// The backend repository of agent direct conversations: opens the signed-in person's existing
// conversation with an agent installation, or creates it.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/foundation/error.h"
#include "core/models/tenant_id.h"
#include "core/services/channel_sync/postgrest_transport.h"
#include "core/services/runtime/agent_conversation.h"

namespace velnor {

struct OpenedAgentConversation {
    TenantID<ChannelScope> channelID;
    TenantID<WorkspaceScope> workspaceID;
    TenantID<AgentInstallationScope> agentInstallationID;
    std::string name;
    bool created = false;
    bool replayed = false;
    bool operator==(const OpenedAgentConversation&) const = default;
};

class AgentConversationRepositoryError : public Error {
  public:
    enum class Kind {
        rateLimited,
        server,
        notSignedIn,
        unauthenticated,
        workspaceAccessRevoked,
        workspaceNotActive,
        workspaceUnavailable,
        roleForbidden,
        agentInstallationUnavailable,
        membershipForbidden,
        idempotencyKeyReused,
        invalidRequest,
        offline,
        malformedResponse
    };

    explicit AgentConversationRepositoryError(Kind kind,
                                              std::optional<int> retryAfterSeconds = std::nullopt,
                                              int status = 0,
                                              std::optional<std::string> code = std::nullopt);

    Kind kind() const noexcept { return kind_; }
    std::optional<int> retryAfterSeconds() const { return retryAfterSeconds_; }  // rateLimited
    int status() const noexcept { return status_; }                              // server
    const std::optional<std::string>& serverCode() const { return code_; }       // server

    // The backend's error code and, without a known code, the HTTP status.
    static AgentConversationRepositoryError fromResponse(int status,
                                                         const std::optional<std::string>& code,
                                                         std::optional<int> retryAfterSeconds);

  private:
    Kind kind_;
    std::optional<int> retryAfterSeconds_;
    int status_;
    std::optional<std::string> code_;
};

class AgentConversationRepositing {
  public:
    virtual ~AgentConversationRepositing() = default;
    // Throws AgentConversationRepositoryError, or CancelledError when `stop` is requested.
    virtual OpenedAgentConversation openConversation(
        const TenantID<WorkspaceScope>& workspaceID,
        const TenantID<AgentInstallationScope>& agentInstallationID,
        const std::string& idempotencyKey, const std::optional<TenantID<ChannelScope>>& channelID,
        std::stop_token stop) = 0;
};

// Stand-by: nobody is signed in.
class UnavailableAgentConversationRepository final : public AgentConversationRepositing {
  public:
    OpenedAgentConversation openConversation(const TenantID<WorkspaceScope>&,
                                             const TenantID<AgentInstallationScope>&,
                                             const std::string&,
                                             const std::optional<TenantID<ChannelScope>>&,
                                             std::stop_token) override {
        throw AgentConversationRepositoryError(AgentConversationRepositoryError::Kind::notSignedIn);
    }
};

// Calls the PostgREST function "open_agent_conversation" through the shared gateway transport.
class SupabaseAgentConversationRepository final : public AgentConversationRepositing {
  public:
    static constexpr std::string_view routeName = "open_agent_conversation";
    static constexpr std::size_t kMaxIdempotencyKeyLength = 200;  // characters

    // Sends the token of `credentials`; after a 401, once more with the same request ID and a
    // refreshed token, only when that token differs (the idempotency key makes the repeat safe).
    SupabaseAgentConversationRepository(std::shared_ptr<PostgRESTTransport> transport,
                                        PostgRESTCredentials credentials);

    // Throws AgentConversationRepositoryError; an unreachable backend is `offline`, so the
    // direct-message service shows it as such. Other transport errors pass unchanged.
    OpenedAgentConversation openConversation(
        const TenantID<WorkspaceScope>& workspaceID,
        const TenantID<AgentInstallationScope>& agentInstallationID,
        const std::string& idempotencyKey, const std::optional<TenantID<ChannelScope>>& channelID,
        std::stop_token stop) override;

    // The function's arguments; "p_channel_id" only when a channel is given.
    static std::string requestBody(const TenantID<WorkspaceScope>& workspaceID,
                                   const TenantID<AgentInstallationScope>& agentInstallationID,
                                   const std::string& idempotencyKey,
                                   const std::optional<TenantID<ChannelScope>>& channelID);
    // Reads the function's answer (an object, or an array whose first element is used); throws
    // AgentConversationRepositoryError(malformedResponse) for anything else.
    static OpenedAgentConversation decodeEnvelope(std::string_view body);
    // The error of a failing answer: the error body's "message" is the sentinel.
    static AgentConversationRepositoryError errorFor(const PostgRESTResponse& response);

  private:
    PostgRESTResponse send(const PostgRESTRequest& request, std::stop_token stop);

    std::shared_ptr<PostgRESTTransport> transport_;
    PostgRESTCredentials credentials_;
};

}  // namespace velnor
