/*
 * Drives FallbackAgentProvider over scripted in-memory rungs and checks which rung answers, which
 * escalations are reported and which error reaches the caller. A test fills rungs with chunks,
 * items, a result or an exception, passes them in order to Chain, and calls the provider through
 * its reply, completion or streaming entry point. Chain records the provider's escalation
 * callbacks, so the reported path can be compared as well as the output. Rungs are shared by
 * pointer and stay mutable, which lets a test rescript them between calls on the same provider.
 */
#include "core/services/providers/fallback_agent_provider.h"

#include <gtest/gtest.h>

#include "core/foundation/error.h"
#include "core/services/providers/common/fallback_error.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "tests/core/services/providers/stream_test_support.h"

namespace velnor {
namespace {

// Stands where a bearer credential was cut out of error text: "Bearer sk-secret rejected" becomes
// this marker plus " rejected". The guillemets are spelled as UTF-8 bytes, so the expected value
// does not depend on the source file's encoding.
const std::string kRedacted =
    "\xC2\xAB"
    "redacted"
    "\xC2\xBB";

// A rung that emits scripted chunks, then fails with `error` when set.
struct ScriptedRung : AgentReplyProviding {
    std::vector<std::string> chunks;
    // Null means success. A rung with both chunks and an error fails after output has been sent.
    std::exception_ptr error;
    std::optional<AgentReplyUsage> usage;
    // Shared by the reply, completion and stream methods of a rung, so zero proves that none of
    // them was reached.
    int calls = 0;

