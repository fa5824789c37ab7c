/*
 * Runs AgentToolLoop against scripted completions and a recording executor, then checks the
 * returned transcript, the recorded events and the effects that took place. A test queues the
 * provider's answers before the run, because the loop consumes them turn by turn. The fixture
 * shares its provider, executor and recorder with the loop, so they can be inspected once the run
 * has ended. Streamed turns use a manual clock that moves as items are read, which makes the
 * coalescing of text repeatable.
 */
#include "core/services/runtime/agent_tool_loop.h"

#include <gtest/gtest.h>

#include "core/foundation/log.h"
#include "core/platform/concurrency/manual_clock.h"
#include "runtime_test_support.h"

namespace velnor {
namespace {

using namespace testing_support;
using Event = AgentActivityEvent;

// Owns the collaborators of a loop and the state its confirmation callback uses. The callback
// keeps a pointer to the fixture, so the fixture must stay in place and outlive each loop made
// from it.
struct LoopFixture {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<RecordingExecutor> executor = std::make_shared<RecordingExecutor>();
    std::shared_ptr<AgentActivityRecorder> events = std::make_shared<AgentActivityRecorder>();
    // Holds the calls for which confirmation was asked, the declined ones included.
    std::vector<AgentToolCall> confirmed;
    // Read at the moment of each confirmation, so a test can change the user's answer in the
    // middle of a run.
    bool approve = true;

