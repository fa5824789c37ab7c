#pragma once

// The backend repository of agent direct conversations: opens the signed-in person's existing
// conversation with an agent installation, or creates it.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/foundation/error.h"
#include "core/platform/http/http_transport.h"
#include "core/services/auth/access_token_provider.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/tenancy/tenant_id.h"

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

// Calls the PostgREST function "open_agent_conversation".
class SupabaseAgentConversationRepository final : public AgentConversationRepositing {
  public:
    // Sends the signed-in user's token from `tokens`; after a 401, once more with a refreshed one
    // (the idempotency key makes the repeat safe).
    SupabaseAgentConversationRepository(std::string projectURL, std::string anonKey,
                                        std::shared_ptr<AccessTokenProviding> tokens,
                                        std::shared_ptr<HttpTransport> transport);

    OpenedAgentConversation openConversation(
        const TenantID<WorkspaceScope>& workspaceID,
        const TenantID<AgentInstallationScope>& agentInstallationID,
        const std::string& idempotencyKey, const std::optional<TenantID<ChannelScope>>& channelID,
        std::stop_token stop) override;

    // Reads the function's envelope; throws AgentConversationRepositoryError(malformedResponse)
    // for anything else.
    static OpenedAgentConversation decodeEnvelope(std::string_view body);

  private:
    std::string endpoint_;
    std::string anonKey_;
    std::shared_ptr<AccessTokenProviding> tokens_;
    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace velnor
