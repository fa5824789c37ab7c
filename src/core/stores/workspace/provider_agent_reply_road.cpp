#include "core/stores/workspace/provider_agent_reply_road.h"

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/services/runtime/agent_orchestrator.h"

namespace velnor {

namespace {

// The channel as the agent reads it: model messages of what people and agents wrote, and the
// same stretch as a plain transcript.
class ReplyChannelContext final : public AgentChannelContext {
  public:
    explicit ReplyChannelContext(const std::vector<WorkspaceMessage>& messages) {
        const auto count = std::min<std::size_t>(
            messages.size(), static_cast<std::size_t>(ProviderAgentReplyRoad::kContextMessages));
        for (auto it = messages.end() - static_cast<std::ptrdiff_t>(count); it != messages.end();
             ++it) {
            auto body = text::trimmed(it->text);
            if (body.empty())
                continue;
            lines_.push_back((it->author ? it->author->name : std::string("Someone")) + ": " +
                             body);
            if (it->kind != WorkspaceMessage::Kind::prompt &&
                it->kind != WorkspaceMessage::Kind::message)
                continue;
            history_.push_back(it->author && it->author->isAgent
                                   ? AgentMessage::assistant(std::move(body))
                                   : AgentMessage::user(std::move(body)));
        }
    }

    std::vector<AgentMessage> recentHistory(int limit) const override {
        const auto n =
            std::min<std::size_t>(history_.size(), static_cast<std::size_t>(std::max(0, limit)));
        return {history_.end() - static_cast<std::ptrdiff_t>(n), history_.end()};
    }
    std::string readChannelText(int limit) const override {
        const auto n =
            std::min<std::size_t>(lines_.size(), static_cast<std::size_t>(std::max(0, limit)));
        if (n == 0)
            return "No prior messages in this channel.";
        std::string out;
        for (auto it = lines_.end() - static_cast<std::ptrdiff_t>(n); it != lines_.end(); ++it) {
            if (!out.empty())
                out += '\n';
            out += *it;
        }
        return out;
    }

    const std::vector<AgentMessage>& history() const { return history_; }

  private:
    std::vector<AgentMessage> history_;
    std::vector<std::string> lines_;
};

// Turns the run's events into writes of the reply.
class WriterSink final : public AgentActivitySink {
  public:
    explicit WriterSink(AgentReplyWriter& writer) : writer_(writer) {}
    void emit(const AgentActivityEvent& event) override {
        using E = AgentActivityEvent;
        if (const auto* text = std::get_if<E::Text>(&event.value)) {
            streamed_ = streamed_ || !text->text.empty();
            writer_.append(text->text);
        } else if (const auto* tool = std::get_if<E::ToolStarted>(&event.value)) {
            writer_.usingTool(tool->name);
        } else if (std::holds_alternative<E::ToolFinished>(event.value) ||
                   std::holds_alternative<E::ToolRefused>(event.value)) {
            writer_.usingTool(std::nullopt);
        }
    }
    bool streamed() const { return streamed_; }

  private:
    AgentReplyWriter& writer_;
    bool streamed_ = false;  // only the run's own worker emits
};

std::optional<WorkspaceMember> agentNamed(const std::vector<WorkspaceMember>& members,
                                          std::string_view name) {
    const auto folded = text::caseFolded(name);
    for (const auto& m : members)
        if (m.isAgent && text::caseFolded(m.name) == folded)
            return m;
    return std::nullopt;
}

}  // namespace

ProviderAgentReplyRoad::ProviderAgentReplyRoad(std::shared_ptr<AgentCompleting> completing,
                                               std::shared_ptr<AgentReplyProviding> plain,
                                               AgentToolConfirm confirm)
    : completing_(std::move(completing)), plain_(std::move(plain)), confirm_(std::move(confirm)) {}

std::shared_ptr<AgentReplyRoad> ProviderAgentReplyRoad::resolve(
    const AgentProviderFactory::Inputs& inputs, AgentToolConfirm confirm) {
    return over(AgentProviderFactory::resolve(inputs), std::move(confirm));
}

std::shared_ptr<AgentReplyRoad> ProviderAgentReplyRoad::over(
    std::shared_ptr<AgentReplyProviding> provider, AgentToolConfirm confirm) {
    if (!provider)
        return AgentReplyRoad::none();
    auto completing = std::dynamic_pointer_cast<AgentCompleting>(provider);
    return std::make_shared<ProviderAgentReplyRoad>(std::move(completing), std::move(provider),
                                                    std::move(confirm));
}

void ProviderAgentReplyRoad::respond(const AgentReplyRequest& request, AgentReplyWriter& writer,
                                     std::stop_token stop) {
    request.gate.check(stop);
    if (completing_)
        respondThroughOrchestrator(request, writer, stop);
    else
        respondPlainly(request, writer, stop);
}

void ProviderAgentReplyRoad::respondThroughOrchestrator(const AgentReplyRequest& request,
                                                        AgentReplyWriter& writer,
                                                        std::stop_token stop) {
    auto sink = std::make_shared<WriterSink>(writer);
    AgentOrchestrator orchestrator;
    orchestrator.provider = completing_;
    orchestrator.context = std::make_shared<ReplyChannelContext>(request.channelMessages);
    orchestrator.confirm = confirm_;
    orchestrator.validityGate = request.gate;
    orchestrator.events = sink;
    orchestrator.preferredResponder = PreferredResponder(request.responder, request.policy);

    // The answer is written under the agent the orchestrator settles on, when it is a member.
    const auto resolved =
        AgentOrchestrator::resolveResponder(request.message.text, orchestrator.preferredResponder);
    if (auto member = agentNamed(request.members, resolved.name());
        member && member->id != request.responder.id)
        writer.answerAs(*member);

    const auto result = orchestrator.run(request.message.text, stop);
    request.gate.check(stop);
    // Text is streamed or final, never both.
    if (!sink->streamed())
        writer.append(result.finalText);
}

void ProviderAgentReplyRoad::respondPlainly(const AgentReplyRequest& request,
                                            AgentReplyWriter& writer, std::stop_token stop) {
    const ReplyChannelContext context(request.channelMessages);
    std::vector<AgentTurn> history;
    for (const auto& message : context.history())
        history.push_back({message.role == AgentRole::assistant ? "assistant" : "user",
                           message.content.value_or("")});
    history.push_back({"user", request.message.text});
    const auto system =
        "You are " + request.responder.name + ", " +
        (request.responder.role.empty() ? std::string("an agent") : request.responder.role) +
        " in a shared workspace. Answer the last message of the channel.";
    plain_->produceReply(
        system, history,
        [&](std::string chunk) {
            request.gate.check(stop);
            writer.append(chunk);
        },
        stop);
}

}  // namespace velnor
