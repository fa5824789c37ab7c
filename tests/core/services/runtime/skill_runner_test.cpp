/*
 * Checks how a skill goes from an id and arguments to an answer from the model. SkillInvocation
 * works out which inputs are missing and how to ask for them. SkillRunner then refuses a tool the
 * agent lacks, asks for missing inputs, and calls the model when neither stops it. The provider is
 * scripted, so its recorded requests show whether the model was reached and what it was sent.
 */
#include "core/services/runtime/skill_runner.h"

#include <gtest/gtest.h>

#include "core/services/providers/kimi/kimi_service_error.h"
#include "tests/core/services/runtime/runtime_test_support.h"

namespace velnor::testing_support {
namespace {

using R = SkillRunResult;

// Dereferences the lookup result, so the id must belong to a known skill. The unknown id below is
// therefore passed to forSkillID directly.
SkillInvocation invocation(std::string_view id, std::map<std::string, std::string> args = {}) {
    return *SkillInvocation::forSkillID(id, std::move(args));
}

// Keeps one provider, executor and recorder for the whole test. Runners built by make share them,
// so requests and events add up over several runs.
struct Runner {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<RecordingExecutor> executor = std::make_shared<RecordingExecutor>();
    std::shared_ptr<AgentActivityRecorder> events = std::make_shared<AgentActivityRecorder>();

