/*
 * Keeps two replaceable callables, one that approves tool calls and one that finds a connector,
 * behind one mutex. Setters swap a callable under the lock and readers take a copy, so a run keeps
 * what it read even when a setter replaces it meanwhile. The approval callable is never left
 * empty, while an empty resolver means no connector.
 */
#include "core/stores/workspace/agent_reply_services.h"

#include "core/services/desktop/platform_services.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/runtime/agent_run_services.h"

namespace velnor {

AgentReplyServices::AgentReplyServices(Confirm confirm)
    : confirm_(confirm ? std::move(confirm) : Confirm(declineToolCall)) {}

void AgentReplyServices::setConfirm(Confirm confirm) {
    std::lock_guard lock(mutex_);
    confirm_ = confirm ? std::move(confirm) : Confirm(declineToolCall);
}

void AgentReplyServices::lendApproval(std::shared_ptr<ToolApprovalPresenting> prompt) {
    if (!prompt)
        return setConfirm(nullptr);
    // The closure shares ownership of the prompt, so a copy handed out by confirm() keeps it alive
    // after another prompt is lent.
    setConfirm([prompt = std::move(prompt)](const AgentToolCall& call, std::stop_token stop) {
        return prompt->confirmAgentTool(call.name, call.arguments, stop);
    });
}

void AgentReplyServices::setConnectorResolver(ConnectorResolver resolver) {
    std::lock_guard lock(mutex_);
    resolver_ = std::move(resolver);
}

void AgentReplyServices::setConnector(std::shared_ptr<ConnectorExecuting> connector) {
    if (!connector)
        return setConnectorResolver(nullptr);
    setConnectorResolver(
        [connector = std::move(connector)](const auto&, const auto&) { return connector; });
}

AgentReplyServices::Confirm AgentReplyServices::confirm() const {
    std::lock_guard lock(mutex_);
    return confirm_;
}

std::shared_ptr<ConnectorExecuting> AgentReplyServices::connectorFor(
    const std::optional<TenantID<WorkspaceScope>>& workspaceID,
    const std::shared_ptr<AccessTokenProviding>& tokens) const {
    // A resolver that called back into this object under the lock would deadlock, as std::mutex is
    // not recursive.
    ConnectorResolver resolver;
    {
        std::lock_guard lock(mutex_);
        resolver = resolver_;
    }
    // Resolved outside the lock: the resolver may take its time building the connector.
    return resolver ? resolver(workspaceID, tokens) : nullptr;
}

}  // namespace velnor
