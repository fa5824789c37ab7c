#include "core/agents/policy/agent_context_packet.h"

#include <algorithm>

#include "core/agents/agent_secret_scanner.h"
#include "core/agents/policy/policy_json.h"
#include "core/platform/text/text.h"

namespace velnor {

AgentRunBudgetRemaining AgentRunBudgetRemaining::narrowed(const AgentRunBudgetRemaining& o) const {
    return {std::min(tokens, o.tokens), std::min(toolCalls, o.toolCalls),
            std::min(wallClockSeconds, o.wallClockSeconds)};
}

bool AgentContextPacket::isTenantConsistent() const {
    if (authority.workspaceID != workspaceID)
        return false;
    for (const auto& fact : retrievedFacts)
        if (fact.provenance.workspaceID != workspaceID)
            return false;
    return cancellationToken.taskID == taskID;
}

bool AgentContextPacket::hasCompleteProvenance() const {
    // Space separators and tabs are trimmed; line breaks are not.
    const auto isBlank = [](const std::string& text) {
        for (const char32_t c : text::toCodePoints(text)) {
            const bool spaceSeparator =
                text::category(c) == text::Category::separator && c != 0x2028 && c != 0x2029;
            if (!spaceSeparator && c != '\t')
                return false;
        }
        return true;
    };
    return std::none_of(retrievedFacts.begin(), retrievedFacts.end(), [&](const auto& fact) {
        return isBlank(fact.provenance.sourceIdentifier);
    });
}

// ---- JSON -------------------------------------------------------------------------------------

namespace {
template <typename T>
OrderedJson listJson(const std::vector<T>& values) {
    OrderedJson out = OrderedJson::array();
    for (const auto& value : values)
        out.push_back(toJson(value));
    return out;
}

OrderedJson uuidListJson(const std::vector<Uuid>& ids) {
    OrderedJson out = OrderedJson::array();
    for (const auto& id : ids)
        out.push_back(id.uuidString());
    return out;
}
}  // namespace

OrderedJson toJson(const AgentOutputContract& v) {
    OrderedJson j = OrderedJson::object();
    j["requiredSections"] = v.requiredSections;
    j["requiresCitations"] = v.requiresCitations;
    j["requiresOpenQuestions"] = v.requiresOpenQuestions;
    j["requiresRecommendedNextAction"] = v.requiresRecommendedNextAction;
    policy_json::putOptional(j, "maximumWords", v.maximumWords);
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentOutputContract& out) {
    requireObject(v, "output contract");
    auto requiredSections = required<std::vector<std::string>>(v, "requiredSections");
    const auto requiresCitations = required<bool>(v, "requiresCitations");
    const auto requiresOpenQuestions = required<bool>(v, "requiresOpenQuestions");
    const auto requiresRecommendedNextAction = required<bool>(v, "requiresRecommendedNextAction");
    const auto maximumWords = optional<std::int64_t>(v, "maximumWords");
    out = AgentOutputContract(std::move(requiredSections), requiresCitations, requiresOpenQuestions,
                              requiresRecommendedNextAction, maximumWords);
}

OrderedJson toJson(const AgentContextMessage& v) {
    OrderedJson j = OrderedJson::object();
    j["id"] = v.id;
    j["author"] = enumName(v.author);
    j["authorName"] = v.authorName;
    j["text"] = v.text;
    j["sentAt"] = policy_json::dateText(v.sentAt);
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentContextMessage& out) {
    requireObject(v, "message");
    out.id = required<std::string>(v, "id");
    out.author = required<AgentContextMessageAuthor>(v, "author");
    out.authorName = required<std::string>(v, "authorName");
    out.text = required<std::string>(v, "text");
    out.sentAt = policy_json::requiredDate(v, "sentAt");
}

OrderedJson toJson(const AgentFactProvenance& v) {
    OrderedJson j = OrderedJson::object();
    j["origin"] = enumName(v.origin);
    j["sourceIdentifier"] = v.sourceIdentifier;
    j["sourceLabel"] = v.sourceLabel;
    j["observedAt"] = policy_json::dateText(v.observedAt);
    j["workspaceID"] = v.workspaceID.uuidString();
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentFactProvenance& out) {
    requireObject(v, "provenance");
    out.origin = required<AgentFactOrigin>(v, "origin");
    out.sourceIdentifier = required<std::string>(v, "sourceIdentifier");
    out.sourceLabel = required<std::string>(v, "sourceLabel");
    out.observedAt = policy_json::requiredDate(v, "observedAt");
    out.workspaceID = required<Uuid>(v, "workspaceID");
}

OrderedJson toJson(const AgentRetrievedFact& v) {
    OrderedJson j = OrderedJson::object();
    j["statement"] = v.statement;
    j["provenance"] = toJson(v.provenance);
    j["relevance"] = v.relevance;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentRetrievedFact& out) {
    requireObject(v, "fact");
    out.statement = required<std::string>(v, "statement");
    out.provenance = required<AgentFactProvenance>(v, "provenance");
    out.relevance = policy_json::requiredFiniteDouble(v, "relevance");
}

OrderedJson toJson(const AgentArtifactReference& v) {
    OrderedJson j = OrderedJson::object();
    j["identifier"] = v.identifier;
    j["label"] = v.label;
    j["kind"] = v.kind;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentArtifactReference& out) {
    requireObject(v, "artifact");
    out.identifier = required<std::string>(v, "identifier");
    out.label = required<std::string>(v, "label");
    out.kind = required<std::string>(v, "kind");
}

OrderedJson toJson(const AgentRunBudgetRemaining& v) {
    OrderedJson j = OrderedJson::object();
    j["tokens"] = v.tokens;
    j["toolCalls"] = v.toolCalls;
    j["wallClockSeconds"] = v.wallClockSeconds;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentRunBudgetRemaining& out) {
    requireObject(v, "budget");
    out.tokens = required<std::int64_t>(v, "tokens");
    out.toolCalls = required<std::int64_t>(v, "toolCalls");
    out.wallClockSeconds = required<std::int64_t>(v, "wallClockSeconds");
}

OrderedJson toJson(const AgentCancellationToken& v) {
    OrderedJson j = OrderedJson::object();
    j["taskID"] = v.taskID.uuidString();
    j["version"] = v.version;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentCancellationToken& out) {
    requireObject(v, "cancellation token");
    out.taskID = required<Uuid>(v, "taskID");
    out.version = required<std::int64_t>(v, "version");
}

OrderedJson toJson(const AgentContextPacket& v) {
    OrderedJson j = OrderedJson::object();
    j["workspaceID"] = v.workspaceID.uuidString();
    j["taskID"] = v.taskID.uuidString();
    policy_json::putOptionalUuid(j, "conversationID", v.conversationID);
    j["recipientAgentID"] = v.recipientAgentID.uuidString();
    j["userRequest"] = v.userRequest;
    j["explicitAgentIDs"] = uuidListJson(v.explicitAgentIDs);
    j["constraints"] = toJson(v.constraints);
    j["expectedResultSchema"] = toJson(v.expectedResultSchema);
    j["qualityGates"] = v.qualityGates;
    j["recentMessages"] = listJson(v.recentMessages);
    j["rollingSummary"] = v.rollingSummary;
    j["retrievedFacts"] = listJson(v.retrievedFacts);
    j["artifacts"] = listJson(v.artifacts);
    j["taskStatus"] = enumName(v.taskStatus);
    policy_json::putOptionalUuid(j, "parentTaskID", v.parentTaskID);
    policy_json::putOptionalUuid(j, "parentRunID", v.parentRunID);
    j["runID"] = v.runID.uuidString();
    j["depth"] = v.depth;
    j["remainingBudget"] = toJson(v.remainingBudget);
    j["authority"] = toJson(v.authority);
    j["cancellationToken"] = toJson(v.cancellationToken);
    j["builtAt"] = policy_json::dateText(v.builtAt);
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentContextPacket& out) {
    requireObject(v, "context packet");
    out.workspaceID = required<Uuid>(v, "workspaceID");
    out.taskID = required<Uuid>(v, "taskID");
    out.conversationID = optional<Uuid>(v, "conversationID");
    out.recipientAgentID = required<Uuid>(v, "recipientAgentID");
    out.userRequest = required<std::string>(v, "userRequest");
    out.explicitAgentIDs = required<std::vector<Uuid>>(v, "explicitAgentIDs");
    out.constraints = required<AgentMethodConstraints>(v, "constraints");
    // An output contract has no empty value for the generic reader to fill, so it is read into
    // the packet's own field.
    const JsonValue schema = requiredValue(v, "expectedResultSchema");
    try {
        decodeJsonValue(schema, out.expectedResultSchema);
    } catch (const DecodingError& e) {
        throw DecodingError("expectedResultSchema: " + e.detail());
    }
    out.qualityGates = required<std::vector<std::string>>(v, "qualityGates");
    out.recentMessages = required<std::vector<AgentContextMessage>>(v, "recentMessages");
    out.rollingSummary = required<std::string>(v, "rollingSummary");
    out.retrievedFacts = required<std::vector<AgentRetrievedFact>>(v, "retrievedFacts");
    out.artifacts = required<std::vector<AgentArtifactReference>>(v, "artifacts");
    out.taskStatus = required<AgentTaskState>(v, "taskStatus");
    out.parentTaskID = optional<Uuid>(v, "parentTaskID");
    out.parentRunID = optional<Uuid>(v, "parentRunID");
    out.runID = required<Uuid>(v, "runID");
    out.depth = required<std::int64_t>(v, "depth");
    out.remainingBudget = required<AgentRunBudgetRemaining>(v, "remainingBudget");
    out.authority = required<AgentCapabilityAuthority>(v, "authority");
    out.cancellationToken = required<AgentCancellationToken>(v, "cancellationToken");
    out.builtAt = policy_json::requiredDate(v, "builtAt");
}

// ---- errors -----------------------------------------------------------------------------------

AgentContextPacketError::AgentContextPacketError(Kind kind)
    : Error("contextPacketRefused", "The agent's context could not be prepared."), kind_(kind) {}

AgentContextPacketError AgentContextPacketError::crossWorkspaceFact(std::string sourceIdentifier,
                                                                    const Uuid& factWorkspace) {
    AgentContextPacketError e(Kind::crossWorkspaceFact);
    e.text_ = std::move(sourceIdentifier);
    e.id_ = factWorkspace;
    return e;
}

AgentContextPacketError AgentContextPacketError::crossWorkspaceAuthority(
    const Uuid& authorityWorkspace) {
    AgentContextPacketError e(Kind::crossWorkspaceAuthority);
    e.id_ = authorityWorkspace;
    return e;
}

AgentContextPacketError AgentContextPacketError::secretInContext(std::string match) {
    AgentContextPacketError e(Kind::secretInContext);
    e.text_ = std::move(match);
    return e;
}

AgentContextPacketError AgentContextPacketError::unknownRecipient(const Uuid& id) {
    AgentContextPacketError e(Kind::unknownRecipient);
    e.id_ = id;
    return e;
}

AgentContextPacketError AgentContextPacketError::depthLimitExceeded(std::int64_t depth,
                                                                    std::int64_t limit) {
    AgentContextPacketError e(Kind::depthLimitExceeded);
    e.depth_ = depth;
    e.limit_ = limit;
    return e;
}

AgentContextPacketError AgentContextPacketError::budgetExhausted() {
    return AgentContextPacketError(Kind::budgetExhausted);
}

// ---- build ------------------------------------------------------------------------------------

namespace {
std::size_t countLimit(std::int64_t limit) {
    return static_cast<std::size_t>(std::max<std::int64_t>(0, limit));
}
}  // namespace

AgentContextPacket AgentContextPacketBuilder::build(const AgentIdentity& recipient,
                                                    const AgentRoutingRequest& request,
                                                    const AgentRoutingPlan& plan,
                                                    const Run& run) const {
    if (run.depth > depthLimit)
        throw AgentContextPacketError::depthLimitExceeded(run.depth, depthLimit);
    if (run.authority.workspaceID != request.workspaceID)
        throw AgentContextPacketError::crossWorkspaceAuthority(run.authority.workspaceID);
    if (run.remainingBudget.isExhausted())
        throw AgentContextPacketError::budgetExhausted();
    for (const auto& fact : run.candidateFacts)
        if (fact.provenance.workspaceID != request.workspaceID)
            throw AgentContextPacketError::crossWorkspaceFact(fact.provenance.sourceIdentifier,
                                                              fact.provenance.workspaceID);

    // Every text is scanned before anything is trimmed: a credential in a message that would be
    // dropped still refuses the packet.
    std::vector<const std::string*> texts{&request.text, &run.rollingSummary};
    for (const auto& message : run.conversationHistory)
        texts.push_back(&message.text);
    for (const auto& fact : run.candidateFacts)
        texts.push_back(&fact.statement);
    // One search of all texts joined by line breaks finds every credential that a search of each
    // text would find (a line break ends a word and matches no pattern's start), so a clean
    // context costs one search per pattern. Only when it finds something are the texts searched
    // one by one, for the label of the first text in order.
    std::string joined;
    for (const auto* text : texts) {
        joined += *text;
        joined += '\n';
    }
    if (AgentSecretScanner::firstMatch(joined)) {
        for (const auto* text : texts) {
            if (text->empty())
                continue;
            if (auto label = AgentSecretScanner::firstMatch(*text))
                throw AgentContextPacketError::secretInContext(std::move(*label));
        }
    }

    std::vector<AgentContextMessage> messages = run.conversationHistory;
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a.sentAt < b.sentAt; });
    const std::size_t keepMessages = std::min(countLimit(recentMessageLimit), messages.size());
    messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(keepMessages));

    // Ties in relevance go by source identifier in its composed form, so canonically equivalent
    // identifiers are equal and keep their given order.
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(run.candidateFacts.size());
    for (std::size_t i = 0; i < run.candidateFacts.size(); ++i)
        order.emplace_back(text::nfc(run.candidateFacts[i].provenance.sourceIdentifier), i);
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        const double ra = run.candidateFacts[a.second].relevance;
        const double rb = run.candidateFacts[b.second].relevance;
        if (ra != rb)
            return ra > rb;
        return a.first < b.first;
    });
    order.resize(std::min(countLimit(factLimit), order.size()));
    std::vector<AgentRetrievedFact> facts;
    facts.reserve(order.size());
    for (const auto& [_, i] : order)
        facts.push_back(run.candidateFacts[i]);

    AgentContextPacket packet;
    packet.workspaceID = request.workspaceID;
    packet.taskID = request.taskID;
    packet.conversationID = request.conversationID;
    packet.recipientAgentID = recipient.id;
    packet.userRequest = request.text;
    packet.explicitAgentIDs = plan.delegateTo;
    packet.constraints = plan.constraints;
    packet.expectedResultSchema = recipient.outputContract;
    packet.qualityGates = recipient.qualityChecklist;
    packet.recentMessages = std::move(messages);
    packet.rollingSummary = run.rollingSummary;
    packet.retrievedFacts = std::move(facts);
    packet.artifacts = run.artifacts;
    packet.taskStatus = run.taskStatus;
    packet.parentTaskID = run.parentTaskID;
    packet.parentRunID = run.parentRunID;
    packet.runID = run.runID;
    packet.depth = run.depth;
    packet.remainingBudget = run.remainingBudget;
    packet.authority = run.authority;
    packet.cancellationToken = run.cancellationToken;
    packet.builtAt = request.now;
    return packet;
}

// ---- hashing ----------------------------------------------------------------------------------

std::size_t AgentContextMessage::hashValue() const {
    return Hasher()
        .combine(id)
        .combine(author)
        .combine(authorName)
        .combine(text)
        .combine(sentAt)
        .value();
}

std::size_t AgentFactProvenance::hashValue() const {
    return Hasher()
        .combine(origin)
        .combine(sourceIdentifier)
        .combine(sourceLabel)
        .combine(observedAt)
        .combine(workspaceID)
        .value();
}

std::size_t AgentRetrievedFact::hashValue() const {
    return Hasher().combine(statement).combine(provenance).combine(relevance).value();
}

std::size_t AgentArtifactReference::hashValue() const {
    return Hasher().combine(identifier).combine(label).combine(kind).value();
}

std::size_t AgentRunBudgetRemaining::hashValue() const {
    return Hasher().combine(tokens).combine(toolCalls).combine(wallClockSeconds).value();
}

std::size_t AgentCancellationToken::hashValue() const {
    return Hasher().combine(taskID).combine(version).value();
}

}  // namespace velnor
