#include "core/stores/workspace/provider_agent_reply_road.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/platform/text/text.h"
#include "core/services/runtime/agent_orchestrator.h"
#include "core/services/runtime/connector_schema_filtering_provider.h"
#include "core/services/runtime/orchestrator_executor.h"
#include "core/services/runtime/skill_runner.h"

namespace velnor {

namespace {

// One earlier message as the model reads it: the answering agent's own words are its turns;
// anyone else's (people, other agents, the coordinator) are the user's side of the conversation,
// opened by who said them, so no agent takes another speaker's words for its own.
AgentMessage turnAs(const std::optional<WorkspaceMember>& author, std::string body,
                    std::string_view reader) {
    if (!author)
        return AgentMessage::user(std::move(body));
    if (author->isAgent && !reader.empty() &&
        text::caseFolded(author->name) == text::caseFolded(reader))
        return AgentMessage::assistant(std::move(body));
    return AgentMessage::user(author->name + ": " + body);
}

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
            turns_.push_back({it->author, std::move(body)});
        }
    }

    std::vector<AgentMessage> recentHistory(int limit) const override {
        return recentHistoryFor(limit, {});
    }
    std::vector<AgentMessage> recentHistoryFor(int limit, std::string_view reader) const override {
        const auto n =
            std::min<std::size_t>(turns_.size(), static_cast<std::size_t>(std::max(0, limit)));
        std::vector<AgentMessage> history;
        history.reserve(n);
        for (auto it = turns_.end() - static_cast<std::ptrdiff_t>(n); it != turns_.end(); ++it)
            history.push_back(turnAs(it->author, it->body, reader));
        return history;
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

  private:
    struct Turn {
        std::optional<WorkspaceMember> author;
        std::string body;
    };
    std::vector<Turn> turns_;
    std::vector<std::string> lines_;
};

