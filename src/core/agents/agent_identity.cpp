#include "core/agents/agent_identity.h"

#include <algorithm>

namespace velnor {

bool isSelectable(AgentLifecycleState state) {
    return state == AgentLifecycleState::canary || state == AgentLifecycleState::active;
}

std::optional<std::string> unavailabilityReason(AgentLifecycleState state) {
    switch (state) {
        case AgentLifecycleState::draft:
            return "is still in draft and has not been activated";
        case AgentLifecycleState::paused:
            return "is paused";
        case AgentLifecycleState::retired:
            return "has been retired";
        case AgentLifecycleState::canary:
        case AgentLifecycleState::active:
            return std::nullopt;
    }
    return std::nullopt;
}

std::size_t AgentOutputContract::hashValue() const {
    return Hasher()
        .combine(requiredSections)
        .combine(requiresCitations)
        .combine(requiresOpenQuestions)
        .combine(requiresRecommendedNextAction)
        .combine(maximumWords)
        .value();
}

std::size_t AgentEvidenceRules::hashValue() const {
    return Hasher()
        .combine(requiresProvenanceForRetrievedFacts)
        .combine(allowsUncitedInference)
        .combine(minimumIndependentSources)
        .combine(acceptedSourceKinds)
        .value();
}

bool AgentIdentity::mayDelegate(const AgentIdentity& other) const {
    return std::find(mayDelegateTo.begin(), mayDelegateTo.end(), other.id) != mayDelegateTo.end();
}

bool AgentIdentity::acceptsWork(std::string_view fromDepartment) const {
    for (const auto& entry : acceptsWorkFrom)
        if (entry == anySource || entry == fromDepartment)
            return true;
    return false;
}

std::vector<Uuid> AgentIdentity::resolvableIDs() const {
    std::vector<Uuid> out{id};
    out.insert(out.end(), alternateIDs.begin(), alternateIDs.end());
    return out;
}

std::vector<std::string> AgentIdentity::scannableStrings() const {
    std::vector<std::string> out{rosterName, canonicalDisplayName, department, title, mission};
    for (const auto* list :
         {&responsibilities, &nonResponsibilities, &outputContract.requiredSections, &coreSkillIDs,
          &optionalToolNames, &requestedCapabilities, &actionsRequiringApproval, &acceptsWorkFrom,
          &qualityChecklist, &evidenceRules.acceptedSourceKinds})
        out.insert(out.end(), list->begin(), list->end());
    return out;
}

// ---- JSON ---------------------------------------------------------------------------------

namespace {
template <typename T>
T field(const Json& j, std::string_view key) {
    const Json& value = requiredValue(j, key);
    try {
        return value.get<T>();
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.detail());
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(std::string(key) + ": " + e.what());
    }
}

// Lists must be arrays whose elements have the element type; nlohmann alone would also read
// an object as a list of its values.
template <typename T>
std::vector<T> listField(const Json& j, std::string_view key) {
    const Json& value = requiredValue(j, key);
    if (!value.is_array())
        throw DecodingError(std::string(key) + ": expected an array");
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (!element.is_string())
                throw DecodingError(std::string(key) + ": expected strings");
        }
        try {
            out.push_back(element.get<T>());
        } catch (const DecodingError& e) {
            throw DecodingError(std::string(key) + ": " + e.detail());
        }
    }
    return out;
}
}  // namespace

void to_json(Json& j, const AgentOutputContract& v) {
    j = Json{{"requiredSections", v.requiredSections},
             {"requiresCitations", v.requiresCitations},
             {"requiresOpenQuestions", v.requiresOpenQuestions},
             {"requiresRecommendedNextAction", v.requiresRecommendedNextAction}};
    putOptional(j, "maximumWords", v.maximumWords);
}

void from_json(const Json& j, AgentOutputContract& v) {
    requireObject(j, "outputContract");
    v.requiredSections = listField<std::string>(j, "requiredSections");
    v.requiresCitations = required<bool>(j, "requiresCitations");
    v.requiresOpenQuestions = required<bool>(j, "requiresOpenQuestions");
    v.requiresRecommendedNextAction = required<bool>(j, "requiresRecommendedNextAction");
    v.maximumWords = optional<std::int64_t>(j, "maximumWords");
}

void to_json(Json& j, const AgentEvidenceRules& v) {
    j = Json{{"requiresProvenanceForRetrievedFacts", v.requiresProvenanceForRetrievedFacts},
             {"allowsUncitedInference", v.allowsUncitedInference},
             {"minimumIndependentSources", v.minimumIndependentSources},
             {"acceptedSourceKinds", v.acceptedSourceKinds}};
}

