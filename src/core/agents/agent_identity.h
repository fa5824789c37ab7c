/*
 * Defines the agent identity record, its two nested records and the enums they use, together with
 * the questions that can be answered from an identity alone. The records are plain values with
 * public fields, built by one constructor and compared field by field. JSON conversion goes
 * through the nlohmann serializer specialisations at the end, which forward to the free to_json
 * and FromJson functions, so get<AgentIdentity>() works even though the type has no default
 * constructor. Each enum has an enumNames overload that pairs its values with their text.
 */
#pragma once

// The written contract of one agent of the organisation: who it is, what it owns and must not
// do, what it accepts and returns, where it escalates and to whom it may delegate.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

enum class AgentLevel { coordinator, departmentLead, specialist };
// The parameter only selects the overload by enum type; its value is not read. The array size is
// deduced from the rows, so a new enumerator without a row still compiles and has to be added by
// hand.
constexpr auto enumNames(AgentLevel) {
    return std::array{std::pair{AgentLevel::coordinator, "coordinator"},
                      std::pair{AgentLevel::departmentLead, "departmentLead"},
                      std::pair{AgentLevel::specialist, "specialist"}};
}

// canary and active are the selectable states; the other three each have a text in
// unavailabilityReason, so a new state needs a decision in both functions.
enum class AgentLifecycleState { draft, canary, active, paused, retired };
constexpr auto enumNames(AgentLifecycleState) {
    return std::array{std::pair{AgentLifecycleState::draft, "draft"},
                      std::pair{AgentLifecycleState::canary, "canary"},
                      std::pair{AgentLifecycleState::active, "active"},
                      std::pair{AgentLifecycleState::paused, "paused"},
                      std::pair{AgentLifecycleState::retired, "retired"}};
}
// Canary and active agents may be chosen for work.
bool isSelectable(AgentLifecycleState state);
// Completes a sentence whose subject is the agent ("… is paused"); none when selectable.
std::optional<std::string> unavailabilityReason(AgentLifecycleState state);

// Ordered by declaration: publicOnly < workspaceInternal < confidential < restricted.
enum class AgentSensitivityClass { publicOnly, workspaceInternal, confidential, restricted };
// The order of these rows has no effect on ranking, which comes from the enum's own values:
// confidential (2) stays above workspaceInternal (1) however the rows are sorted.
constexpr auto enumNames(AgentSensitivityClass) {
    return std::array{std::pair{AgentSensitivityClass::publicOnly, "publicOnly"},
                      std::pair{AgentSensitivityClass::workspaceInternal, "workspaceInternal"},
                      std::pair{AgentSensitivityClass::confidential, "confidential"},
                      std::pair{AgentSensitivityClass::restricted, "restricted"}};
}

enum class AgentRetentionClass { runScoped, shortTerm, auditWindow, workspaceLifetime };
constexpr auto enumNames(AgentRetentionClass) {
    return std::array{std::pair{AgentRetentionClass::runScoped, "runScoped"},
                      std::pair{AgentRetentionClass::shortTerm, "shortTerm"},
                      std::pair{AgentRetentionClass::auditWindow, "auditWindow"},
                      std::pair{AgentRetentionClass::workspaceLifetime, "workspaceLifetime"}};
}

// Used for both reading and writing: an identity carries one value for each, and they may differ,
// for example workspace for reading and ownAgent for writing.
enum class AgentMemoryVisibility { none, ownAgent, department, workspace };
constexpr auto enumNames(AgentMemoryVisibility) {
    return std::array{std::pair{AgentMemoryVisibility::none, "none"},
                      std::pair{AgentMemoryVisibility::ownAgent, "ownAgent"},
                      std::pair{AgentMemoryVisibility::department, "department"},
                      std::pair{AgentMemoryVisibility::workspace, "workspace"}};
}

enum class AgentCostPreference { economical, balanced, qualityFirst };
constexpr auto enumNames(AgentCostPreference) {
    return std::array{std::pair{AgentCostPreference::economical, "economical"},
                      std::pair{AgentCostPreference::balanced, "balanced"},
                      std::pair{AgentCostPreference::qualityFirst, "qualityFirst"}};
}

