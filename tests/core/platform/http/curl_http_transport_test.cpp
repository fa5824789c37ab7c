#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

class CurlHttpTransportTest : public testing::Test {
  protected:
    HttpRequest get(std::string_view pathAndQuery) {
        HttpRequest request;
        request.url = server.url(pathAndQuery);
        return request;
    }

    HttpErrorKind errorKindOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const HttpError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "no HttpError";
        return HttpErrorKind::other;
    }

    // Runs `action` on a worker, requests a stop once `ready` says the worker is blocked, and
    // returns how long the worker took to end after the request, with the exception it ended with.
    std::pair<Steady::duration, std::exception_ptr> stopWhileBlocked(
        const std::function<void(std::stop_token)>& action, const std::function<bool()>& ready) {
        std::stop_source source;
        std::promise<Steady::time_point> ended;
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                action(source.get_token());
            } catch (...) {
                failure = std::current_exception();
            }
            ended.set_value(Steady::now());
        });
        EXPECT_TRUE(ready());
        const auto stopAt = Steady::now();
        source.request_stop();
        const auto endedAt = ended.get_future().get();
        worker.join();
        return {endedAt - stopAt, failure};
    }

    FixtureHttpServer server;
    CurlHttpTransport transport;
};

TEST_F(CurlHttpTransportTest, CarriesMethodHeadersQueryAndBinaryBodyBothWays) {
    server.on("POST", "/functions/v1/echo", [](const RecordedRequest& request) {
        return FixtureResponse::text(201, request.body, "application/octet-stream")
            .withHeader("X-Trace", "t-1")
            .withHeader("Set-Cookie", "session=abc");
    });
    const std::string bytes("\x00\x01\xff{\"a\":1}\r\n", 11);
    HttpRequest request = get("/functions/v1/echo?a=1&b=two%20words");
    request.method = "POST";
    request.headers = {{"Authorization", "Bearer token-1"}, {"X-Request-ID", "req_1"}};
    request.body = bytes;

    const HttpResponse response = transport.send(request, {});

    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, bytes);
    EXPECT_EQ(response.headers.value("x-trace"), "t-1");
    EXPECT_EQ(response.headers.value("CONTENT-TYPE"), "application/octet-stream");
    const RecordedRequest seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/functions/v1/echo");
    EXPECT_EQ(seen.query, "a=1&b=two%20words");
    EXPECT_EQ(seen.queryValue("b"), "two words");
    EXPECT_EQ(seen.header("authorization"), "Bearer token-1");
    EXPECT_EQ(seen.header("X-Request-ID"), "req_1");
    EXPECT_EQ(seen.body, bytes);
    // Nothing the caller did not ask for: no invented form type, no 100-continue dance, no
    // Accept; one the caller gives is sent as given.
    EXPECT_FALSE(seen.header("Content-Type"));
    EXPECT_FALSE(seen.header("Expect"));
    EXPECT_FALSE(seen.header("Accept"));
    request.headers.set("Accept", "application/json");
    transport.send(request, {});
    EXPECT_EQ(server.lastRequest().header("Accept"), "application/json");

    // No cookie jar: the cookie set above never comes back.
    transport.send(request, {});
    EXPECT_FALSE(server.lastRequest().header("Cookie"));
}

TEST_F(CurlHttpTransportTest, SendsEachMethodWithItsBody) {
    server.on("GET", "/r", FixtureResponse::text(200, "got"));
    server.on("DELETE", "/r", FixtureResponse::empty(204));
    server.on("PUT", "/r", FixtureResponse::json(200, {{"ok", true}}));
    server.on("PATCH", "/r", FixtureResponse::json(200, {{"ok", true}}));
    server.on("POST", "/r", FixtureResponse::json(200, {{"ok", true}}));
    struct Case {
        std::string method;
        std::string body;
        std::string answer;
    };
    for (const auto& c : std::vector<Case>{{"GET", "", "got"},
                                           {"HEAD", "", ""},
                                           {"DELETE", "", ""},
                                           {"PUT", "{\"x\":1}", "{\"ok\":true}"},
                                           {"PATCH", "{\"x\":2}", "{\"ok\":true}"},
                                           {"POST", "", "{\"ok\":true}"}}) {
        HttpRequest request = get("/r");
        request.method = c.method;
        request.body = c.body;
        if (!c.body.empty())
            request.headers.add("Content-Type", "application/json");
        const HttpResponse response = transport.send(request, {});
        EXPECT_EQ(response.body, c.answer) << c.method;
        const RecordedRequest seen = server.lastRequest();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.body) << c.method;
        if (c.method == "POST") {
            EXPECT_EQ(seen.header("Content-Length"), "0");
        }
    }
}

