/*
 * Turns one skill and its arguments into a single bounded agent run, and settles without a model
 * call the cases where it cannot start: the agent lacks the skill's tool, or a required input is
 * missing. SkillInvocation reads the required inputs from the tool's JSON schema; SkillRunner
 * narrows the agent to that one tool, adds the skill's rules to its system prompt and hands it to
 * an AgentToolLoop. When a sink is set, a run that returns a result has emitted Routed first and
 * Finished last.
 */
#include "core/services/runtime/skill_runner.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/platform/text/text.h"
#include "core/services/runtime/tool_catalog.h"

namespace velnor {

namespace {

// nullopt covers a skill without a tool, a name with no spec in the catalog, unparsable JSON and
// JSON that is not an object. In all these cases the skill counts as having no required inputs.
std::optional<nlohmann::json> toolSchema(const std::optional<std::string>& tool) {
    if (!tool)
        return std::nullopt;
    const auto specs = ToolCatalog::specs({*tool});
    if (specs.empty())
        return std::nullopt;
    try {
        auto schema = nlohmann::json::parse(specs.front().parametersJSON);
        if (schema.is_object())
            return schema;
    } catch (const nlohmann::json::exception&) {
    }
    return std::nullopt;
}

// Follows "properties", then the argument's name, then "description", checking the type at each
// level so that an odd schema gives nullopt instead of an exception. An empty description also
// counts as none, which keeps argumentRequest from printing a dash with nothing after it.
std::optional<std::string> argumentDescription(const nlohmann::json& schema,
                                               const std::string& name) {
    const auto properties = schema.find("properties");
    if (properties == schema.end() || !properties->is_object())
        return std::nullopt;
    const auto property = properties->find(name);
    if (property == properties->end() || !property->is_object())
        return std::nullopt;
    const auto description = property->find("description");
    if (description == property->end() || !description->is_string())
        return std::nullopt;
    auto text = description->get<std::string>();
    return text.empty() ? std::nullopt : std::optional(text);
}

}  // namespace

std::optional<SkillInvocation> SkillInvocation::forSkillID(
    std::string_view skillID, std::map<std::string, std::string> arguments) {
    const auto* skill = SkillCatalog::skill(skillID);
    if (!skill)
        return std::nullopt;
    return SkillInvocation(*skill, std::move(arguments));
}

std::optional<std::string> SkillInvocation::toolName() const {
    return SkillToolBinding::toolName(skill.id);
}

std::vector<std::string> SkillInvocation::requiredArguments() const {
    std::vector<std::string> names;
    const auto schema = toolSchema(toolName());
    if (!schema)
        return names;
    const auto required = schema->find("required");
    if (required == schema->end() || !required->is_array())
        return names;
    for (const auto& name : *required) {
        // One entry that is not a string voids the whole list, so callers see either every
        // required name or none.
        if (!name.is_string())
            return {};
        names.push_back(name.get<std::string>());
    }
    return names;
}

std::vector<std::string> SkillInvocation::missingArguments() const {
    std::vector<std::string> missing;
    for (const auto& name : requiredArguments()) {
        const auto it = arguments.find(name);
        // A value of only whitespace is as good as absent: {"query": "  "} still leaves "query"
        // missing. The names come out in the schema's order.
        if (it == arguments.end() || text::trimmed(it->second).empty())
            missing.push_back(name);
    }
    return missing;
}

std::optional<std::string> SkillInvocation::argumentRequest() const {
    const auto missing = missingArguments();
    if (missing.empty())
        return std::nullopt;
    const auto schema = toolSchema(toolName());
    // Picks singular or plural for both the opening and the closing sentence: one missing name
    // gives "needs one input" and "Give me that", two give "needs 2 inputs" and "Give me those".
    const bool one = missing.size() == 1;
    std::string out =
        skill.name + " needs " +
        (one ? std::string("one input") : std::to_string(missing.size()) + " inputs") +
        " before it can run:";
    for (const auto& name : missing) {
        out += "\n\xE2\x80\xA2 " + name;
        if (schema)
            if (const auto description = argumentDescription(*schema, name))
                out += " \xE2\x80\x94 " + *description;
    }
    out += std::string("\nGive me ") + (one ? "that" : "those") +
           " and I'll run it. I won't guess a value \xE2\x80\x94 a guessed input buys you a "
           "confident answer to a question you didn't ask.";
    return out;
}

std::string SkillRunner::instruction(const SkillInvocation& invocation) {
    const auto& skill = invocation.skill;
    std::string out = "SKILL MODE \xE2\x80\x94 you are running the \"" + skill.name +
                      "\" skill: " + skill.blurb + "\n";
    out +=
        "A skill is ONE bounded action. You get exactly one pass, then your tools are taken away "
        "and you must answer. Do this skill and nothing else: do not plan, do not delegate, do "
        "not open work you cannot close in this pass.\n";
    // The name comes from the skill's binding, not from the agent's permissions. run refuses a
    // skill whose tool the agent lacks before this prompt is built, so there the prompt does not
    // name a tool that was withheld.
    if (const auto tool = invocation.toolName())
        out += "Call `" + *tool + "` once, then answer with what it returned.\n";
    else
        out += "This skill has no tools. Do it directly from what you were given.\n";
    if (invocation.arguments.empty()) {
        out += "No arguments were supplied. Work from the user's message; do not invent values.\n";
    } else {
        out += "Use these arguments exactly as given, and no others: ";
        bool first = true;
        // The map iterates in key order, so equal arguments give an equal prompt: a=1 and b=2
        // become "a = 1; b = 2".
        for (const auto& [name, value] : invocation.arguments) {
            if (!first)
                out += "; ";
            first = false;
            out += name + " = " + value;
        }
        out += ".\n";
    }
    out +=
        "If this genuinely needs more than one step, do not start it: say so plainly and tell "
        "the user to @ an agent instead. Never report work you did not do.";
    return out;
}

AgentDefinition SkillRunner::narrowed(const SkillInvocation& invocation) const {
    // Works on a copy, so the runner's own definition keeps its full tools and can serve further
    // skills.
    auto copy = definition;
    copy.systemPrompt = definition.systemPrompt + "\n\n" + instruction(invocation);
    copy.toolNames.clear();
    // The tool is added back only if the agent already held it, so narrowing can take permissions
    // away but not grant one.
    if (const auto tool = invocation.toolName(); tool && definition.toolNames.contains(*tool))
        copy.toolNames.insert(*tool);
    copy.handoffTargets.clear();
    return copy;
}

std::string SkillRunner::userMessage(const SkillInvocation& invocation, std::string_view userText) {
    // Blank text is replaced with a short request naming the skill, so the model does not get an
    // empty user turn.
    auto trimmed = text::trimmed(userText);
    return trimmed.empty() ? "Run the " + invocation.skill.name + " skill." : trimmed;
}

SkillRunResult SkillRunner::run(const SkillInvocation& invocation, std::string_view userText,
                                std::stop_token stop) const {
    using E = AgentActivityEvent;
    using Outcome = E::RunOutcome;
    const auto check = [&] { validityGate.check(stop); };
    // The gate is checked before the sink is looked at, so an ended run throws here even when no
    // events are wanted.
    const auto emit = [&](AgentActivityEvent event) {
        check();
        if (events)
            events->emit(event);
    };
    const auto& skill = invocation.skill;
    emit(E::Routed{skill.name});

    const auto tool = invocation.toolName();
    // Permission comes before the argument check, so the user is not asked for inputs to a skill
    // this agent could not run. The outcome is Completed because the user does get an answer; both
    // zeros mean nothing was spent.
    if (tool && !definition.toolNames.contains(*tool)) {
        emit(E::Finished{Outcome{Outcome::Completed{}}});
        check();
        return {skill.name + " runs `" + *tool + "`, which " + definition.name +
                    " is not permitted to use \xE2\x80\x94 so it was not run. Ask for that "
                    "permission, or @ an agent that already holds it.",
                SkillRunResult::NotPermitted{}, 0, 0};
    }
    // The user's own words may carry the one input a one-input skill needs.
    const bool wordsCarryTheInput = !text::trimmed(userText).empty() &&
                                    invocation.requiredArguments().size() == 1 &&
                                    invocation.missingArguments().size() == 1;
    // With one required input, and that one missing, non-blank user text lets the run go ahead and
    // the model takes the value from it. With two required inputs and one missing, the request is
    // still made, since nothing here tells which input the words would fill.
    if (!wordsCarryTheInput)
        if (auto request = invocation.argumentRequest()) {
            emit(E::Finished{Outcome{Outcome::Completed{}}});
            check();
            return {*request, SkillRunResult::AwaitingArguments{invocation.missingArguments()}, 0,
                    0};
        }

    // A caller's budget is used as it stands, so earlier spending may leave less than a full pass.
    // Without one, a fresh budget limits this run alone.
    const auto passBudget =
        budget ? budget : std::make_shared<AgentRunBudget>(iterationsPerSkill, defaultTokenCeiling);
    const AgentToolLoop loop(provider, narrowed(invocation), executor, std::nullopt,
                             iterationsPerSkill, passBudget, events, validityGate, confirm);
    AgentToolLoopResult result;
    try {
        result = loop.run({AgentMessage::user(userMessage(invocation, userText))}, stop);
    } catch (const CancelledError&) {
        // Calls the sink directly, because the emit helper checks the gate and could throw inside
        // the handler.
        if (validityGate.isValid() && events)
            events->emit(E::Finished{Outcome{Outcome::Cancelled{}}});
        throw;
    } catch (const std::exception& error) {
        // The gate is read once so that the event and the exception agree. A run still wanted
        // reports Failed and rethrows the original error; one that has ended reports nothing and
        // becomes CancelledError.
        const bool open = validityGate.isValid();
        if (open && events)
            events->emit(E::Finished{Outcome{Outcome::Failed{error.what()}}});
        if (open)
            throw;
        throw CancelledError();
    }
    // These are the budget's own counts, so with a budget passed in by the caller they can include
    // more than this pass.
    const auto iterations = passBudget->iterationsUsed();
    const auto tokens = passBudget->tokensUsed();
    // A stop reason decides the event even when the loop produced text. Such a run is reported as
    // BudgetExhausted, yet its text is still returned below as Answered.
    emit(E::Finished{passBudget->stopReason() ? Outcome{Outcome::BudgetExhausted{}}
                                              : Outcome{Outcome::Completed{}}});
    auto answer = text::trimmed(result.finalText);
    check();
    // The text was trimmed first, so an answer of only whitespace falls through to the
    // NeedsAnAgent reply, which still carries the iterations and tokens spent.
    if (!answer.empty())
        return {std::move(answer), SkillRunResult::Answered{}, iterations, tokens};
    return {skill.name +
                " ran its one pass and came back with nothing to show. A skill is deliberately a "
                "single step \xE2\x80\x94 if this needs more than one, @ an agent and it will work "
                "out the steps itself.",
            SkillRunResult::NeedsAnAgent{}, iterations, tokens};
}

}  // namespace velnor