// Independent of the cost preference, so any pairing can be expressed, such as batch with
// qualityFirst.
enum class AgentLatencyPreference { interactive, standard, batch };
constexpr auto enumNames(AgentLatencyPreference) {
    return std::array{std::pair{AgentLatencyPreference::interactive, "interactive"},
                      std::pair{AgentLatencyPreference::standard, "standard"},
                      std::pair{AgentLatencyPreference::batch, "batch"}};
}

enum class AgentModelPolicyClass {
    coordination,
    deepReasoning,
    longContextSynthesis,
    toolExecution,
    fastDrafting,
    reviewCritique,
};
constexpr auto enumNames(AgentModelPolicyClass) {
    return std::array{
        std::pair{AgentModelPolicyClass::coordination, "coordination"},
        std::pair{AgentModelPolicyClass::deepReasoning, "deepReasoning"},
        std::pair{AgentModelPolicyClass::longContextSynthesis, "longContextSynthesis"},
        std::pair{AgentModelPolicyClass::toolExecution, "toolExecution"},
        std::pair{AgentModelPolicyClass::fastDrafting, "fastDrafting"},
        std::pair{AgentModelPolicyClass::reviewCritique, "reviewCritique"}};
}

enum class AgentInputType {
    naturalLanguageRequest,
    structuredTask,
    threadTranscript,
    document,
    dataset,
    codeChange,
    externalReference,
};
// Each text repeats the enumerator's spelling. Nothing ties the two together, so renaming one
// without the other gives no compile error.
constexpr auto enumNames(AgentInputType) {
    return std::array{std::pair{AgentInputType::naturalLanguageRequest, "naturalLanguageRequest"},
                      std::pair{AgentInputType::structuredTask, "structuredTask"},
                      std::pair{AgentInputType::threadTranscript, "threadTranscript"},
                      std::pair{AgentInputType::document, "document"},
                      std::pair{AgentInputType::dataset, "dataset"},
                      std::pair{AgentInputType::codeChange, "codeChange"},
                      std::pair{AgentInputType::externalReference, "externalReference"}};
}

// The three records below are built only with every field given: nothing is defaulted, so a
// field cannot be forgotten and silently filled.

struct AgentOutputContract {
    // Declaring this constructor removes the default constructor and aggregate initialisation,
    // which is what makes every argument mandatory. In the initializer list the name outside the
    // brackets is the member and the one inside is the parameter.
    AgentOutputContract(std::vector<std::string> requiredSections, bool requiresCitations,
                        bool requiresOpenQuestions, bool requiresRecommendedNextAction,
                        std::optional<std::int64_t> maximumWords)
        : requiredSections(std::move(requiredSections)),
          requiresCitations(requiresCitations),
          requiresOpenQuestions(requiresOpenQuestions),
          requiresRecommendedNextAction(requiresRecommendedNextAction),
          maximumWords(maximumWords) {}

    // Order counts for equality: {"Summary", "Risks"} and {"Risks", "Summary"} make two different
    // contracts.
    std::vector<std::string> requiredSections;
    bool requiresCitations;
    bool requiresOpenQuestions;
    bool requiresRecommendedNextAction;
    std::optional<std::int64_t> maximumWords;  // absent: no limit
    bool operator==(const AgentOutputContract&) const = default;
    std::size_t hashValue() const;
};

struct AgentEvidenceRules {
    // The two flags come first and share a type, so a call with them exchanged still compiles;
    // check their order at each call.
    AgentEvidenceRules(bool requiresProvenanceForRetrievedFacts, bool allowsUncitedInference,
                       std::int64_t minimumIndependentSources,
                       std::vector<std::string> acceptedSourceKinds)
        : requiresProvenanceForRetrievedFacts(requiresProvenanceForRetrievedFacts),
          allowsUncitedInference(allowsUncitedInference),
          minimumIndependentSources(minimumIndependentSources),
          acceptedSourceKinds(std::move(acceptedSourceKinds)) {}