TEST_F(CurlHttpTransportTest, ReturnsErrorStatusesAsAnswers) {
    server.on("POST", "/v1/messages",
              FixtureResponse::json(503, {{"error", "busy"}}).retryAfter("0.5"));
    HttpRequest request = get("/v1/messages");
    request.method = "POST";
    const HttpResponse response = transport.send(request, {});
    EXPECT_EQ(response.status, 503);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.headers.value("retry-after"), "0.5");
    EXPECT_EQ(Json::parse(response.body), (Json{{"error", "busy"}}));
}

TEST_F(CurlHttpTransportTest, RefusesRedirectsUnlessAskedToFollow) {
    server.on("GET", "/old", FixtureResponse::redirect(302, "/new"));
    server.on("GET", "/new", FixtureResponse::text(200, "moved here"));

    const HttpResponse refused = transport.send(get("/old"), {});
    EXPECT_EQ(refused.status, 302);
    EXPECT_EQ(refused.headers.value("Location"), "/new");
    EXPECT_EQ(server.requestCount(), 1u);

    HttpRequest follow = get("/old");
    follow.followRedirects = true;
    const HttpResponse followed = transport.send(follow, {});
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "moved here");
    EXPECT_FALSE(followed.headers.contains("Location"));  // the headers are the final answer's
    EXPECT_EQ(server.lastRequest().path, "/new");

    // Only to http and https.
    server.on("GET", "/elsewhere", FixtureResponse::redirect(302, "file:///etc/passwd"));
    HttpRequest unsafe = get("/elsewhere");
    unsafe.followRedirects = true;
    EXPECT_THROW(transport.send(unsafe, {}), HttpError);
}

TEST_F(CurlHttpTransportTest, TimesOutWhenNothingArrivesInTime) {
    auto heldHead = std::make_shared<FixtureGate>();
    server.on("GET", "/head", FixtureResponse::text(200, "late").headHeldBy(heldHead));
    auto chunks = std::make_shared<FixtureGate>();
    server.on("GET", "/body", FixtureResponse::stream({"first\n", "second\n"}).gatedBy(chunks));
    chunks->release(1);

    HttpRequest head = get("/head");
    head.timeout = 150ms;
    const auto started = Steady::now();
    EXPECT_EQ(errorKindOf([&] { transport.send(head, {}); }), HttpErrorKind::timedOut);
    EXPECT_GE(Steady::now() - started, 150ms);
    EXPECT_LT(Steady::now() - started, 5s);

    HttpRequest body = get("/body");
    // Long enough for the head and first chunk to arrive under a sanitizer's slowdown on a loaded
    // machine (500 ms was not, under ThreadSanitizer).
    body.timeout = 2s;
    auto stream = transport.open(body, {});
    EXPECT_EQ(stream->readLine(), "first");
    EXPECT_EQ(errorKindOf([&] { stream->readLine(); }), HttpErrorKind::timedOut);
}

TEST_F(CurlHttpTransportTest, EnforcesTheSizeCapWhileReceiving) {
    const std::string big(2000, 'x');
    server.on("GET", "/declared", FixtureResponse::text(200, big));
    server.on("GET", "/chunked",
              FixtureResponse::stream({big.substr(0, 500), big.substr(500, 500),
                                       big.substr(1000, 500), big.substr(1500)}));
    for (const char* path : {"/declared", "/chunked"}) {
        HttpRequest request = get(path);
        request.maxResponseBytes = 1000;
        EXPECT_EQ(errorKindOf([&] { transport.send(request, {}); }), HttpErrorKind::tooLarge)
            << path;
        request.maxResponseBytes = 2000;
        EXPECT_EQ(transport.send(request, {}).body, big) << path;
    }
}

TEST_F(CurlHttpTransportTest, StreamsLinesInEachFramingAcrossChunkBoundaries) {
    struct Case {
        LineFraming framing;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {LineFraming::lf,
         {"event: a\nda", "ta: {\"x\"", ":1}\n\n", "data: end"},
         {"event: a", "data: {\"x\":1}", "", "data: end"}},
        {LineFraming::crlf, {"one\r", "\ntw", "o\r\n\r", "\n"}, {"one", "two", ""}},
        {LineFraming::cr, {"one\rtw", "o\r"}, {"one", "two"}},
        {LineFraming::any, {"a\r", "\nb\r", "c\n", "\r\n"}, {"a", "b", "c", ""}},
    };
    for (const auto& c : cases) {
        server.on("GET", "/stream", FixtureResponse::stream(c.chunks));
        auto stream = transport.open(get("/stream"), {});
        std::vector<std::string> lines;
        while (auto line = stream->readLine(c.framing))
            lines.push_back(*line);
        EXPECT_EQ(lines, c.lines) << enumName(c.framing);
    }
}

