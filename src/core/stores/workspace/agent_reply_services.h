#pragma once

// What the application lends the reply road after the road is built: the person's approval of
// tool calls that act on their behalf, and the connector of the mounted workspace. Each run reads
// them once when it starts, so a run never sees a connector of another workspace half way.
// Light on includes: the application's composition root holds one.

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace velnor {

struct AgentToolCall;
class ConnectorExecuting;
class ToolApprovalPresenting;

class AgentReplyServices {
  public:
    using Confirm = std::function<bool(const AgentToolCall&, std::stop_token)>;

    // Declines every tool call that asks for approval until a prompt is lent.
    static bool declineToolCall(const AgentToolCall&, std::stop_token) { return false; }

    explicit AgentReplyServices(Confirm confirm = declineToolCall);

    // None: tool calls that need approval are declined again.
    void setConfirm(Confirm confirm);
    // Every tool call that needs approval is put to this prompt.
    void lendApproval(std::shared_ptr<ToolApprovalPresenting> prompt);
    // None: no connector is mounted, and the model is offered no connector tools.
    void setConnector(std::shared_ptr<ConnectorExecuting> connector);

    Confirm confirm() const;
    std::shared_ptr<ConnectorExecuting> connector() const;

  private:
    mutable std::mutex mutex_;
    Confirm confirm_;
    std::shared_ptr<ConnectorExecuting> connector_;
};

}  // namespace velnor