    bool requiresProvenanceForRetrievedFacts;
    bool allowsUncitedInference;
    std::int64_t minimumIndependentSources;
    std::vector<std::string> acceptedSourceKinds;
    bool operator==(const AgentEvidenceRules&) const = default;
    std::size_t hashValue() const;
};

// Owns its data by value and refers to other agents by Uuid only, so a copy is independent, and
// the record alone cannot tell whether an agent it names exists.
struct AgentIdentity {
    // Takes all thirty fields by position. Strings and lists are taken by value and moved in, so a
    // caller passing temporaries pays for no deep copy. Members are initialised in declaration
    // order whatever order the list uses, so a new field should go in the same place in both.
    AgentIdentity(Uuid id, std::vector<Uuid> alternateIDs, std::string rosterName,
                  std::string canonicalDisplayName, std::string department, std::string title,
                  AgentLevel level, std::string mission, std::vector<std::string> responsibilities,
                  std::vector<std::string> nonResponsibilities,
                  std::vector<AgentInputType> acceptedInputs, AgentOutputContract outputContract,
                  std::vector<std::string> coreSkillIDs, std::vector<std::string> optionalToolNames,
                  std::vector<std::string> requestedCapabilities,
                  AgentSensitivityClass sensitivityCeiling,
                  std::vector<std::string> actionsRequiringApproval,
                  std::optional<Uuid> escalatesTo, std::vector<Uuid> mayDelegateTo,
                  std::vector<std::string> acceptsWorkFrom,
                  std::vector<std::string> qualityChecklist, AgentEvidenceRules evidenceRules,
                  AgentCostPreference costPreference, AgentLatencyPreference latencyPreference,
                  AgentModelPolicyClass modelPolicyClass, AgentMemoryVisibility memoryReadScope,
                  AgentMemoryVisibility memoryWriteScope, AgentRetentionClass retentionClass,
                  std::int64_t version, AgentLifecycleState lifecycle)
        : id(id),
          alternateIDs(std::move(alternateIDs)),
          rosterName(std::move(rosterName)),
          canonicalDisplayName(std::move(canonicalDisplayName)),
          department(std::move(department)),
          title(std::move(title)),
          level(level),
          mission(std::move(mission)),
          responsibilities(std::move(responsibilities)),
          nonResponsibilities(std::move(nonResponsibilities)),
          acceptedInputs(std::move(acceptedInputs)),
          outputContract(std::move(outputContract)),
          coreSkillIDs(std::move(coreSkillIDs)),
          optionalToolNames(std::move(optionalToolNames)),
          requestedCapabilities(std::move(requestedCapabilities)),
          sensitivityCeiling(sensitivityCeiling),
          actionsRequiringApproval(std::move(actionsRequiringApproval)),
          escalatesTo(escalatesTo),
          mayDelegateTo(std::move(mayDelegateTo)),
          acceptsWorkFrom(std::move(acceptsWorkFrom)),
          qualityChecklist(std::move(qualityChecklist)),
          evidenceRules(std::move(evidenceRules)),
          costPreference(costPreference),
          latencyPreference(latencyPreference),
          modelPolicyClass(modelPolicyClass),
          memoryReadScope(memoryReadScope),
          memoryWriteScope(memoryWriteScope),
          retentionClass(retentionClass),
          version(version),
          lifecycle(lifecycle) {}

