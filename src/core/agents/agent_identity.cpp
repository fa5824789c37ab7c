/*
 * Answers questions about an agent's identity record (whether its state allows selection, to whom
 * it may delegate, whose work it takes) and converts the record to and from JSON. Decoding runs
 * top down: agentIdentityFromJson reads one key at a time through field and listField, and the two
 * nested records come back through their own FromJson functions. Values are read into locals first
 * and the record is built in one constructor call at the end, so a failure leaves nothing
 * half-filled. The std::hash specialisation reuses the encoding.
 */
#include "core/agents/agent_identity.h"

#include <algorithm>

namespace velnor {

// Must agree with unavailabilityReason: the two states accepted here are the two for which that
// function gives no reason, so a state moved in one has to be moved in the other.
bool isSelectable(AgentLifecycleState state) {
    return state == AgentLifecycleState::canary || state == AgentLifecycleState::active;
}

std::optional<std::string> unavailabilityReason(AgentLifecycleState state) {
    // Each state is listed and there is no default case, so a compiler that warns about unhandled
    // enumerators will point here when a state is added.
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

// Combines the same five fields that the defaulted operator== compares, so equal contracts hash
// alike. Adding something that equality ignores would break that.
std::size_t AgentOutputContract::hashValue() const {
    return Hasher()
        .combine(requiredSections)
        .combine(requiresCitations)
        .combine(requiresOpenQuestions)
        .combine(requiresRecommendedNextAction)
        .combine(maximumWords)
        .value();
}

// A field added to the struct joins operator== by itself but has to be added here by hand;
// forgetting it only costs collisions.
std::size_t AgentEvidenceRules::hashValue() const {
    return Hasher()
        .combine(requiresProvenanceForRetrievedFacts)
        .combine(allowsUncitedInference)
        .combine(minimumIndependentSources)
        .combine(acceptedSourceKinds)
        .value();
}

// Only the explicit list counts, so an empty list allows no delegation, and an agent may not
// delegate to itself unless its own id is listed.
bool AgentIdentity::mayDelegate(const AgentIdentity& other) const {
    return std::find(mayDelegateTo.begin(), mayDelegateTo.end(), other.id) != mayDelegateTo.end();
}

// An empty list accepts nothing. With {"research"}, "research" is accepted and "Research" is
// refused; with {"*"}, any department is accepted, even an empty string.
bool AgentIdentity::acceptsWork(std::string_view fromDepartment) const {
    for (const auto& entry : acceptsWorkFrom)
        if (entry == anySource || entry == fromDepartment)
            return true;
    return false;
}

// The result is never empty, as the primary id is put in first. Duplicates are kept: an alternate
// equal to the primary appears twice.
std::vector<Uuid> AgentIdentity::resolvableIDs() const {
    std::vector<Uuid> out{id};
    out.insert(out.end(), alternateIDs.begin(), alternateIDs.end());
    return out;
}

// Reaches into the two nested records as well. A new free-text field has to be added here by hand,
// or the scan will not see it; ids, enums, flags and numbers are left out.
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
// Reads a key that must be present and puts its name in front of a conversion error. For nested
// records the prefixes stack up: an error inside outputContract arrives with "outputContract: "
// ahead of the inner message.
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
        // Checked before the conversion so that a wrong element type is reported under the key;
        // other element types, such as Uuid, rely on their own conversion to refuse bad input.
        if constexpr (std::is_same_v<T, std::string>) {
            if (!element.is_string())
                throw DecodingError(std::string(key) + ": expected strings");
        }
        try {
            // The first bad element ends the whole list with an exception, so no shortened list is
            // returned. An empty array gives an empty vector.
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

AgentOutputContract agentOutputContractFromJson(const Json& j) {
    requireObject(j, "outputContract");
    // One statement per key, so the first bad key in field order is the one reported.
    auto requiredSections = listField<std::string>(j, "requiredSections");
    const auto requiresCitations = required<bool>(j, "requiresCitations");
    const auto requiresOpenQuestions = required<bool>(j, "requiresOpenQuestions");
    const auto requiresRecommendedNextAction = required<bool>(j, "requiresRecommendedNextAction");
    const auto maximumWords = optional<std::int64_t>(j, "maximumWords");
    // The three flags are neighbours of the same type, so swapping two of them would compile and
    // silently change the contract; keep them in constructor order.
    return AgentOutputContract(std::move(requiredSections), requiresCitations,
                               requiresOpenQuestions, requiresRecommendedNextAction, maximumWords);
}

void to_json(Json& j, const AgentEvidenceRules& v) {
    j = Json{{"requiresProvenanceForRetrievedFacts", v.requiresProvenanceForRetrievedFacts},
             {"allowsUncitedInference", v.allowsUncitedInference},
             {"minimumIndependentSources", v.minimumIndependentSources},
             {"acceptedSourceKinds", v.acceptedSourceKinds}};
}

AgentEvidenceRules agentEvidenceRulesFromJson(const Json& j) {
    requireObject(j, "evidenceRules");
    const auto provenance = required<bool>(j, "requiresProvenanceForRetrievedFacts");
    const auto uncitedInference = required<bool>(j, "allowsUncitedInference");
    const auto minimumSources = required<std::int64_t>(j, "minimumIndependentSources");
    auto sourceKinds = listField<std::string>(j, "acceptedSourceKinds");
    return AgentEvidenceRules(provenance, uncitedInference, minimumSources, std::move(sourceKinds));
}

// Writes each field under the key that agentIdentityFromJson reads. All but escalatesTo are
// required there, so dropping one here would make the output undecodable.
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

// Unknown keys are ignored, since only named keys are looked up; version is read as a plain number
// and does not select a format.
AgentIdentity agentIdentityFromJson(const Json& j) {
    requireObject(j, "agent identity");
    // One statement per key, so the first bad key in field order is the one reported.
    auto id = field<Uuid>(j, "id");
    auto alternateIDs = listField<Uuid>(j, "alternateIDs");
    auto rosterName = required<std::string>(j, "rosterName");
    auto canonicalDisplayName = required<std::string>(j, "canonicalDisplayName");
    auto department = required<std::string>(j, "department");
    auto title = required<std::string>(j, "title");
    auto level = field<AgentLevel>(j, "level");
    auto mission = required<std::string>(j, "mission");
    auto responsibilities = listField<std::string>(j, "responsibilities");
    auto nonResponsibilities = listField<std::string>(j, "nonResponsibilities");
    auto acceptedInputs = listField<AgentInputType>(j, "acceptedInputs");
    auto outputContract = field<AgentOutputContract>(j, "outputContract");
    auto coreSkillIDs = listField<std::string>(j, "coreSkillIDs");
    auto optionalToolNames = listField<std::string>(j, "optionalToolNames");
    auto requestedCapabilities = listField<std::string>(j, "requestedCapabilities");
    auto sensitivityCeiling = field<AgentSensitivityClass>(j, "sensitivityCeiling");
    auto actionsRequiringApproval = listField<std::string>(j, "actionsRequiringApproval");
    std::optional<Uuid> escalatesTo;
    // A missing key and an explicit null both mean no escalation target; any other value must
    // decode as a Uuid or the whole identity is refused.
    if (auto it = j.find("escalatesTo"); it != j.end() && !it->is_null())
        escalatesTo = field<Uuid>(j, "escalatesTo");
    auto mayDelegateTo = listField<Uuid>(j, "mayDelegateTo");
    auto acceptsWorkFrom = listField<std::string>(j, "acceptsWorkFrom");
    auto qualityChecklist = listField<std::string>(j, "qualityChecklist");
    auto evidenceRules = field<AgentEvidenceRules>(j, "evidenceRules");
    auto costPreference = field<AgentCostPreference>(j, "costPreference");
    auto latencyPreference = field<AgentLatencyPreference>(j, "latencyPreference");
    auto modelPolicyClass = field<AgentModelPolicyClass>(j, "modelPolicyClass");
    auto memoryReadScope = field<AgentMemoryVisibility>(j, "memoryReadScope");
    auto memoryWriteScope = field<AgentMemoryVisibility>(j, "memoryWriteScope");
    auto retentionClass = field<AgentRetentionClass>(j, "retentionClass");
    auto version = required<std::int64_t>(j, "version");
    auto lifecycle = field<AgentLifecycleState>(j, "lifecycle");
    // Arguments are positional, and several share a type: exchanging coreSkillIDs with
    // optionalToolNames, or memoryReadScope with memoryWriteScope, would compile. Each local is
    // used only once, so moving from it loses nothing.
    return AgentIdentity(
        id, std::move(alternateIDs), std::move(rosterName), std::move(canonicalDisplayName),
        std::move(department), std::move(title), level, std::move(mission),
        std::move(responsibilities), std::move(nonResponsibilities), std::move(acceptedInputs),
        std::move(outputContract), std::move(coreSkillIDs), std::move(optionalToolNames),
        std::move(requestedCapabilities), sensitivityCeiling, std::move(actionsRequiringApproval),
        escalatesTo, std::move(mayDelegateTo), std::move(acceptsWorkFrom),
        std::move(qualityChecklist), std::move(evidenceRules), costPreference, latencyPreference,
        modelPolicyClass, memoryReadScope, memoryWriteScope, retentionClass, version, lifecycle);
}

}  // namespace velnor

std::size_t std::hash<velnor::AgentIdentity>::operator()(
    const velnor::AgentIdentity& identity) const noexcept {
    // Equal identities encode alike, so hashing the encoding keeps equal values together.
    velnor::Json j;
    // Found by argument-dependent lookup, since this body lies outside the velnor namespace. The
    // whole record is encoded on each call, so the cost grows with its text.
    to_json(j, identity);
    return std::hash<std::string>{}(j.dump());
}
