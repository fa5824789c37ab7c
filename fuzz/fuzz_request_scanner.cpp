/*
 * Every input meets one fixed four-agent registry, built on first use and kept for later inputs.
 * The scan comes first because its signals are the reference for what follows: the source list is
 * rebuilt by matching over the whole normal form and compared with them, and a plan the policy
 * returns must carry the same constraints. A broken rule traps, while a regex limit only skips the
 * source comparison.
 */
#include <cstdint>
#include <string_view>

#include <algorithm>

#include "core/agents/policy/agent_routing_policy.h"
#include "core/agents/policy/request_text.h"
#include "core/platform/text/text.h"

// Arbitrary text through the request scanner, the department classifier and the routing policy:
// signals, departments or a decision, never a crash. Mentions point inside the normal form, and
// the sources, found near their triggers only, are those a search of the whole text finds.
namespace {
using namespace velnor;

const AgentRoutingPolicy& policy() {
    static const AgentRoutingPolicy instance{[] {
        std::vector<AgentIdentity> identities;
        const char* names[] = {"Cora", "Soline", "Q", "Data Desk"};
        const char* departments[] = {"Coordination", "Research", "Design", "Data"};
        for (std::size_t i = 0; i < 4; ++i) {
            Uuid::Bytes bytes{};
            bytes[15] = static_cast<std::uint8_t>(i + 1);
            identities.emplace_back(
                Uuid(bytes), std::vector<Uuid>{}, std::string(names[i]) + "-r", names[i],
                departments[i], std::string("Title ") + names[i],
                i == 0 ? AgentLevel::coordinator : AgentLevel::specialist, "",
                std::vector<std::string>{}, std::vector<std::string>{},
                std::vector<AgentInputType>{}, AgentOutputContract({}, false, false, false, {}),
                std::vector<std::string>{}, std::vector<std::string>{},
                std::vector<std::string>{"search.web"}, AgentSensitivityClass::publicOnly,
                std::vector<std::string>{}, std::nullopt, std::vector<Uuid>{},
                std::vector<std::string>{}, std::vector<std::string>{},
                AgentEvidenceRules(false, false, 0, {}), AgentCostPreference::balanced,
                AgentLatencyPreference::standard, AgentModelPolicyClass::deepReasoning,
                AgentMemoryVisibility::none, AgentMemoryVisibility::none,
                AgentRetentionClass::runScoped, 0, AgentLifecycleState::active);
            // Index 0, the coordinator, is already in the vector when the others arrive, so it
            // ends up listing the ids ending in 2, 3 and 4. This must happen before the vector is
            // moved into the registry.
            if (i > 0)
                identities[0].mayDelegateTo.push_back(identities[i].id);
        }
        return AgentIdentityRegistry(std::move(identities));
    }()};
    return instance;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto signals = AgentRequestScanner::scan(text, policy().registry());
    if (text::trimmed(text).empty() && !(signals == AgentRequestSignals::none()))
        __builtin_trap();
    // The bound is the raw byte count with the end itself allowed, so 10 bytes admit positions 0
    // to 10.
    for (const auto& mention : signals.mentionedAgents)
        if (mention.position < 0 || mention.position > static_cast<std::int64_t>(size))
            __builtin_trap();
    if (signals.prohibitsDelegation != signals.prohibitionPhrase.has_value())
        __builtin_trap();
    static const auto sourcePatterns =
        AgentRequestScanner::compile(AgentRequestScanner::sourcePatternSources());
    std::vector<std::string> sources;
    try {
        const RequestText normal(text);
        for (const auto& pattern : sourcePatterns)
            for (const auto& match : pattern.regex.allMatches(normal.text())) {
                std::string source = match.groups[0].value_or("");
                // For a match of blanks alone this erase empties the string; the next one then
                // starts at npos + 1, which is 0, and the empty result is dropped.
                source.erase(0, source.find_first_not_of(" \t"));
                source.erase(source.find_last_not_of(" \t") + 1);
                if (!source.empty() &&
                    std::find(sources.begin(), sources.end(), source) == sources.end())
                    sources.push_back(source);
            }
        // Order counts: sources stand pattern by pattern, in first-found order without repeats. A
        // regex limit leaves the try before this point, so a half-built list is never compared.
        if (sources != signals.constraints.requiredSources)
            __builtin_trap();
    } catch (const text::RegexLimitError&) {
    }
    const auto departments = AgentRoutingPolicy::inferredDepartments(text);
    if (departments.size() > 12)
        __builtin_trap();
    const AgentRoutingRequest request{
        Uuid(),
        Uuid(),
        std::nullopt,
        std::string(text),
        AgentCapabilityAuthority{Uuid(), {}, {}, timestampFromMillis(1000)},
        timestampFromMillis(0),
        2};
    const auto decision = policy().route(request);
    // A decision without a plan has no constraints to compare and passes.
    if (decision.plan() && decision.plan()->constraints != signals.constraints)
        __builtin_trap();
    return 0;
}