    AgentToolLoop loop(AgentDefinition definition, int maxIterations = 6,
                       std::shared_ptr<AgentRunBudget> budget = nullptr,
                       AgentExecutionValidityGate gate = AgentExecutionValidityGate::alwaysValid(),
                       std::shared_ptr<AgentCompleting> withProvider = nullptr) {
        // The fixture's provider is read when loop() is called; replacing it later has no effect
        // on a loop that already exists.
        return AgentToolLoop(withProvider ? withProvider : provider, std::move(definition),
                             executor, std::nullopt, maxIterations, std::move(budget), events,
                             std::move(gate), [this](const AgentToolCall& c, std::stop_token) {
                                 confirmed.push_back(c);
                                 return approve;
                             });
    }
};

std::vector<std::string> toolNamesOf(const std::vector<ToolSpec>& specs) {
    std::vector<std::string> names;
    for (const auto& s : specs)
        names.push_back(s.name);
    return names;
}

TEST(AgentToolLoop, AnswerWithoutToolsEndsTheRunWithTheSystemPromptFirst) {
    LoopFixture f;
    f.provider->answer(callsMessage({call("a", "read_channel")}), usage(10, 5));
    f.provider->answer(AgentMessage::assistant("done"), usage(20, 3));
    auto result = f.loop(testDefinition({"read_channel"})).run({AgentMessage::user("hi")});

    EXPECT_EQ(result.finalText, "done");
    EXPECT_EQ(result.iterations, 2);
    EXPECT_FALSE(result.hitIterationCap);
    EXPECT_EQ(result.usages, (std::vector{usage(10, 5), usage(20, 3)}));
    // The five messages are the system prompt, the user's text, the assistant's tool call, the
    // tool's answer and the final reply.
    ASSERT_EQ(result.transcript.size(), 5u);
    EXPECT_EQ(result.transcript[0], AgentMessage::system("You test."));
    EXPECT_EQ(result.transcript[1], AgentMessage::user("hi"));
    EXPECT_EQ(result.transcript[3],
              AgentMessage::toolResult("a", "read_channel", "ok read_channel"));
    for (const auto& request : f.provider->requests) {
        EXPECT_EQ(toolNamesOf(request.tools), std::vector<std::string>{"read_channel"});
        // The nudge belongs to a forced final answer only, and this run ends by itself before its
        // cap of 6.
        EXPECT_NE(request.messages.back().content, std::string(AgentToolLoop::finalAnswerNudge));
    }
}

TEST(AgentToolLoop, EveryCallPassesPermissionCapabilityAndConfirmationInOrder) {
    std::vector<std::string> logged;
    // The sink is global and writes to a local vector, so the previous one is put back after the
    // run, before logged goes out of scope.
    auto previous = log::setSink([&](const log::Record& r) {
        if (r.category == AgentToolLoop::logCategory)
            logged.emplace_back(r.message);
    });
    LoopFixture f;
    f.approve = false;
    // "web_search" is permitted but not granted; "fetch_url" is not permitted at all;
    // "send_message" is declined; "mystery" is unknown to the catalogue and therefore confirmed
    // first.
    auto definition = testDefinition({"web_search", "send_message", "read_channel", "mystery"});
    f.provider->answer(callsMessage({call("1", "fetch_url"), call("2", "web_search"),
                                     call("3", "send_message"), call("4", "read_channel")}));
    // The user's answer changes while the second turn is being produced. By then send_message has
    // been declined, and mystery is confirmed with the new value.
    f.provider->then([&](const ProviderRequest&) {
        f.approve = true;
        return CompletionResult{callsMessage({call("5", "mystery")}), std::nullopt};
    });
    f.provider->answer(AgentMessage::assistant("fine"));
    auto result = f.loop(definition).run({AgentMessage::user("go")});
    log::setSink(previous);

    // Offering a tool and permitting it are separate steps. web_search is held back for want of
    // its capability and mystery because the catalogue has no schema for it, yet mystery still
    // runs below once the model names it and the user agrees.
    EXPECT_EQ(toolNamesOf(f.provider->requests[0].tools),
              (std::vector<std::string>{"read_channel", "send_message"}));
    const std::vector<std::string> answers{
        "Error: tool 'fetch_url' is not permitted for this agent.",
        "Error: capability 'search.web' is not granted to agent 'Tester'.",
        "Not executed: the user declined this action.",
        "ok read_channel",
    };
    // Answers start at index 3, after the system prompt, the user's message and the assistant
    // message with the four calls. Index 7 is then the second assistant message and index 8 the
    // result of mystery.
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(result.transcript[3 + i].content, answers[i]);
    EXPECT_EQ(result.transcript[8].content, "ok mystery");
    // Of the three refusals only the missing capability is logged under the loop's category; the
    // other two show up as events and answers alone.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(
        logged[0],
        "Refused tool 'web_search': capability 'search.web' is not granted to agent 'Tester'");
    ASSERT_EQ(f.confirmed.size(), 2u);  // send_message and mystery; never the read-only tool
    EXPECT_EQ(f.confirmed[0].name, "send_message");
    ASSERT_EQ(f.executor->calls.size(), 2u);
    EXPECT_EQ(f.executor->calls[0].name, "read_channel");
    EXPECT_EQ(f.events->toolNames(), (std::vector<std::string>{"read_channel", "mystery"}));
    using R = Event::RefusalReason;
    // Refusals are recorded in the order of the calls, so the first three events belong to calls 1
    // to 3.
    const auto events = f.events->events();
    EXPECT_EQ(events[0], Event(Event::ToolRefused{"1", "fetch_url", {R::NotPermittedForAgent{}}}));
    EXPECT_EQ(events[1], Event(Event::ToolRefused{
                             "2", "web_search", {R::CapabilityNotGranted{"search.web"}}}));
    EXPECT_EQ(events[2], Event(Event::ToolRefused{"3", "send_message", {R::UserDeclined{}}}));
}

TEST(AgentToolLoop, ResultsBeginningWithErrorOrNotCountAsFailedCalls) {
    // Failure is read from the start of the text, with its case. "Nothing" also begins with the
    // letters of "Not" and still counts as a success, so those three letters alone are not enough.
    const std::vector<std::pair<std::string, bool>> cases{{"Not found", false},
                                                          {"Error: broke", false},
                                                          {"error: lower case", true},
                                                          {"Nothing", true}};
    for (const auto& [text, ok] : cases) {
        LoopFixture f;
        f.executor->respond = [&](const AgentToolCall&) { return text; };
        f.provider->answer(callsMessage({call("c", "read_channel")}));
        f.provider->answer(AgentMessage::assistant(""));
        f.loop(testDefinition({"read_channel"})).run({});
        const auto events = f.events->events();
        // One executed call gives exactly two events, its start and its end, and the verdict is
        // carried by the second.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(std::get<Event::ToolFinished>(events[1].value).ok, ok) << text;
    }
}

// With a cap of 1 the first request runs call "a" and the second is the forced one; with a cap of
// 0 the forced request is the only one.
TEST(AgentToolLoop, CapForcesOneFinalAnswerWithoutToolsAndKeepsTheNudgeOutOfTheTranscript) {
    for (int cap : {0, 1}) {
        LoopFixture f;
        auto budget = std::make_shared<AgentRunBudget>(100, 1000);
        f.provider->answer(callsMessage({call("a", "read_channel")}), usage(1, 1));
        // A fresh provider discards the queued tool call, so that with a cap of 0 the next
        // scripted answer is the forced one.
        if (cap == 0)
            f.provider = std::make_shared<ScriptedProvider>();
        // The forced answer carries a tool call beside its text, which shows that the text is kept
        // and the call is ignored.
        f.provider->answer(callsMessage({call("z", "read_channel")}, std::string("final")),
                           usage(2, 2));
        auto result =
            f.loop(testDefinition({"read_channel"}), cap, budget).run({AgentMessage::user("q")});

        EXPECT_EQ(result.finalText, "final");
        EXPECT_EQ(result.iterations, cap);
        EXPECT_TRUE(result.hitIterationCap);
        // The forced request is not charged as an iteration: two requests under a cap of 1 still
        // leave one iteration used.
        EXPECT_EQ(budget->iterationsUsed(), cap);
        ASSERT_EQ(f.provider->requests.size(), static_cast<std::size_t>(cap + 1));
        const auto& forced = f.provider->requests.back();
        EXPECT_TRUE(forced.tools.empty());
        EXPECT_EQ(forced.messages.back(),
                  AgentMessage::system(std::string(AgentToolLoop::finalAnswerNudge)));
        EXPECT_EQ(result.transcript.back().content, "final");
        for (const auto& m : result.transcript)
            EXPECT_NE(m.content, std::string(AgentToolLoop::finalAnswerNudge));
        EXPECT_EQ(f.executor->calls.size(),
                  static_cast<std::size_t>(cap));  // the forced answer's call never runs
    }
}

TEST(AgentToolLoop, BudgetRefusalForcesTheAnswerAndReportsTheCap) {
    LoopFixture f;
    auto budget = std::make_shared<AgentRunBudget>(1, 100);
    // Uses up the only iteration before the run starts, so the loop's first reservation is refused
    // and it goes straight to the forced answer.
    budget->reserveIteration();
    // The message has no content at all, and finalText turns that into an empty string.
    f.provider->answer(
        AgentMessage{AgentRole::assistant, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    auto result = f.loop(testDefinition({}), 6, budget).run({});
    EXPECT_EQ(f.provider->requests.size(), 1u);
    // The count reports the loop's cap, not the turns made: the provider was called once.
    EXPECT_EQ(result.iterations, 6);
    EXPECT_TRUE(result.hitIterationCap);
    EXPECT_EQ(result.finalText, "");
    EXPECT_EQ(budget->stopReason(), "iteration budget (1) reached");
}

TEST(AgentToolLoop, ACallIdentifierRunsOnceWithinAMessageAndAcrossTurns) {
    LoopFixture f;
    // The two calls share an id but differ in their arguments. The first one wins, so the executor
    // sees "{}" and the call with the limit of 3 is dropped from the message.
    f.provider->answer(
        callsMessage({call("dup", "read_channel"), call("dup", "read_channel", R"({"limit":3})")}));
    f.provider->answer(callsMessage({call("dup", "read_channel")}));
    f.provider->answer(AgentMessage::assistant("done"));
    auto result = f.loop(testDefinition({"read_channel"})).run({});

    ASSERT_EQ(f.executor->calls.size(), 1u);
    EXPECT_EQ(f.executor->calls[0].arguments, "{}");
    EXPECT_EQ(result.transcript[1].toolCalls->size(),
              1u);  // the transcript pairs each call with one answer
    // A repeat in a later turn is treated differently from one within a message: the call stays in
    // the transcript and gets this answer, so no call is left without its result.
    EXPECT_EQ(result.transcript[4].content, "Not executed: this tool call was already handled.");
}

// An id the parser made up when the server sent none (name + "_" + index) comes again in every
// turn; such a call is a new one and runs, under an id of its own that its answer refers to.
TEST(AgentToolLoop, AMadeUpCallIdentifierRepeatedInALaterTurnRunsUnderItsOwnId) {
    LoopFixture f;
    auto synthesized = [](std::string arguments) {
        auto c = call("read_channel_0", "read_channel", std::move(arguments));
        // This flag is what separates a made-up id from one sent by the server; without it the
        // second turn would be answered as already handled, as in the test above.
        c.idSynthesized = true;
        return c;
    };
    f.provider->answer(callsMessage({synthesized("{}"), synthesized(R"({"limit":3})")}));
    f.provider->answer(callsMessage({synthesized(R"({"limit":5})")}));
    f.provider->answer(AgentMessage::assistant("done"));
    auto result = f.loop(testDefinition({"read_channel"})).run({});

    ASSERT_EQ(f.executor->calls.size(), 2u);
    EXPECT_EQ(f.executor->calls[0].arguments, "{}");
    EXPECT_EQ(f.executor->calls[1].arguments, R"({"limit":5})");
    EXPECT_EQ(result.transcript[1].toolCalls->size(), 1u) << "a repeat within a message is dropped";
    // System prompt, first call, its result, renamed call, its result and the final answer.
    ASSERT_EQ(result.transcript.size(), 6u);
    ASSERT_TRUE(result.transcript[3].toolCalls);
    // The new id itself is not fixed. What matters is that it differs from the old one and that
    // the tool's answer carries the same one.
    const auto renamed = result.transcript[3].toolCalls->at(0).id;
    EXPECT_NE(renamed, "read_channel_0");
    EXPECT_EQ(result.transcript[4],
              AgentMessage::toolResult(renamed, "read_channel", "ok read_channel"));
    EXPECT_EQ(result.finalText, "done");
}

// Adds events to a counter owned by the caller, so that they are summed with other kinds of
// effects. The counter must outlive the sink.
struct CountingSink final : AgentActivitySink {
    explicit CountingSink(int& count) : count(count) {}
    void emit(const AgentActivityEvent&) override { ++count; }
    int& count;
};

TEST(AgentToolLoop, TheGateIsTestedAtEverySuspensionAndNothingHappensAfterItCloses) {
    // Closes the gate after the n-th evaluation, for every n, and checks that the run ends with
    // the cancellation failure and that no provider call, confirmation, execution or event
    // happens once the gate is closed.
    int evaluationsOfAFullRun = 0;
    // There is no upper bound in the header: the loop ends at the first n that is large enough for
    // a whole run to pass without the gate closing.
    for (int n = 0;; ++n) {
        LoopFixture f;
        int evaluations = 0;
        int effects = 0;
        std::optional<int> effectsAtClose;
        AgentExecutionValidityGate gate([&] {
            // The gate lets n evaluations pass and fails from the next one on. With n = 0 the
            // first evaluation fails; with n = 3 the fourth does. The counter only grows, so a
            // closed gate stays closed.
            if (++evaluations > n) {
                // Only the first refusal takes the snapshot. Taking it again at a later evaluation
                // would hide effects that happened in between.
                if (!effectsAtClose)
                    effectsAtClose = effects;
                return false;
            }
            return true;
        });
        f.provider->onCall = [&] { ++effects; };
        f.provider->answer(callsMessage({call("a", "send_message", R"({"to":"x","body":"y"})"),
                                         call("b", "read_channel")}),
                           usage(1, 1));
        f.provider->answer(AgentMessage::assistant("done"), usage(1, 1));
        f.executor->respond = [&](const AgentToolCall&) {
            ++effects;
            return std::string("sent");
        };
        auto counting = std::make_shared<CountingSink>(effects);
        // Built directly and not through the fixture, because events and confirmations have to
        // raise the same counter as provider calls and executions.
        AgentToolLoop loop(f.provider, testDefinition({"send_message", "read_channel"}), f.executor,
                           std::nullopt, 6, std::make_shared<AgentRunBudget>(10, 100), counting,
                           gate, [&](const AgentToolCall&, std::stop_token) {
                               ++effects;
                               return true;
                           });
        try {
            loop.run({});
            evaluationsOfAFullRun = evaluations;
            break;
        } catch (const CancelledError&) {
            // A cancellation without a snapshot would have come from somewhere other than the
            // gate, since the run is given no stop token.
            ASSERT_TRUE(effectsAtClose);
            EXPECT_EQ(effects, *effectsAtClose) << "after closing at evaluation " << n + 1;
        }
        // Ends the test if the run keeps being cancelled however many evaluations are let through.
        ASSERT_LT(n, 500);
    }
    // Guards the test itself: with only a few evaluations in a full run, the loop above would
    // prove little.
    EXPECT_GT(evaluationsOfAFullRun, 20);
}

TEST(AgentToolLoop, CancellationWhileAToolRunsDropsItsResult) {
    LoopFixture f;
    std::stop_source stop;
    // The stop is requested while the tool is at work, and the tool still returns normally. The
    // loop therefore has to check again after the call, before it reports the result.
    f.executor->respond = [&](const AgentToolCall&) {
        stop.request_stop();
        return std::string("late");
    };
    f.provider->answer(callsMessage({call("a", "read_channel")}));
    auto loop = f.loop(testDefinition({"read_channel"}));
    EXPECT_THROW(loop.run({}, stop.get_token()), CancelledError);
    for (const auto& e : f.events->events())
        EXPECT_FALSE(std::holds_alternative<Event::ToolFinished>(e.value));
}

TEST(AgentToolLoop, AForcedAnswerFailureIsPassedOnOnlyWhileTheRunIsWanted) {
    for (bool wanted : {true, false}) {
        LoopFixture f;
        bool valid = true;
        f.provider->then([&](const ProviderRequest&) -> CompletionResult {
            // The gate closes within the same call that throws, so the loop has to look at it
            // again when it handles the failure. An unwanted run then ends as cancelled and the
            // provider's error is not passed on.
            valid = wanted;
            throw std::runtime_error("vendor down");
        });
        // A cap of 0 makes the very first request the forced answer.
        auto loop = f.loop(testDefinition({}), 0, nullptr,
                           AgentExecutionValidityGate([&] { return valid; }));
        if (wanted)
            EXPECT_THROW(loop.run({}), std::runtime_error);
        else
            EXPECT_THROW(loop.run({}), CancelledError);
    }
}

// ---- streamed turns -----------------------------------------------------------------------

struct StreamFixture : LoopFixture {
    ManualClock clock;
    std::shared_ptr<ScriptedStreamingProvider> streaming =
        std::make_shared<ScriptedStreamingProvider>();

    AgentToolLoop streamingLoop(
        AgentExecutionValidityGate gate = AgentExecutionValidityGate::alwaysValid()) {
        // The streaming provider takes the place of the fixture's plain one, which these loops do
        // not use.
        auto l = loop(testDefinition({"read_channel"}), 6, nullptr, std::move(gate), streaming);
        // Set before the run, so that the interval between text events is measured by the manual
        // clock and not by real time.
        l.setClock(clock);
        return l;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : events->events())
            if (auto* t = std::get_if<Event::Text>(&e.value))
                out.push_back(t->text);
        return out;
    }
    // Advances the clock to each item's time (in milliseconds) before it is read.
    std::function<void(std::size_t)> at(std::vector<int> millis) {
        // The times are offsets from the moment at() is called, and the list is copied because the
        // function outlives the call. It needs one entry per item, as the index is not checked.
        return [this, millis, start = clock.monotonicNow()](std::size_t i) {
            clock.advanceTo(start + std::chrono::milliseconds(millis[i]));
        };
    }
};

TEST(AgentToolLoopStreaming, TextIsCoalescedToOneEventPerIntervalByTheInjectedClock) {
    StreamFixture f;
    // "a" is delivered at once, "b" at 10 ms comes too soon and is held, and "c" at 60 ms is due
    // and takes "b" along. Of the two usage items the later one replaces the earlier, so they are
    // not added up.
    f.streaming->stream({{OutputText{"a"}, OutputText{"b"}, OutputText{"c"},
                          OutputUsage{usage(1, 1)}, OutputUsage{usage(5, 5)}, OutputDone{}},
                         f.at({0, 10, 60, 60, 60, 60}),
                         nullptr});
    auto result = f.streamingLoop().run({});
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(result.finalText, "abc");
    EXPECT_EQ(result.usages, std::vector{usage(5, 5)});

    StreamFixture pending;
    // "b" is held at 10 ms and no further text follows it, yet it must still reach the sink before
    // the run ends.
    pending.streaming->stream({{OutputText{"a"}, OutputText{"b"}, OutputText{""}, OutputDone{}},
                               pending.at({0, 10, 70, 80}),
                               nullptr});
    pending.streamingLoop().run({});
    EXPECT_EQ(pending.texts(),
              (std::vector<std::string>{"a", "b"}));  // an empty piece is never delivered
}

TEST(AgentToolLoopStreaming, ToolCallsWithoutTextAndEmptyStreams) {
    StreamFixture f;
    // The same call is completed twice in one stream and must run only once.
    f.streaming->stream({{OutputToolCallStarted{"t", "read_channel"},
                          OutputToolCallCompleted{call("t", "read_channel")},
                          OutputToolCallCompleted{call("t", "read_channel")}, OutputDone{}},
                         nullptr,
                         nullptr});
    // A stream that ends with neither text nor a call is no answer, so the loop asks again with a
    // plain completion, which the next line scripts.
    f.streaming->stream({{OutputUsage{usage(3, 3)}, OutputDone{}}, nullptr, nullptr});
    f.streaming->answer(AgentMessage::assistant("plain"), usage(7, 7));
    auto result = f.streamingLoop().run({});
    EXPECT_EQ(f.executor->calls.size(), 1u);
    // A turn of calls alone has no content, as distinct from an empty string.
    EXPECT_FALSE(result.transcript[1].content);
    EXPECT_EQ(result.finalText, "plain");
    EXPECT_EQ(result.usages, std::vector{usage(7, 7)});  // the empty stream's usage is dropped
    EXPECT_TRUE(f.texts().empty());
}

TEST(AgentToolLoopStreaming, AFailingStreamDeliversPendingTextOnlyWhileWanted) {
    for (bool wanted : {true, false}) {
        StreamFixture f;
        bool valid = true;
        // "c" arrives 10 ms after "b" and is still pending when the stream throws. A wanted run
        // delivers it before passing the error on.
        f.streaming->stream({{OutputText{"a"}, OutputText{"b"}, OutputText{"c"}},
                             f.at({0, 60, 70}),
                             std::make_exception_ptr(std::runtime_error("stream broke"))});
        auto loop = f.streamingLoop(AgentExecutionValidityGate([&] { return valid; }));
        if (wanted) {
            EXPECT_THROW(loop.run({}), std::runtime_error);
            EXPECT_EQ(f.texts(), (std::vector<std::string>{"a", "b", "c"}));
        } else {
            // The gate closes with the failure: no further event.
            auto failing = std::make_shared<ScriptedStreamingProvider>();
            failing->stream({{OutputText{"a"}, OutputText{"b"}, OutputText{"c"}},
                             [&, advance = f.at({0, 60, 70})](std::size_t i) {
                                 advance(i);
                                 // Closes the gate as the third item is about to be read. "a" and
                                 // "b" have gone out by then, and "c" must not follow them.
                                 if (i == 2)
                                     valid = false;
                             },
                             nullptr});
            // Has to come before streamingLoop(), which picks up the fixture's provider when it is
            // called.
            f.streaming = failing;
            EXPECT_THROW(f.streamingLoop(AgentExecutionValidityGate([&] { return valid; })).run({}),
                         CancelledError);
            EXPECT_EQ(f.texts(), (std::vector<std::string>{"a", "b"}));
        }
    }
}

TEST(AgentToolLoopStreaming, WithoutASinkTheTurnIsAPlainCompletion) {
    auto streaming = std::make_shared<ScriptedStreamingProvider>();
    streaming->answer(AgentMessage::assistant("plain"));
    // The second null pointer is the event sink. With nobody to receive pieces of text, the loop
    // uses the plain call even though the provider can stream.
    AgentToolLoop loop(streaming, testDefinition({}), std::make_shared<RecordingExecutor>(),
                       std::nullopt, 6, nullptr, nullptr, AgentExecutionValidityGate::alwaysValid(),
                       nullptr);
    EXPECT_EQ(loop.run({}).finalText, "plain");
    EXPECT_FALSE(streaming->requests[0].streamed);
}

}  // namespace
}  // namespace velnor