void from_json(const Json& j, AgentEvidenceRules& v) {
    requireObject(j, "evidenceRules");
    v.requiresProvenanceForRetrievedFacts =
        required<bool>(j, "requiresProvenanceForRetrievedFacts");
    v.allowsUncitedInference = required<bool>(j, "allowsUncitedInference");
    v.minimumIndependentSources = required<std::int64_t>(j, "minimumIndependentSources");
    v.acceptedSourceKinds = listField<std::string>(j, "acceptedSourceKinds");
}

void to_json(Json& j, const AgentIdentity& v) {
    j = Json{{"id", v.id},
             {"alternateIDs", v.alternateIDs},
             {"rosterName", v.rosterName},
             {"canonicalDisplayName", v.canonicalDisplayName},
             {"department", v.department},
             {"title", v.title},
             {"level", v.level},
             {"mission", v.mission},
             {"responsibilities", v.responsibilities},
             {"nonResponsibilities", v.nonResponsibilities},
             {"acceptedInputs", v.acceptedInputs},
             {"outputContract", v.outputContract},
             {"coreSkillIDs", v.coreSkillIDs},
             {"optionalToolNames", v.optionalToolNames},
             {"requestedCapabilities", v.requestedCapabilities},
             {"sensitivityCeiling", v.sensitivityCeiling},
             {"actionsRequiringApproval", v.actionsRequiringApproval},
             {"mayDelegateTo", v.mayDelegateTo},
             {"acceptsWorkFrom", v.acceptsWorkFrom},
             {"qualityChecklist", v.qualityChecklist},
             {"evidenceRules", v.evidenceRules},
             {"costPreference", v.costPreference},
             {"latencyPreference", v.latencyPreference},
             {"modelPolicyClass", v.modelPolicyClass},
             {"memoryReadScope", v.memoryReadScope},
             {"memoryWriteScope", v.memoryWriteScope},
             {"retentionClass", v.retentionClass},
             {"version", v.version},
             {"lifecycle", v.lifecycle}};
    putOptional(j, "escalatesTo", v.escalatesTo);
}

void from_json(const Json& j, AgentIdentity& v) {
    requireObject(j, "agent identity");
    AgentIdentity out;
    out.id = field<Uuid>(j, "id");
    out.alternateIDs = listField<Uuid>(j, "alternateIDs");
    out.rosterName = required<std::string>(j, "rosterName");
    out.canonicalDisplayName = required<std::string>(j, "canonicalDisplayName");
    out.department = required<std::string>(j, "department");
    out.title = required<std::string>(j, "title");
    out.level = field<AgentLevel>(j, "level");
    out.mission = required<std::string>(j, "mission");
    out.responsibilities = listField<std::string>(j, "responsibilities");
    out.nonResponsibilities = listField<std::string>(j, "nonResponsibilities");
    out.acceptedInputs = listField<AgentInputType>(j, "acceptedInputs");
    out.outputContract = field<AgentOutputContract>(j, "outputContract");
    out.coreSkillIDs = listField<std::string>(j, "coreSkillIDs");
    out.optionalToolNames = listField<std::string>(j, "optionalToolNames");
    out.requestedCapabilities = listField<std::string>(j, "requestedCapabilities");
    out.sensitivityCeiling = field<AgentSensitivityClass>(j, "sensitivityCeiling");
    out.actionsRequiringApproval = listField<std::string>(j, "actionsRequiringApproval");
    if (auto it = j.find("escalatesTo"); it != j.end() && !it->is_null())
        out.escalatesTo = field<Uuid>(j, "escalatesTo");
    out.mayDelegateTo = listField<Uuid>(j, "mayDelegateTo");
    out.acceptsWorkFrom = listField<std::string>(j, "acceptsWorkFrom");
    out.qualityChecklist = listField<std::string>(j, "qualityChecklist");
    out.evidenceRules = field<AgentEvidenceRules>(j, "evidenceRules");
    out.costPreference = field<AgentCostPreference>(j, "costPreference");
    out.latencyPreference = field<AgentLatencyPreference>(j, "latencyPreference");
    out.modelPolicyClass = field<AgentModelPolicyClass>(j, "modelPolicyClass");
    out.memoryReadScope = field<AgentMemoryVisibility>(j, "memoryReadScope");
    out.memoryWriteScope = field<AgentMemoryVisibility>(j, "memoryWriteScope");
    out.retentionClass = field<AgentRetentionClass>(j, "retentionClass");
    out.version = required<std::int64_t>(j, "version");
    out.lifecycle = field<AgentLifecycleState>(j, "lifecycle");
    v = std::move(out);
}

}  // namespace velnor

std::size_t std::hash<velnor::AgentIdentity>::operator()(
    const velnor::AgentIdentity& identity) const noexcept {
    // Equal identities encode alike, so hashing the encoding keeps equal values together.
    velnor::Json j;
    to_json(j, identity);
    return std::hash<std::string>{}(j.dump());
}