    SkillRunner make(std::set<std::string> tools) const {
        SkillRunner runner;
        runner.provider = provider;
        runner.definition = testDefinition(std::move(tools));
        runner.executor = executor;
        // Approves whatever call it is asked about, so no run here stops for want of a
        // confirmation.
        runner.confirm = [](const AgentToolCall&, std::stop_token) { return true; };
        runner.events = events;
        return runner;
    }
};

TEST(SkillInvocation, AsksForMissingInputsInFixedWords) {
    EXPECT_FALSE(SkillInvocation::forSkillID("no-such-skill", {}));
    EXPECT_EQ(invocation("summarize-channel").toolName(), "read_channel");
    EXPECT_TRUE(invocation("summarize-channel").requiredArguments().empty());

    const auto lead = invocation("lead-enrich");
    EXPECT_EQ(lead.missingArguments(), std::vector<std::string>{"query"});
    // A single missing input selects the singular wording, "one input" and "Give me that".
    EXPECT_EQ(*lead.argumentRequest(),
              lead.skill.name +
                  " needs one input before it can run:\n\xE2\x80\xA2 query\nGive me that and I'll "
                  "run it. I won't guess a value \xE2\x80\x94 a guessed input buys you a confident "
                  "answer to a question you didn't ask.");
    // White space is no value.
    EXPECT_EQ(invocation("lead-enrich", {{"query", " \n"}}).missingArguments().size(), 1u);

    const auto findTime = invocation("find-time");
    // Two missing inputs select the plural wording, with a count and "those". These inputs also
    // carry a description after the name, which "query" above does not.
    EXPECT_EQ(*findTime.argumentRequest(),
              findTime.skill.name +
                  " needs 2 inputs before it can run:\n\xE2\x80\xA2 time_min \xE2\x80\x94 ISO 8601 "
                  "start\n\xE2\x80\xA2 time_max \xE2\x80\x94 ISO 8601 end\nGive me those and I'll "
                  "run it. I won't guess a value \xE2\x80\x94 a guessed input buys you a confident "
                  "answer to a question you didn't ask.");
}

TEST(SkillRunner, RefusesBeforeAskingAndAsksBeforeAnyModelCall) {
    Runner r;
    // The agent may not use the skill's tool: nothing runs, whatever is missing.
    const auto refused = r.make({"read_channel"}).run(invocation("find-time"), "tomorrow");
    // The inputs of find-time are missing here too, so this result shows that permission is
    // checked before arguments.
    EXPECT_EQ(refused.resolution, R::Resolution{R::NotPermitted{}});
    EXPECT_EQ(refused.iterations, 0);
    EXPECT_NE(refused.text.find("is not permitted to use"), std::string::npos);
    // Two inputs missing: asked for even with words typed.
    const auto asked =
        r.make({"calendar_free_slots"}).run(invocation("find-time"), "tomorrow afternoon");
    // Typed words can stand in for one missing input but not for two.
    EXPECT_EQ(asked.resolution, (R::Resolution{R::AwaitingArguments{{"time_min", "time_max"}}}));
    // One input missing and empty words: asked for; with words, they carry it.
    EXPECT_EQ(r.make({"web_search"}).run(invocation("lead-enrich"), "  ").resolution,
              (R::Resolution{R::AwaitingArguments{{"query"}}}));
    // None of the three runs above reached the model, so the next request will be number 0.
    EXPECT_TRUE(r.provider->requests.empty());
    EXPECT_EQ(r.events->events().size(), 6u);  // routed and finished, three times

    r.provider->answer(AgentMessage::assistant("Acme Corp, 40 people."), usage(100, 20));
    // Query is still missing as an argument, but the typed words are not blank, so the run goes
    // ahead with them.
    const auto answered = r.make({"web_search"}).run(invocation("lead-enrich"), "acme.com");
    EXPECT_EQ(answered.resolution, R::Resolution{R::Answered{}});
    EXPECT_EQ(answered.text, "Acme Corp, 40 people.");
    // The sum of 100 prompt and 20 completion tokens from the single scripted answer.
    EXPECT_EQ(answered.tokens, 120);
    // One pass, the narrowed definition: only the skill's tool, the skill-mode instruction.
    const auto& request = r.provider->requests.at(0);
    for (const auto& tool : request.tools)
        EXPECT_EQ(tool.name, "web_search");
    EXPECT_NE(request.messages.front().content->find("SKILL MODE"), std::string::npos);
    // The typed words are the last message, passed on unchanged.
    EXPECT_EQ(request.messages.back().content, "acme.com");
}

TEST(SkillRunner, AnEmptyPassNeedsAnAgentAndFailuresPassThrough) {
    Runner r;
    // An answer of nothing but white space counts as empty and leads to NeedsAnAgent.
    r.provider->answer(AgentMessage::assistant("  \n"));
    const auto empty = r.make({"read_channel"}).run(invocation("summarize-channel"), "");
    EXPECT_EQ(empty.resolution, R::Resolution{R::NeedsAnAgent{}});
    // With no words typed, the runner builds the last message from the skill's name.
    EXPECT_EQ(r.provider->requests.at(0).messages.back().content,
              "Run the " + invocation("summarize-channel").skill.name + " skill.");

    // The return type is spelled out because the lambda only throws. It would otherwise be deduced
    // as void, which does not fit a step that returns a CompletionResult.
    r.provider->then(
        [](const ProviderRequest&) -> CompletionResult { throw KimiServiceError::timeout(); });
    EXPECT_THROW(r.make({"read_channel"}).run(invocation("summarize-channel"), "x"),
                 KimiServiceError);
    // The exception reaches the caller, yet the run must still have recorded a finished event with
    // a failed outcome. The recorder also holds the events of the first run, hence the search.
    const auto events = r.events->events();
    EXPECT_TRUE(std::ranges::any_of(events, [](const AgentActivityEvent& e) {
        const auto* finished = std::get_if<AgentActivityEvent::Finished>(&e.value);
        return finished && std::holds_alternative<AgentActivityEvent::RunOutcome::Failed>(
                               finished->outcome.value);
    }));

    // A closed gate ends the run with a cancellation before anything happens.
    auto runner = r.make({"read_channel"});
    // The script is used up by now, so a model call would throw the provider's logic_error, not
    // CancelledError.
    runner.validityGate = AgentExecutionValidityGate([] { return false; });
    EXPECT_THROW(runner.run(invocation("summarize-channel"), "x"), CancelledError);
}

TEST(SkillRunner, InstructionListsArgumentsSortedByName) {
    // The value of b keeps its leading space, which is why two spaces follow its equals sign in
    // the expected text.
    const auto text =
        SkillRunner::instruction(invocation("reschedule", {{"b", " two"}, {"a", "1"}}));
    EXPECT_NE(text.find("Use these arguments exactly as given, and no others: a = 1; b =  two."),
              std::string::npos);
    EXPECT_NE(text.find("Call `create_schedule` once"), std::string::npos);
}

}  // namespace
}  // namespace velnor::testing_support