    void produceReply(const std::string&, const std::vector<AgentTurn>&, const TextEmit& emit,
                      std::stop_token) override {
        ++calls;
        for (const auto& c : chunks)
            emit(c);
        // The guard is required: rethrowing a null exception_ptr is undefined behaviour.
        if (error)
            std::rethrow_exception(error);
    }
    std::optional<AgentReplyUsage> reportedUsage() override { return usage; }
};

// Adds the two completion interfaces to a reply rung. A plain ScriptedRung lacks them, which is
// how the tests model a provider that can only reply.
struct CompletingRung : ScriptedRung, AgentCompleting, AgentStreamingCompleting {
    // Must be set before completion() is called without an error, because completion()
    // dereferences it unchecked.
    std::optional<CompletionResult> result;
    Items items;
    CompletionResult completion(const std::vector<AgentMessage>&, const std::vector<ToolSpec>&,
                                const KimiAgentConfig&, std::stop_token) override {
        ++calls;
        if (error)
            std::rethrow_exception(error);
        return *result;
    }
    void produceCompletionStream(const std::vector<AgentMessage>&, const std::vector<ToolSpec>&,
                                 const KimiAgentConfig&, const StreamEmit& emit,
                                 std::stop_token) override {
        ++calls;
        // Items go out before the error is looked at, so a failure before the first item needs an
        // empty list.
        for (const auto& i : items)
            emit(i);
        if (error)
            std::rethrow_exception(error);
    }
};

// The defaulted equality lets a test compare a whole list of escalations at once.
struct Escalation {
    std::string from, to, reason;
    bool operator==(const Escalation&) const = default;
};

struct Chain {
    // Declared before the provider so that it is built first and destroyed last; the provider's
    // callback writes into it.
    std::vector<Escalation> escalations;
    FallbackAgentProvider provider;
    // The callback captures `this`, so a Chain has to stay where it was built: a copied or moved
    // one would still report into the old object.
    explicit Chain(std::vector<FallbackAgentProvider::Rung> rungs)
        : provider(std::move(rungs),
                   [this](const std::string& f, const std::string& t, const std::string& r) {
                       escalations.push_back({f, t, r});
                   }) {}
};

// Turns the outcome of a call into a string, with a fixed text for "did not throw", so one
// EXPECT_EQ covers both a missing and a wrong error.
template <typename F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

// With no rungs the list of names is empty, hence "()", and a fixed phrase replaces the last
// error. The three entry points agree on this text.
TEST(FallbackAgentProvider, EmptyChain) {
    Chain chain({});
    EXPECT_EQ(errorOf([&] { chain.provider.generateReply("s", {}); }),
              "every provider failed (). Last error: no rung produced a result");
    EXPECT_EQ(errorOf([&] { chain.provider.completion({}, {}, {}, {}); }),
              "every provider failed (). Last error: no rung produced a result");
    EXPECT_EQ(errorOf([&] {
                  chain.provider.produceCompletionStream({}, {}, {}, [](StreamOutput) {}, {});
              }),
              "every provider failed (). Last error: no rung produced a result");
}

// Rung A sends only whitespace and ends normally, which counts as no content, so B is tried. B
// then fails as the last rung.
TEST(FallbackAgentProvider, ReplyEscalatesAndExhausts) {
    auto a = std::make_shared<ScriptedRung>();
    a->chunks = {" ", "\n"};
    auto b = std::make_shared<ScriptedRung>();
    b->error = std::make_exception_ptr(KimiServiceError::http(401, "Bearer sk-secret rejected"));
    Chain chain({{"A", a}, {"B", b}});
    std::string received;
    auto error = errorOf(
        [&] { chain.provider.produceReply("s", {}, [&](std::string c) { received += c; }, {}); });
    EXPECT_EQ(received, " \n");  // blank chunks already reached the caller
    // Running out of rungs is reported as an escalation too, with a placeholder as its target. The
    // credential is removed from this reason as well as from the final error.
    EXPECT_EQ(chain.escalations,
              (std::vector<Escalation>{
                  {"A", "B", "stream closed without content"},
                  {"B", "<chain exhausted>", "Kimi API error 401: " + kRedacted + " rejected"}}));
    EXPECT_EQ(error, "every provider failed (A \xE2\x86\x92 B). Last error: Kimi API error 401: " +
                         kRedacted + " rejected");

    // The same provider is used again with B now succeeding. A's blank chunks are still kept, so
    // the joined reply is " " + "\n" + "answer".
    b->error = nullptr;
    b->chunks = {"answer"};
    chain.escalations.clear();
    EXPECT_EQ(chain.provider.generateReply("s", {}), " \nanswer");
}

// Once "partial" has gone out, trying B would append a second answer to the first. A's error
// therefore surfaces as it is, without the "every provider failed" wrapping.
TEST(FallbackAgentProvider, FailureAfterOutputPassesThrough) {
    auto a = std::make_shared<ScriptedRung>();
    a->chunks = {"partial"};
    a->error = std::make_exception_ptr(KimiServiceError::decode("cut"));
    auto b = std::make_shared<ScriptedRung>();
    Chain chain({{"A", a}, {"B", b}});
    EXPECT_EQ(errorOf([&] { chain.provider.generateReply("s", {}); }), "Kimi decode error: cut");
    EXPECT_EQ(b->calls, 0);
    EXPECT_TRUE(chain.escalations.empty());
}

// A cancelled call must not be answered by the next rung, even though B has a result and chunks
// ready.
TEST(FallbackAgentProvider, CancellationEndsTheChain) {
    auto a = std::make_shared<CompletingRung>();
    a->error = std::make_exception_ptr(CancelledError());
    auto b = std::make_shared<CompletingRung>();
    b->result = CompletionResult{AgentMessage::assistant("paid answer"), std::nullopt};
    b->chunks = {"paid answer"};
    Chain chain({{"A", a}, {"B", b}});
    EXPECT_THROW(chain.provider.completion({}, {}, {}, {}), CancelledError);
    EXPECT_THROW(chain.provider.generateReply("s", {}), CancelledError);
    EXPECT_THROW(chain.provider.produceCompletionStream({}, {}, {}, [](StreamOutput) {}, {}),
                 CancelledError);

    // An empty answer would normally escalate to B. With a stop already requested, the provider
    // throws CancelledError instead.
    a->error = nullptr;
    a->result = CompletionResult{AgentMessage::assistant(""), std::nullopt};
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(chain.provider.completion({}, {}, {}, stopped.get_token()), CancelledError);
    EXPECT_EQ(b->calls, 0);
    EXPECT_TRUE(chain.escalations.empty());
}

// The reply-only rung is passed over, the two-space answer is rejected, and the third rung wins
// with a tool call and no text.
TEST(FallbackAgentProvider, CompletionSkipsIncapableRungsAndRejectsEmptyAnswers) {
    auto replyOnly = std::make_shared<ScriptedRung>();
    auto empty = std::make_shared<CompletingRung>();
    empty->result = CompletionResult{AgentMessage::assistant("  "), std::nullopt};
    auto tools = std::make_shared<CompletingRung>();
    // Null content is acceptable here because the message carries a tool call.
    AgentMessage call{AgentRole::assistant, std::nullopt,
                      std::vector<AgentToolCall>{{"c", "t", "{}"}}, std::nullopt, std::nullopt};
    tools->result = CompletionResult{call, ChatUsage{1, 2, 3, std::nullopt, std::nullopt}};
    Chain chain({{"reply-only", replyOnly}, {"empty", empty}, {"tools", tools}});
    EXPECT_EQ(chain.provider.completion({}, {}, {}, {}).first, call);
    // One entry, not two: skipping a rung that cannot complete is not reported as an escalation.
    EXPECT_EQ(chain.escalations,
              (std::vector<Escalation>{
                  {"empty", "tools", "empty completion: no content and no tool calls"}}));
    // The finish reason "length" turns the plain "empty completion" wording into one that names
    // the exhausted budget.
    EXPECT_EQ(
        FallbackAgentProvider::rejectionReason(AgentMessage::assistant(""), std::string("length")),
        "truncated: budget exhausted before any content or tool call (finish_reason=length)");
}

// A fails before sending an item, so B can take over without the caller seeing a mixed stream.
TEST(FallbackAgentProvider, StreamedCompletionEscalatesOnlyBeforeItsFirstItem) {
    auto a = std::make_shared<CompletingRung>();
    a->error = std::make_exception_ptr(KimiServiceError::http(503, "down"));
    auto b = std::make_shared<CompletingRung>();
    b->items = {text("hi"), done()};
    Chain chain({{"A", a}, {"B", b}});
    Items items;
    chain.provider.produceCompletionStream({}, {}, {}, [&](StreamOutput i) { items.push_back(i); },
                                           {});
    EXPECT_EQ(items, (Items{text("hi"), done()}));
    EXPECT_EQ(chain.escalations, (std::vector<Escalation>{{"A", "B", "Kimi API error 503: down"}}));

    // Now both rungs fail before their first item. Unlike a reply, a streamed completion hands on
    // the last error without listing the chain.
    b->error = std::make_exception_ptr(KimiServiceError::http(500, "last"));
    b->items = {};
    EXPECT_EQ(errorOf([&] {
                  chain.provider.produceCompletionStream({}, {}, {}, [](StreamOutput) {}, {});
              }),
              "Kimi API error 500: last");  // the last rung's own error, unwrapped
}

// A reports no usage, so B's is returned. No reply has to be produced first.
TEST(FallbackAgentProvider, UsageOfTheFirstRungThatHasOne) {
    auto a = std::make_shared<ScriptedRung>();
    auto b = std::make_shared<ScriptedRung>();
    b->usage = AgentReplyUsage{4, 5};
    Chain chain({{"A", a}, {"B", b}});
    EXPECT_EQ(chain.provider.reportedUsage(), (AgentReplyUsage{4, 5}));
}

}  // namespace
}  // namespace velnor