TEST_F(CurlHttpTransportTest, OpensOnTheHeadAndDeliversEachChunkAsItArrives) {
    auto gate = std::make_shared<FixtureGate>();
    server.on("POST", "/v1/responses",
              FixtureResponse::sse({"{\"n\":1}", "{\"n\":2}"})
                  .withHeader("X-Stream", "yes")
                  .gatedBy(gate));
    HttpRequest request = get("/v1/responses");
    request.method = "POST";

    // No chunk has been let through, yet the head is here.
    auto stream = transport.open(request, {});
    EXPECT_EQ(stream->status(), 200);
    EXPECT_EQ(stream->headers().value("x-stream"), "yes");
    EXPECT_EQ(stream->headers().value("content-type"), "text/event-stream");

    gate->release();
    EXPECT_EQ(stream->readLine(), "data: {\"n\":1}");
    EXPECT_EQ(stream->readLine(), "");
    gate->release();
    EXPECT_EQ(stream->readLine(), "data: {\"n\":2}");
    EXPECT_EQ(stream->readLine(), "");
    EXPECT_EQ(stream->readLine(), std::nullopt);
}

TEST_F(CurlHttpTransportTest, ACutConnectionIsAnErrorNotAnEnd) {
    server.on("GET", "/chunked", FixtureResponse::sse({"1", "2", "3"}).cutAfterChunks(2));
    server.on("GET", "/declared",
              FixtureResponse::stream({"data: 1\n", "data: 2\n", "data: 3\n"})
                  .withDeclaredLength()
                  .cutAfterChunks(2));
    for (const char* path : {"/chunked", "/declared"}) {
        auto stream = transport.open(get(path), {});
        std::vector<std::string> lines;
        const HttpErrorKind kind = errorKindOf([&] {
            while (auto line = stream->readLine())
                if (!line->empty())
                    lines.push_back(*line);
        });
        EXPECT_EQ(kind, HttpErrorKind::connectionLost) << path;
        // What arrived before the cut was delivered.
        EXPECT_EQ(lines, (std::vector<std::string>{"data: 1", "data: 2"})) << path;
        EXPECT_EQ(errorKindOf([&] { transport.send(get(path), {}); }),
                  HttpErrorKind::connectionLost)
            << path;
    }
}