// Turns the run's events into writes of the reply: each text piece as it is, and each specialist
// the answering agent brings in; every other event leaves the reply alone.
class WriterSink final : public AgentActivitySink {
  public:
    explicit WriterSink(AgentReplyWriter& writer) : writer_(writer) {}
    void emit(const AgentActivityEvent& event) override {
        using E = AgentActivityEvent;
        if (const auto* text = std::get_if<E::Text>(&event.value)) {
            if (text->text.empty())
                return;
            streamed_ = true;
            writer_.append(text->text);
        } else if (const auto* delegation = std::get_if<E::DelegationStarted>(&event.value)) {
            writer_.delegationStarted(delegation->specialist);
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
                                               std::shared_ptr<const AgentReplyServices> services)
    : completing_(std::move(completing)),
      plain_(std::move(plain)),
      services_(services ? std::move(services) : std::make_shared<const AgentReplyServices>()) {}

std::shared_ptr<AgentReplyRoad> ProviderAgentReplyRoad::resolve(
    const AgentProviderFactory::Inputs& inputs,
    std::shared_ptr<const AgentReplyServices> services) {
    return over(AgentProviderFactory::resolve(inputs), std::move(services));
}

std::shared_ptr<AgentReplyRoad> ProviderAgentReplyRoad::over(
    std::shared_ptr<AgentReplyProviding> provider,
    std::shared_ptr<const AgentReplyServices> services) {
    if (!provider)
        return AgentReplyRoad::none();
    auto completing = std::dynamic_pointer_cast<AgentCompleting>(provider);
    return std::make_shared<ProviderAgentReplyRoad>(std::move(completing), std::move(provider),
                                                    std::move(services));
}

WorkspaceMember ProviderAgentReplyRoad::answeringMember(const AgentReplyRequest& request) const {
    // A plain reply provider answers as the responder; the orchestrator and a skill pass settle
    // on the agent the message routes to.
    if (!completing_)
        return request.responder;
    const auto resolved = AgentOrchestrator::resolveResponder(
        request.message.text, PreferredResponder(request.responder, request.policy));
    // The responder itself stays as it was handed over.
    const auto member = agentNamed(request.members, resolved.name());
    return member && member->id != request.responder.id ? *member : request.responder;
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
    // Without a mounted connector the model is never offered connector tools.
    orchestrator.connector = services_->connectorFor(request.workspaceID, request.accessTokens);
    orchestrator.provider =
        orchestrator.connector ? completing_ : connectorSchemaFilteringProvider(completing_);
    orchestrator.maxTotalIterations = agentRunIterationBudget();
    orchestrator.maxTotalTokens = agentRunTokenBudget();
    orchestrator.context = std::make_shared<ReplyChannelContext>(request.channelMessages);
    orchestrator.confirm = services_->confirm();
    orchestrator.validityGate = request.gate;
    orchestrator.events = sink;
    // The responder the store chose, not the answering member: the run resolves it again.
    orchestrator.preferredResponder = PreferredResponder(request.responder, request.policy);

    const auto result = orchestrator.run(request.message.text, stop);
    request.gate.check(stop);
    // Text is streamed or final, never both.
    if (!sink->streamed()) {
        auto finalText = text::trimmed(result.finalText);
        if (!finalText.empty())
            writer.append(finalText);
    }
    writer.reportUsage({std::max<std::int64_t>(0, result.promptTokens),
                        std::max<std::int64_t>(0, result.completionTokens)},
                       result.budgetStopReason);
}

namespace {

// A signed decimal 64-bit number: one optional sign, digits, nothing else.
std::optional<std::int64_t> strictInteger(const char* value) {
    if (!value || !*value)
        return std::nullopt;
    std::string_view text(value);
    std::string_view digits = text;
    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    std::int64_t out = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return out;
}

}  // namespace

std::int64_t ProviderAgentReplyRoad::agentRunIterationBudget(const char* value) {
    return strictInteger(value).value_or(16);
}

std::int64_t ProviderAgentReplyRoad::agentRunTokenBudget(const char* value) {
    return strictInteger(value).value_or(300'000);
}

std::int64_t ProviderAgentReplyRoad::agentRunIterationBudget() {
    return agentRunIterationBudget(std::getenv("VELNOR_AGENT_MAX_ITERATIONS"));
}

std::int64_t ProviderAgentReplyRoad::agentRunTokenBudget() {
    return agentRunTokenBudget(std::getenv("VELNOR_AGENT_MAX_TOKENS"));
}

bool ProviderAgentReplyRoad::canRunSkill(const std::string& skillID) const {
    return completing_ && SkillInvocation::forSkillID(skillID, {}).has_value();
}

bool ProviderAgentReplyRoad::respondWithSkill(const AgentReplyRequest& request,
                                              AgentReplyWriter& writer, std::stop_token stop) {
    if (!request.skillID || !canRunSkill(*request.skillID))
        return false;
    const auto invocation = SkillInvocation::forSkillID(*request.skillID, {});
    if (!invocation)
        return false;
    request.gate.check(stop);
    const PreferredResponder preferred(request.responder, request.policy);
    const auto resolved = AgentOrchestrator::resolveResponder(request.message.text, preferred);

    // The skill reads the channel with the message it answers.
    auto messages = request.channelMessages;
    messages.push_back(request.message);
    auto context = std::make_shared<ReplyChannelContext>(messages);
    // Without a mounted connector the pass is offered no connector tools.
    const auto connector = services_->connectorFor(request.workspaceID, request.accessTokens);
    const auto confirm = services_->confirm();
    auto provider = connector ? completing_ : connectorSchemaFilteringProvider(completing_);
    auto budget = std::make_shared<AgentRunBudget>(SkillRunner::iterationsPerSkill,
                                                   SkillRunner::defaultTokenCeiling);
    SkillRunner runner;
    runner.provider = provider;
    runner.definition = AgentOrchestrator::definition(resolved);
    // A skill never delegates: depth 0 of at most 0. The executor gets the model as it is; the
    // pass alone is filtered.
    runner.executor = std::make_shared<OrchestratorExecutor>(
        completing_, context, confirm, 0, 0, connector, nullptr, nullptr, nullptr, request.gate);
    runner.confirm = confirm;
    runner.validityGate = request.gate;
    runner.budget = budget;
    const auto spend = [&] {
        const AgentReplySpend spent{std::max<std::int64_t>(0, budget->promptTokensUsed()),
                                    std::max<std::int64_t>(0, budget->completionTokensUsed())};
        writer.reportUsage(spent, std::nullopt);
        return spent;
    };
    SkillOutcomeBox outcomeBox;
    SkillRunResult result;
    try {
        result = runner.run(*invocation, request.message.text, stop);
    } catch (...) {
        // What the pass spent counts even when it failed; the failure ends the reply as one.
        if (request.gate.isValid())
            spend();
        throw;
    }
    request.gate.check(stop);
    const auto spent = spend();
    request.gate.check(stop);
    outcomeBox.set({invocation->skill.id, runner.definition.name, result.resolution,
                    result.iterations, spent});
    auto text = text::trimmed(result.text);
    // A skill answers in one piece.
    writer.append(text.empty() ? invocation->skill.name + " produced no output." : text);
    // Told after the answer; the store passes it on once the reply has ended.
    if (const auto outcome = outcomeBox.value())
        writer.reportSkillOutcome(*outcome);
    return true;
}

void ProviderAgentReplyRoad::respondPlainly(const AgentReplyRequest& request,
                                            AgentReplyWriter& writer, std::stop_token stop) {
    // The channel's last messages up to the one answered; the window is taken before blank
    // messages are skipped.
    std::vector<const WorkspaceMessage*> recent;
    for (const auto& message : request.channelMessages)
        recent.push_back(&message);
    recent.push_back(&request.message);
    if (recent.size() > kPlainHistoryMessages)
        recent.erase(recent.begin(),
                     recent.end() - static_cast<std::ptrdiff_t>(kPlainHistoryMessages));
    std::vector<AgentTurn> history;
    for (const auto* message : recent) {
        auto body = text::trimmed(message->text);
        if (body.empty())
            continue;
        // The answering agent's own words are its turns; everyone else's are marked as theirs.
        // The message answered is the asker's plain turn, unless an agent wrote it.
        const bool asked = message == &request.message &&
                           !(message->author && message->author->isAgent);
        auto turn = asked ? AgentMessage::user(std::move(body))
                          : turnAs(message->author, std::move(body), request.responder.name);
        history.push_back(
            {turn.role == AgentRole::assistant ? "assistant" : "user", turn.content.value_or("")});
    }
    const auto system = "You are " + request.responder.name +
                        ", an AI agent inside a Velnor workspace channel. Be concise, concrete, "
                        "and helpful. Reply in plain text or light markdown.";
    const auto usage = plain_->produceMeasuredReply(
        system, history,
        [&](std::string chunk) {
            request.gate.check(stop);
            writer.append(chunk);
        },
        stop);
    request.gate.check(stop);
    writer.reportUsage(
        usage ? AgentReplySpend{usage->promptTokens, usage->completionTokens} : AgentReplySpend{},
        std::nullopt);
}

}  // namespace velnor