    // The id that another agent's mayDelegateTo list must name for mayDelegate to succeed.
    Uuid id;
    std::vector<Uuid> alternateIDs;
    std::string rosterName;
    std::string canonicalDisplayName;
    std::string department;
    std::string title;
    AgentLevel level;
    std::string mission;
    std::vector<std::string> responsibilities;
    std::vector<std::string> nonResponsibilities;
    std::vector<AgentInputType> acceptedInputs;
    AgentOutputContract outputContract;
    std::vector<std::string> coreSkillIDs;
    std::vector<std::string> optionalToolNames;
    // Requested, not granted: nothing in this record says that a capability was given.
    std::vector<std::string> requestedCapabilities;
    // The enum is ordered, so this can serve as an upper bound: a ceiling of confidential lies
    // above workspaceInternal and below restricted.
    AgentSensitivityClass sensitivityCeiling;
    std::vector<std::string> actionsRequiringApproval;
    // Empty when the JSON key is missing or null, so check for a value before reading it.
    std::optional<Uuid> escalatesTo;
    // An allow-list of primary ids; when empty, the agent may delegate to nobody.
    std::vector<Uuid> mayDelegateTo;
    std::vector<std::string> acceptsWorkFrom;
    std::vector<std::string> qualityChecklist;
    AgentEvidenceRules evidenceRules;
    AgentCostPreference costPreference;
    AgentLatencyPreference latencyPreference;
    AgentModelPolicyClass modelPolicyClass;
    AgentMemoryVisibility memoryReadScope;
    AgentMemoryVisibility memoryWriteScope;
    AgentRetentionClass retentionClass;
    // Part of equality and of the encoding that is hashed, so two identities that differ only
    // here, say 1 and 2, are distinct keys.
    std::int64_t version;
    AgentLifecycleState lifecycle;

    // Compares every field, and lists element by element in order, so the same responsibilities in
    // another order make an unequal identity.
    bool operator==(const AgentIdentity&) const = default;

    // The acceptsWorkFrom entry that stands for any source.
    static constexpr std::string_view anySource = "*";

    // True when `other`'s primary id is on the allow-list; alternate ids do not count.
    bool mayDelegate(const AgentIdentity& other) const;
    // Exact, case-sensitive department match, or the "*" entry.
    bool acceptsWork(std::string_view fromDepartment) const;
    // The primary id followed by the alternates.
    std::vector<Uuid> resolvableIDs() const;
    // The display name, then the roster name unless the two differ only in letter case.
    std::vector<std::string> addressableNames() const;
    bool isCoordinator() const { return level == AgentLevel::coordinator; }
    // Every free text of the identity, for the credential scan.
    std::vector<std::string> scannableStrings() const;
};

void to_json(Json& j, const AgentOutputContract& v);
void to_json(Json& j, const AgentEvidenceRules& v);
void to_json(Json& j, const AgentIdentity& v);
// Decoding fails as a whole with a DecodingError; there is no partial value.
AgentOutputContract agentOutputContractFromJson(const Json& j);
AgentEvidenceRules agentEvidenceRulesFromJson(const Json& j);
AgentIdentity agentIdentityFromJson(const Json& j);

}  // namespace velnor

// The records have no default value, so they convert through these serializers.
template <>
struct nlohmann::adl_serializer<velnor::AgentOutputContract> {
    // The one-argument form that returns the value is used because the two-argument form needs an
    // object already built, and this type cannot be default-constructed.
    static velnor::AgentOutputContract from_json(const velnor::Json& j) {
        return velnor::agentOutputContractFromJson(j);
    }
    static void to_json(velnor::Json& j, const velnor::AgentOutputContract& v) {
        // The qualified name is needed: a plain to_json would find this member function first and
        // call itself without end.
        velnor::to_json(j, v);
    }
};
// A specialisation has to be declared before the first use that would instantiate the general
// template for this type, so code converting these records must include this header first.
template <>
struct nlohmann::adl_serializer<velnor::AgentEvidenceRules> {
    static velnor::AgentEvidenceRules from_json(const velnor::Json& j) {
        return velnor::agentEvidenceRulesFromJson(j);
    }
    static void to_json(velnor::Json& j, const velnor::AgentEvidenceRules& v) {
        velnor::to_json(j, v);
    }
};
// Decoding an identity enters here, then passes through the two serializers above for its nested
// records.
template <>
struct nlohmann::adl_serializer<velnor::AgentIdentity> {
    static velnor::AgentIdentity from_json(const velnor::Json& j) {
        return velnor::agentIdentityFromJson(j);
    }
    static void to_json(velnor::Json& j, const velnor::AgentIdentity& v) { velnor::to_json(j, v); }
};

// Lets an identity be a key in std::unordered_map or std::unordered_set without naming a hasher;
// operator== then tells colliding identities apart.
template <>
struct std::hash<velnor::AgentIdentity> {
    std::size_t operator()(const velnor::AgentIdentity& identity) const noexcept;
};