TEST_F(CurlHttpTransportTest, AStopEndsTheTransferAtOnce) {
    auto held = std::make_shared<FixtureGate>();
    server.on("GET", "/head", FixtureResponse::text(200, "never").headHeldBy(held));
    auto [headTime, headFailure] =
        stopWhileBlocked([&](std::stop_token stop) { transport.send(get("/head"), stop); },
                         [&] { return server.waitForRequests(1); });
    // Only a guard against a transfer the stop never woke; how fast it wakes is measured in
    // bench_http_cancel.
    EXPECT_LT(headTime, 5s);
    EXPECT_THROW(std::rethrow_exception(headFailure), CancelledError);

    auto chunks = std::make_shared<FixtureGate>();
    server.on("GET", "/body", FixtureResponse::sse({"1", "2"}).gatedBy(chunks));
    chunks->release();
    auto [bodyTime, bodyFailure] = stopWhileBlocked(
        [&](std::stop_token stop) {
            auto stream = transport.open(get("/body"), stop);
            EXPECT_EQ(stream->readLine(), "data: 1");
            while (stream->readLine()) {
            }
        },
        // The server waits at the second chunk; the reader waits for it.
        [&] { return chunks->waitForArrivals(2); });
    EXPECT_LT(bodyTime, 5s);
    EXPECT_THROW(std::rethrow_exception(bodyFailure), CancelledError);

    // An abandoned transfer leaves the transport fit for the next request.
    server.on("GET", "/ok", FixtureResponse::text(200, "fine"));
    EXPECT_EQ(transport.send(get("/ok"), {}).body, "fine");

    std::stop_source already;
    already.request_stop();
    const auto before = server.requestCount();
    EXPECT_THROW(transport.send(get("/head"), already.get_token()), CancelledError);
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(CurlHttpTransportTest, ReusesOneConnectionForSequentialRequests) {
    server.on("GET", "/a", FixtureResponse::json(200, {{"n", 1}}));
    server.on("GET", "/s", FixtureResponse::sse({"1", "2"}));
    for (int i = 0; i < 3; ++i)
        transport.send(get("/a"), {});
    transport.open(get("/s"), {})->readAll();
    transport.send(get("/a"), {});
    EXPECT_EQ(server.requestCount(), 5u);
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST_F(CurlHttpTransportTest, ServesManyThreadsAtOnce) {
    server.on("POST", "/echo", [](const RecordedRequest& request) {
        return FixtureResponse::text(200, request.body);
    });
    constexpr int kThreads = 8;
    constexpr int kRequests = 10;
    std::atomic<int> correct{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                HttpRequest request = get("/echo");
                request.method = "POST";
                request.body = std::to_string(t) + ":" + std::to_string(i);
                if (transport.send(request, {}).body == request.body)
                    ++correct;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(correct.load(), kThreads * kRequests);
    EXPECT_EQ(server.requestCount(), static_cast<std::size_t>(kThreads * kRequests));
    EXPECT_LE(server.connectionCount(), static_cast<std::size_t>(kThreads) * 2);
}

TEST_F(CurlHttpTransportTest, ALargeBodyFlowsThroughASmallStreamBuffer) {
    CurlHttpTransport small({.maxIdleSlots = 1, .streamBufferBytes = 1024});
    std::string big;
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i)
        big += "line " + std::to_string(i) + "\n";
    server.on("GET", "/big", FixtureResponse::text(200, big));
    auto stream = small.open(get("/big"), {});
    const auto first = stream->readLine();
    EXPECT_EQ(first, "line 0");
    EXPECT_EQ(stream->readAll(), big.substr(7));
}

TEST_F(CurlHttpTransportTest, RejectsBadRequestsBeforeSendingAnything) {
    struct Case {
        std::function<void(HttpRequest&)> spoil;
        HttpErrorKind kind;
    };
    const std::vector<Case> cases = {
        {[](HttpRequest& r) { r.url = "not a url"; }, HttpErrorKind::invalidUrl},
        {[](HttpRequest& r) { r.url = ""; }, HttpErrorKind::invalidUrl},
        {[](HttpRequest& r) { r.url = "file:///etc/passwd"; }, HttpErrorKind::invalidUrl},
        {[](HttpRequest& r) { r.method = "GET /x HTTP/1.1\r\nX:"; }, HttpErrorKind::invalidRequest},
        {[](HttpRequest& r) { r.headers.add("X-Id", "1\r\nInjected: yes"); },
         HttpErrorKind::invalidRequest},
        {[](HttpRequest& r) { r.headers.add("Bad Name", "1"); }, HttpErrorKind::invalidRequest},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        HttpRequest request = get("/x");
        cases[i].spoil(request);
        EXPECT_EQ(errorKindOf([&] { transport.send(request, {}); }), cases[i].kind) << i;
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CurlHttpTransportTest, RefusesACertificateItCannotVerify) {
    FixtureHttpServer untrusted(FixtureHttpServer::Scheme::httpsUntrusted);
    untrusted.on("GET", "/", FixtureResponse::text(200, "should not be read"));
    HttpRequest request;
    request.url = untrusted.url("/");
    EXPECT_EQ(errorKindOf([&] { transport.send(request, {}); }), HttpErrorKind::tls);
    EXPECT_EQ(untrusted.requestCount(), 0u);
}

TEST_F(CurlHttpTransportTest, FailuresNeverRevealTheUrlOrHeaders) {
    const int closedPort = [] {
        FixtureHttpServer gone;
        return gone.port();
    }();
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/auth?token=SECRET-QUERY";
    request.headers.add("Authorization", "Bearer SECRET-HEADER");
    try {
        transport.send(request, {});
        FAIL() << "sent to a closed port";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::cannotConnect);
        EXPECT_EQ(error.code(), "cannotConnect");
        for (const std::string& text : {std::string(error.what()), error.detail()}) {
            EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
            EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
        }
    }
}

TEST_F(CurlHttpTransportTest, WithoutLibcurlEveryRequestFailsNamingWhatIsMissing) {
    server.on("GET", "/x", FixtureResponse::text(200, "not to be asked for"));
    struct Case {
        const char* library;
        const char* named;
    };
    const Case cases[] = {
        {"libcurl-absent.so.4", "libcurl-absent.so.4"},
        // A library that loads but is not libcurl.
        {"libm.so.6", "curl_global_init"},
    };
    for (const Case& c : cases) {
        // Made without loading anything: the failure comes with the first request.
        CurlHttpTransport broken(CurlHttpTransport::Options{.library = c.library});
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                broken.send(get("/x"), {});
                ADD_FAILURE() << c.library << " sent a request";
            } catch (const HttpError& e) {
                EXPECT_EQ(e.kind(), HttpErrorKind::other);
                EXPECT_NE(e.detail().find(c.named), std::string::npos) << e.detail();
            }
        }
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // The process's libcurl is untouched by the failed loads.
    server.on("GET", "/y", FixtureResponse::text(200, "fine"));
    EXPECT_EQ(transport.send(get("/y"), {}).body, "fine");
}

}  // namespace
}  // namespace velnor
