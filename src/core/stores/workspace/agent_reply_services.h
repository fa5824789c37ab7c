#pragma once

// What the application lends the reply road after the road is built: the person's approval of
// tool calls that act on their behalf, and how a reply finds the connector of its workspace. Each
// run reads them once when it starts, so a run never sees a connector of another workspace half
// way. Light on includes: the application's composition root holds one.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "core/models/tenant_id.h"

namespace velnor {

struct AgentToolCall;
class AccessTokenProviding;
class ConnectorExecuting;
class ToolApprovalPresenting;

class AgentReplyServices {
  public:
    using Confirm = std::function<bool(const AgentToolCall&, std::stop_token)>;
    // The connector for a reply of this workspace on these tokens (either may be none); none when
    // no connector can be mounted for them. Thread-safe.
    using ConnectorResolver = std::function<std::shared_ptr<ConnectorExecuting>(
        const std::optional<TenantID<WorkspaceScope>>&,
        const std::shared_ptr<AccessTokenProviding>&)>;

    // Declines every tool call that asks for approval until a prompt is lent.
    static bool declineToolCall(const AgentToolCall&, std::stop_token) { return false; }

    explicit AgentReplyServices(Confirm confirm = declineToolCall);

    // None: tool calls that need approval are declined again.
    void setConfirm(Confirm confirm);
    // Every tool call that needs approval is put to this prompt.
    void lendApproval(std::shared_ptr<ToolApprovalPresenting> prompt);
    // Every reply resolves its connector through `resolver`; none: no connector is mounted, and
    // the model is offered no connector tools.
    void setConnectorResolver(ConnectorResolver resolver);
    // Every reply gets `connector`, whatever its workspace; none: no connector.
    void setConnector(std::shared_ptr<ConnectorExecuting> connector);

    Confirm confirm() const;
    std::shared_ptr<ConnectorExecuting> connectorFor(
        const std::optional<TenantID<WorkspaceScope>>& workspaceID,
        const std::shared_ptr<AccessTokenProviding>& tokens) const;

  private:
    mutable std::mutex mutex_;
    Confirm confirm_;
    ConnectorResolver resolver_;
};

}  // namespace velnor
