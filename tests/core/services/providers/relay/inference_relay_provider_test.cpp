/*
 * Drives the relay provider against scripted replies and checks what it sends, what it delivers
 * and how it fails. A stream call reads the access token, sends the conversation, waits and
 * repeats after retryable statuses, then passes decoded items to the callback. Relay keeps the
 * server, the sleeper and the tokens within reach, so requests, waits and token reads can be
 * counted afterwards. The threaded tests use a manual clock instead, so a retry wait lasts until
 * the test moves time or stops the worker.
 */
#include "core/services/providers/relay/inference_relay_provider.h"

#include <gtest/gtest.h>

#include "core/services/providers/kimi/kimi_service_error.h"
#include "tests/core/services/providers/provider_fakes.h"
#include "tests/core/services/providers/stream_test_support.h"
#include "tests/support/fake_access_tokens.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing::json;
using testing::RecordingSleeper;
using testing::ScriptedReply;
using testing::ScriptedServer;
using testing::sse;

const TenantID<WorkspaceScope> kWorkspace{
    Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")};

// The declaration order matters: the provider is built from server, tokens and sleeper, so these
// must be initialised first, and being declared earlier they also outlive it.
struct Relay {
    ScriptedServer server;
    RecordingSleeper sleeper;
    std::shared_ptr<testing::FakeTokens> tokens = [] {
        auto fake = std::make_shared<testing::FakeTokens>();
        fake->current = "\u00A0 tok\u3000\r\n";  // trimmed as Unicode white space
        return fake;
    }();
    InferenceRelayProvider provider;

    explicit Relay(std::vector<ScriptedReply> replies)
        : server(std::move(replies)),
          provider(InferenceRelayConfig{"https://relay.example/v1/", kWorkspace, tokens},
                   server.streamTransport(), sleeper) {}

    // Runs one stream with a single user message and returns the items delivered before the end,
    // together with the service error if one came. Other exception types pass through, and the
    // collected items are then lost to the caller.
    std::pair<Items, std::optional<KimiServiceError>> stream() {
        Items items;
        try {
            provider.produceCompletionStream({AgentMessage::user("hi")}, {}, KimiAgentConfig{},
                                             [&](StreamOutput i) { items.push_back(i); }, {});
        } catch (const KimiServiceError& e) {
            return {items, e};
        }
        return {items, std::nullopt};
    }
};

const std::vector<std::string> kGood{
    R"(data: {"type":"text","text":"Hi"})",
    "",
    R"(data: {"type":"usage","usage":{"promptTokens":120,"completionTokens":30}})",
    "",
    R"(data: {"type":"done"})",
    ""};

TEST(InferenceRelayProvider, RequestShape) {
    Relay relay({sse(kGood)});
    // The assistant message has no content and carries a last field that the relay must not
    // receive: content goes out as an empty string, and the text "dropped" appears nowhere in the
    // body.
    AgentMessage assistant{AgentRole::assistant, std::nullopt,
                           std::vector<AgentToolCall>{{"c", "t", "{}"}}, std::nullopt,
                           std::string("dropped")};
    relay.provider.produceCompletionStream({AgentMessage::system("s"), assistant},
                                           {{"t", "d", "{}"}}, KimiAgentConfig{},
                                           [](StreamOutput) {}, {});
    auto request = relay.server.requests().at(0);
    EXPECT_EQ(request.url, "https://relay.example/v1/inference/stream");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    // The workspace literal is written in capitals; the header and the body both carry it in lower
    // case.
    EXPECT_EQ(request.header("X-Velnor-Workspace-ID"), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(request.header("Accept"), "text/event-stream");
    // Both sides are parsed, so key order and spacing do not count. The tool call keeps its
    // arguments as a JSON string, while the parameters text of the tool is sent as an object.
    EXPECT_EQ(nlohmann::json::parse(request.body), nlohmann::json::parse(R"({
        "workspaceId":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","reasoningEffort":"low",
        "messages":[{"role":"system","content":"s"},
                    {"role":"assistant","content":"","tool_calls":[{"id":"c","type":"function","function":{"name":"t","arguments":"{}"}}]}],
        "tools":[{"type":"function","function":{"name":"t","description":"d","parameters":{}}}]})"));
}

TEST(InferenceRelayProvider, NoSessionFailsBeforeAnyRequest) {
    const auto noSession = KimiServiceError::http(
        401, "no signed-in session; the relay requires the user's own access token");
    {
        // A token that is blank after trimming counts as no session. A good reply is scripted so
        // that a request sent by mistake would succeed and show up in both checks.
        Relay blank({sse(kGood)});
        blank.tokens->current = " \u3000\n";
        EXPECT_EQ(blank.stream().second, noSession);
        EXPECT_TRUE(blank.server.requests().empty());
    }
    {
        // A failing token source gives the same 401 as a blank token, not an error of its own.
        Relay signedOut({sse(kGood)});
        signedOut.tokens->failCurrent = true;
        EXPECT_EQ(signedOut.stream().second, noSession);
        EXPECT_TRUE(signedOut.server.requests().empty());
    }
    {
        // Relay supplies a token source, so the provider is built by hand here to pass a null one.
        testing::ScriptedServer server({sse(kGood)});
        RecordingSleeper sleeper;
        InferenceRelayProvider provider(
            InferenceRelayConfig{"https://relay.example", kWorkspace, nullptr},
            server.streamTransport(), sleeper);
        try {
            provider.produceCompletionStream({}, {}, {}, [](StreamOutput) {}, {});
            // Reached when nothing was thrown; without it the comparison in the catch block would
            // simply be skipped.
            ADD_FAILURE() << "a relay without a token provider sent";
        } catch (const KimiServiceError& e) {
            EXPECT_EQ(e, noSession);
        }
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(InferenceRelayProvider, RetriesWithinTheWaitBudget) {
    // waits lists the expected sleeps in order, requests counts the first try as well as the
    // repeats, and failure is the final status, or empty when the stream succeeds.
    struct Case {
        const char* name;
        std::vector<ScriptedReply> replies;
        std::vector<std::chrono::milliseconds> waits;
        std::size_t requests;
        std::optional<int> failure;
    };
    // The waits of one call must fit in 120 s. After 100 s a further 30 s would make 130 s, so the
    // second 429 is reported without sleeping, while a further 20 s makes exactly 120 s and is
    // still taken. A first hint of 150 s fails at once. With no hint the waits are 2 s and then 4
    // s, and the third failure ends the call.
    const Case cases[] = {
        {"retry-after", {json(429, "", {{"Retry-After", "1.5"}}), sse(kGood)}, {1500ms}, 2, {}},
        {"body hint",
         {json(503, R"({"error":{"retryAfterSeconds":3}})"), sse(kGood)},
         {3000ms},
         2,
         {}},
        {"backoff then give up", {json(500, "down")}, {2000ms, 4000ms}, 3, 500},
        {"budget",
         {json(429, "", {{"Retry-After", "100"}}), json(429, "", {{"Retry-After", "30"}})},
         {100000ms},
         2,
         429},
        {"wait beyond budget", {json(429, "", {{"Retry-After", "150"}})}, {}, 1, 429},
        // Waits that add up to exactly the request time-out are still within it.
        {"budget filled exactly",
         {json(429, "", {{"Retry-After", "100"}}), json(429, "", {{"Retry-After", "20"}}),
          sse(kGood)},
         {100000ms, 20000ms},
         3,
         {}},
        {"bad header uses body then backoff",
         {json(503, "{}", {{"Retry-After", "-1"}}), sse(kGood)},
         {2000ms},
         2,
         {}},
        // The token is neither refreshed nor the request repeated after a refusal.
        {"401 at once", {json(401, "expired"), sse(kGood)}, {}, 1, 401},
        {"403 at once", {json(403, "forbidden"), sse(kGood)}, {}, 1, 403},
    };
    for (const auto& c : cases) {
        Relay relay(c.replies);
        auto [items, error] = relay.stream();
        EXPECT_EQ(relay.sleeper.waits(), c.waits) << c.name;
        EXPECT_EQ(relay.server.requests().size(), c.requests) << c.name;
        // One token read per stream, even where three requests go out: the repeats reuse the first
        // value.
        EXPECT_EQ(relay.tokens->currentCalls, 1) << c.name;
        EXPECT_EQ(relay.tokens->refreshCalls, 0) << c.name;
        EXPECT_EQ(error ? std::optional(error->status()) : std::nullopt, c.failure) << c.name;
    }
    // The body of a refusal goes into the error unchanged.
    Relay refused({json(401, R"({"error":"expired"})"), sse(kGood)});
    EXPECT_EQ(refused.stream().second, KimiServiceError::http(401, R"({"error":"expired"})"));
}

TEST(InferenceRelayProvider, StreamEndings) {
    {
        // A stream that just stops is a decode error even though its text was already delivered;
        // success needs a terminal event.
        Relay relay({sse({R"(data: {"type":"text","text":"Hi"})", ""})});
        auto [items, error] = relay.stream();
        EXPECT_EQ(items, Items{text("Hi")});
        EXPECT_EQ(error,
                  KimiServiceError::decode("inference relay stream ended before a terminal event"));
    }
    {
        // The error arrives inside a reply with status 200, so the thrown error carries 200, and
        // its text is the code of the event followed by the message.
        Relay relay(
            {sse({R"(data: {"type":"text","text":"Hi"})", "",
                  R"(data: {"type":"error","code":"upstream_timeout","message":"model timed out"})",
                  "", R"(data: {"type":"text","text":"never"})", ""})});
        auto [items, error] = relay.stream();
        EXPECT_EQ(items, Items{text("Hi")});
        EXPECT_EQ(error, KimiServiceError::http(200, "upstream_timeout: model timed out"));
    }
    {
        // What the chunk of the error event holds after it is still delivered; nothing later.
        testing::ScriptedReply reply;
        // Three events share the first chunk and the last event stands alone, so this fixes that
        // the failure ends reading between chunks and not between items. With no code in the
        // event, the word "error" takes its place.
        reply.chunks = {
            "data: {\"type\":\"text\",\"text\":\"Hi\"}\n\n"
            "data: {\"type\":\"error\",\"message\":\"boom\"}\n\n"
            "data: {\"type\":\"text\",\"text\":\" there\"}\n\n",
            "data: {\"type\":\"text\",\"text\":\"never\"}\n\n"};
        Relay relay({reply});
        auto [items, error] = relay.stream();
        EXPECT_EQ(items, (Items{text("Hi"), text(" there")}));
        EXPECT_EQ(error, KimiServiceError::http(200, "error: boom"));
    }
    {
        auto cut = sse({R"(data: {"type":"text","text":"Hi"})", ""});
        // The reply breaks off after its chunks. The provider is called directly below because
        // stream() would lose the items to any exception that is not a KimiServiceError.
        cut.cutAfterChunks = true;
        Relay relay({cut});
        Items items;
        EXPECT_THROW(relay.provider.produceCompletionStream(
                         {}, {}, {}, [&](StreamOutput i) { items.push_back(i); }, {}),
                     std::runtime_error);
        EXPECT_EQ(items, Items{text("Hi")});
    }
}

TEST(InferenceRelayProvider, CompletionListsEachToolCallOnce) {
    // Both events carry the id c1, so they are one call, not two. Its arguments come as an object
    // and end up as compact JSON text.
    const std::string call =
        R"(data: {"type":"tool_call","id":"c1","name":"send_email","arguments":{"to":"a"}})";
    Relay relay({sse({call, "", call, "", R"(data: {"type":"done"})", ""})});
    auto [message, usage] = relay.provider.completion({AgentMessage::user("x")}, {}, {}, {});
    // No text arrived, so content is absent and not an empty string.
    EXPECT_EQ(message.content, std::nullopt);
    EXPECT_EQ(message.toolCalls,
              (std::vector<AgentToolCall>{{"c1", "send_email", R"({"to":"a"})"}}));
}

TEST(InferenceRelayProvider, ReplyAndUsagePerStream) {
    Relay relay(
        {sse(kGood), sse({R"(data: {"type":"text","text":"Again"})", "", "data: [DONE]", ""})});
    // The history roles are not taken at their word: "Assistant" with a capital and "system" both
    // go out as user messages. The first argument becomes the system message even when it is
    // empty.
    EXPECT_EQ(relay.provider.generateReply("", {{"Assistant", "x"}, {"system", "y"}}), "Hi");
    EXPECT_EQ(relay.provider.reportedUsage(), (AgentReplyUsage{120, 30}));
    auto messages = nlohmann::json::parse(relay.server.requests().at(0).body)["messages"];
    EXPECT_EQ(messages, nlohmann::json::parse(
                            R"([{"role":"system","content":""},{"role":"user","content":"x"},
                                                  {"role":"user","content":"y"}])"));
    // Without tools the key is left out, not sent as an empty list.
    EXPECT_FALSE(nlohmann::json::parse(relay.server.requests().at(0).body).contains("tools"));
    EXPECT_EQ(relay.provider.generateReply("", {}), "Again");
    // The second stream reports no usage, so the counts of the first must not linger.
    EXPECT_EQ(relay.provider.reportedUsage(), std::nullopt);
}

TEST(InferenceRelayProvider, OverlappingStreamsKeepTheirOwnUsage) {
    // Stream A starts first and reports usage; stream B starts later, reports none and ends
    // first. B's caller must not read A's usage, and A ending later must not overwrite B's.
    RelayUsageRecorder recorder;
    // latest() follows the run that began last, not the one that published last. Run b began after
    // a, so its empty usage stands when a publishes 120 and 30 afterwards.
    auto a = recorder.beginRun();
    auto b = recorder.beginRun();
    recorder.publish(b, std::nullopt);
    recorder.publish(a, ChatUsage{120, 30, 150, std::nullopt, std::nullopt});
    EXPECT_EQ(recorder.latest(), std::nullopt);
    // A newer run takes over in turn, and its counts replace the empty ones.
    auto c = recorder.beginRun();
    recorder.publish(c, ChatUsage{1, 2, 3, std::nullopt, std::nullopt});
    EXPECT_EQ(recorder.latest(), (ChatUsage{1, 2, 3, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace velnor

#include <thread>

#include "core/foundation/error.h"
#include "core/platform/concurrency/manual_clock.h"

namespace velnor {
namespace {

TEST(InferenceRelayProvider, CancellingDuringARetryWaitSendsNothingMore) {
    testing::ScriptedServer server({testing::json(503, "busy")});
    ManualClock clock;
    InferenceRelayProvider provider(InferenceRelayConfig{"https://relay.example", kWorkspace,
                                                         std::make_shared<testing::FakeTokens>()},
                                    server.streamTransport(), clock);
    // Written by the worker and read after join, so no lock is needed.
    std::exception_ptr error;
    std::jthread worker([&](std::stop_token stop) {
        try {
            provider.produceCompletionStream(
                {}, {}, {}, [](StreamOutput) {}, stop);
        } catch (...) {
            error = std::current_exception();
        }
    });
    // The worker must be in its retry wait before the stop is requested; otherwise the stop could
    // land before the first request, and the count of one below would not hold.
    ASSERT_TRUE(clock.waitForSleepers(1, std::chrono::seconds(10)));
    worker.request_stop();
    worker.join();
    // Cancellation comes out as CancelledError, not as the 503 that caused the wait.
    EXPECT_THROW(std::rethrow_exception(error), CancelledError);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(InferenceRelayProvider, RetryWaitsPassInVirtualTime) {
    testing::ScriptedServer server(
        {testing::json(429, "", {{"Retry-After", "2.5"}}), testing::sse(kGood)});
    ManualClock clock;
    InferenceRelayProvider provider(InferenceRelayConfig{"https://relay.example", kWorkspace,
                                                         std::make_shared<testing::FakeTokens>()},
                                    server.streamTransport(), clock);
    std::string text;
    std::jthread worker([&] { text = provider.generateReply("s", {}); });
    ASSERT_TRUE(clock.waitForSleepers(1, std::chrono::seconds(10)));
    // The header asks for 2.5 s, so at 2499 ms the retry must still be pending; one more
    // millisecond releases it and the second request goes out.
    clock.advance(std::chrono::milliseconds(2499));
    EXPECT_EQ(server.requests().size(), 1u);
    clock.advance(std::chrono::milliseconds(1));
    worker.join();
    EXPECT_EQ(text, "Hi");
    EXPECT_EQ(server.requests().size(), 2u);
}

// The exchange and the sleeper may be replaced once the provider is made: the next stream opens
// through the new exchange and waits on the new sleeper.
TEST(InferenceRelayProvider, TheExchangeAndTheSleeperChangeAfterConstruction) {
    Relay relay({sse(kGood)});
    ScriptedServer replaced({testing::json(503, "busy"), sse(kGood)});
    RecordingSleeper sleeper;
    // The first server still has a good reply ready, so a stream that went to it would succeed and
    // be seen in its request list.
    relay.provider.streamTransport = replaced.streamTransport();
    // The waits are read from this local object at the end, so the provider must refer to it and
    // not to a copy.
    relay.provider.sleeper = sleeper;
    const auto [items, error] = relay.stream();
    EXPECT_EQ(error, std::nullopt);
    EXPECT_FALSE(items.empty());
    EXPECT_TRUE(relay.server.requests().empty());
    EXPECT_TRUE(relay.sleeper.waits().empty());
    EXPECT_EQ(replaced.requests().size(), 2u);
    // One 503 without a hint costs the first backoff step of 2 s.
    EXPECT_EQ(sleeper.waits(), (std::vector<std::chrono::milliseconds>{2s}));
}

}  // namespace
}  // namespace velnor
