/*
 * Turns an agent's preferences and a task's needs into hard limits, then picks one model option
 * that keeps within them. AgentModelPolicy::requirements starts from baseRequirements for the
 * model class, tightens or lifts limits by latency and cost preference, and folds in the context
 * estimate, tool need and data policy tags. AgentModelPolicy::select takes such limits, drops
 * options that are unavailable or have a shortfall, and ranks the rest with better. The JSON
 * functions write and read options and requirements, and no state is kept between calls.
 */
#include "core/agents/policy/agent_model_policy.h"

#include <algorithm>
#include <cmath>

#include "core/agents/policy/policy_json.h"

namespace velnor {

OrderedJson toJson(const AgentModelOption& o) {
    OrderedJson j = OrderedJson::object();
    j["id"] = o.id;
    j["qualityTier"] = o.qualityTier;
    j["typicalLatencyMilliseconds"] = o.typicalLatencyMilliseconds;
    j["contextTokens"] = o.contextTokens;
    j["supportsTools"] = o.supportsTools;
    j["supportsStreaming"] = o.supportsStreaming;
    j["relativeCost"] = o.relativeCost;
    j["isAvailable"] = o.isAvailable;
    j["dataPolicyTags"] = policy_json::stringSetJson(o.dataPolicyTags);
    return j;
}

// Fields are assigned to `out` one after another, so if a later read throws, the earlier ones have
// already been overwritten.
void decodeJsonValue(const JsonValue& v, AgentModelOption& out) {
    requireObject(v, "model option");
    out.id = required<std::string>(v, "id");
    out.qualityTier = required<std::int64_t>(v, "qualityTier");
    out.typicalLatencyMilliseconds = required<std::int64_t>(v, "typicalLatencyMilliseconds");
    out.contextTokens = required<std::int64_t>(v, "contextTokens");
    out.supportsTools = required<bool>(v, "supportsTools");
    out.supportsStreaming = required<bool>(v, "supportsStreaming");
    // Read through the finite-number helper rather than plain required<double>, in keeping with
    // shortfall, which rejects a cost that is not finite.
    out.relativeCost = policy_json::requiredFiniteDouble(v, "relativeCost");
    out.isAvailable = required<bool>(v, "isAvailable");
    out.dataPolicyTags = policy_json::requiredStringSet(v, "dataPolicyTags");
}

OrderedJson toJson(const AgentModelRequirements& r) {
    OrderedJson j = OrderedJson::object();
    j["minimumQualityTier"] = r.minimumQualityTier;
    // An absent limit means no limit, which differs from a limit of 0, so the optional fields are
    // not written as plain numbers.
    policy_json::putOptional(j, "maximumLatencyMilliseconds", r.maximumLatencyMilliseconds);
    j["minimumContextTokens"] = r.minimumContextTokens;
    j["requiresTools"] = r.requiresTools;
    j["requiresStreaming"] = r.requiresStreaming;
    policy_json::putOptional(j, "maximumRelativeCost", r.maximumRelativeCost);
    j["requiredDataPolicyTags"] = policy_json::stringSetJson(r.requiredDataPolicyTags);
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentModelRequirements& out) {
    requireObject(v, "model requirements");
    out.minimumQualityTier = required<std::int64_t>(v, "minimumQualityTier");
    out.maximumLatencyMilliseconds = optional<std::int64_t>(v, "maximumLatencyMilliseconds");
    out.minimumContextTokens = required<std::int64_t>(v, "minimumContextTokens");
    out.requiresTools = required<bool>(v, "requiresTools");
    out.requiresStreaming = required<bool>(v, "requiresStreaming");
    out.maximumRelativeCost = policy_json::optionalFiniteDouble(v, "maximumRelativeCost");
    out.requiredDataPolicyTags = policy_json::requiredStringSet(v, "requiredDataPolicyTags");
}

AgentModelRequirements AgentModelPolicy::baseRequirements(AgentModelPolicyClass modelClass) {
    using C = AgentModelPolicyClass;
    // The rows are positional and follow the field order of AgentModelRequirements. Coordination
    // reads as tier 3 or higher, at most 8000 ms, at least 64000 context tokens, tools and
    // streaming needed, no cost limit, no tags. Reordering the struct's integer fields would still
    // compile but change what each row means.
    switch (modelClass) {
        case C::coordination:
            return {3, 8000, 64000, true, true, std::nullopt, {}};
        case C::deepReasoning:
            return {3, std::nullopt, 32000, true, false, std::nullopt, {}};
        case C::longContextSynthesis:
            return {2, std::nullopt, 128000, true, false, std::nullopt, {}};
        case C::toolExecution:
            return {2, 6000, 32000, true, false, std::nullopt, {}};
        case C::fastDrafting:
            return {1, 3000, 16000, false, true, std::nullopt, {}};
        case C::reviewCritique:
            return {3, std::nullopt, 32000, false, false, std::nullopt, {}};
    }
    // Reached for a value that has no case above; the default requirements ask for tier 0 and set
    // no latency or cost limit.
    return {};
}

AgentModelRequirements AgentModelPolicy::requirements(const AgentIdentity& identity,
                                                      std::int64_t estimatedContextTokens,
                                                      bool needsTools,
                                                      const std::set<std::string>& dataPolicyTags) {
    auto r = baseRequirements(identity.modelPolicyClass);
    constexpr std::int64_t interactiveLimit = 6000;
    switch (identity.latencyPreference) {
        case AgentLatencyPreference::interactive:
            // An interactive agent gets at most 6000 ms but keeps a stricter base. Coordination
            // drops from 8000 to 6000, fast drafting stays at 3000, and deep reasoning, which has
            // no base limit, gets 6000.
            r.maximumLatencyMilliseconds =
                std::min(r.maximumLatencyMilliseconds.value_or(interactiveLimit), interactiveLimit);
            break;
        case AgentLatencyPreference::standard:
            break;
        case AgentLatencyPreference::batch:
            // Batch work lifts even the limit of its class: tool execution loses its 6000 ms.
            r.maximumLatencyMilliseconds.reset();
            break;
    }
    // No base row sets a cost limit, so the preference alone decides it.
    switch (identity.costPreference) {
        case AgentCostPreference::economical:
            r.maximumRelativeCost = 1.0;
            break;
        case AgentCostPreference::balanced:
            r.maximumRelativeCost = 4.0;
            break;
        case AgentCostPreference::qualityFirst:
            r.maximumRelativeCost.reset();
            break;
    }
    // The estimate can raise the class minimum but not lower it: with a base of 32000, an estimate
    // of 100000 gives 100000 and one of 5000 leaves 32000.
    r.minimumContextTokens = std::max(r.minimumContextTokens, estimatedContextTokens);
    r.requiresTools = r.requiresTools || needsTools;
    r.requiredDataPolicyTags = dataPolicyTags;
    return r;
}

namespace {
// Why the option does not fit, or nothing when it does; values equal to a limit pass.
std::optional<std::string> shortfall(const AgentModelOption& o, const AgentModelRequirements& r) {
    // The checks run in a fixed order and the first failure supplies the text, so an option
    // lacking both the tier and tool support is reported for its tier.
    if (o.qualityTier < r.minimumQualityTier)
        return "no available option reaches quality tier " + std::to_string(r.minimumQualityTier);
    if (o.contextTokens < r.minimumContextTokens)
        return "no available option holds " + std::to_string(r.minimumContextTokens) +
               " context tokens";
    if (r.requiresTools && !o.supportsTools)
        return "no available option supports tool calls";
    if (r.requiresStreaming && !o.supportsStreaming)
        return "no available option supports streaming";
    if (r.maximumLatencyMilliseconds &&
        o.typicalLatencyMilliseconds > *r.maximumLatencyMilliseconds)
        return "no available option responds within " +
               std::to_string(*r.maximumLatencyMilliseconds) + " ms";
    // A cost that is not a finite number compares false with everything: it would pass any
    // limit and could win the cheapest-first choice, so it never makes an option eligible.
    if (!std::isfinite(o.relativeCost) ||
        (r.maximumRelativeCost && o.relativeCost > *r.maximumRelativeCost)) {
        // With a cost limit set, an option whose cost is not finite is reported against that
        // limit; the other text serves when there is no limit.
        if (r.maximumRelativeCost)
            return "no available option costs at or below " +
                   policy_json::decimalText(*r.maximumRelativeCost);
        return std::string("no available option states a finite cost");
    }
    // std::includes needs both ranges sorted, which std::set guarantees. Extra tags on the option
    // do no harm: {a, b, c} satisfies {a, c}, while {a} does not. An empty requirement passes.
    if (!std::includes(o.dataPolicyTags.begin(), o.dataPolicyTags.end(),
                       r.requiredDataPolicyTags.begin(), r.requiredDataPolicyTags.end()))
        return "no available option satisfies the required data policy";
    return std::nullopt;
}

// Lower cost wins, then higher tier, then lower latency, then smaller ID. At equal cost, tier 3 at
// 1500 ms beats tier 2 at 900 ms. Comparing costs with != is sound because shortfall has already
// dropped costs that are not finite.
bool better(const AgentModelOption& candidate, const AgentModelOption& best) {
    if (candidate.relativeCost != best.relativeCost)
        return candidate.relativeCost < best.relativeCost;
    if (candidate.qualityTier != best.qualityTier)
        return candidate.qualityTier > best.qualityTier;
    if (candidate.typicalLatencyMilliseconds != best.typicalLatencyMilliseconds)
        return candidate.typicalLatencyMilliseconds < best.typicalLatencyMilliseconds;
    return candidate.id < best.id;
}
}  // namespace

AgentModelSelection AgentModelPolicy::select(const std::vector<AgentModelOption>& options,
                                             const AgentModelRequirements& requirements) {
    // This text survives when the list is empty or no option in it is available.
    std::string reason = "no model option is currently available";
    // Points into `options`, which stays unchanged during the loop.
    const AgentModelOption* best = nullptr;
    for (const auto& option : options) {
        if (!option.isAvailable)
            continue;
        if (auto why = shortfall(option, requirements)) {
            reason = std::move(*why);
            continue;
        }
        if (!best || better(option, *best))
            best = &option;
    }
    if (!best)
        return {AgentModelSelection::Unsatisfiable{std::move(reason)}};
    // Copies the winner into the selection, so the result does not depend on the caller's list.
    return {*best};
}

}  // namespace velnor
