#include "workspace/services/inbound_webhook_receiver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>

#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/disk_wait.h"
#include "core/services/messaging/inbound_webhook_handler.h"
#include "core/services/messaging/webhook_signature.h"
#include "tests/core/services/messaging/inbound_router_test_support.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

// A connected client socket; -1 when the connection is refused.
int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
}

// Reads the answer until the server closes, or until `limit` passes without a byte.
std::string readAnswer(int fd, std::chrono::seconds limit) {
    timeval timeout{static_cast<time_t>(limit.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    return answer;
}

// One connection: sends `bytes` and reads the answer; the client keeps its side open, so a
// server that waits for more never answers within `limit`.
std::string exchange(std::uint16_t port, const std::string& bytes,
                     std::chrono::seconds limit = std::chrono::seconds(10)) {
    const int fd = connectTo(port);
    if (fd < 0)
        return "<refused>";
    sendAll(fd, bytes);
    std::string answer = readAnswer(fd, limit);
    ::close(fd);
    return answer;
}

std::string post(const std::string& target, const std::string& body,
                 const std::string& extraHeaders = "") {
    return "POST " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraHeaders + "\r\n" + body;
}

int statusOf(const std::string& answer) {
    return answer.starts_with("HTTP/1.1 ") ? std::stoi(answer.substr(9, 3)) : 0;
}

std::string bodyOf(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

// A handler that records what reaches it and can hold requests until released.
struct ScriptedHandler {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<InboundWebhookRequest> seen;
    bool released = false;
    int waiting = 0;

    InboundWebhookReceiver::Handle handle() {
        return [this](const InboundWebhookRequest& request, std::stop_token) {
            std::unique_lock lock(mutex);
            seen.push_back(request);
            if (request.body == "hold") {
                ++waiting;
                changed.notify_all();
                changed.wait_for(lock, 10s, [&] { return released; });
                --waiting;
            }
            // As a wait for a group of writes to be flushed is: the last writes, or writes with
            // more work to come after them.
            if (request.body == "hold on the disk" || request.body == "hold on the disk midway") {
                lock.unlock();
                std::optional<OnlyTheAnswerLeft> last;
                if (request.body == "hold on the disk")
                    last.emplace();
                const DiskWait onTheDisk;
                lock.lock();
                ++waiting;
                changed.notify_all();
                changed.wait_for(lock, 10s, [&] { return released; });
                --waiting;
            }
            if (request.body == "release") {
                released = true;
                changed.notify_all();
            }
            return InboundWebhookResponse{200, {{"outcome", "replied"}}};
        };
    }
    bool waitForHeld(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return waiting >= count; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
    // A copy: the receiver's workers append under the lock.
    std::vector<InboundWebhookRequest> requests() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

InboundWebhookReceiver::Options onAnyPort() {
    InboundWebhookReceiver::Options options;
    options.port = 0;
    return options;
}

TEST(InboundWebhookReceiver, FramesOneRequestPerConnectionAndAnswersJson) {
    ScriptedHandler handler;
    InboundWebhookReceiver receiver(handler.handle(), onAnyPort());
    receiver.start();
    ASSERT_NE(receiver.port(), 0);

    // The declared length decides the body; the query stays part of the target.
    const auto answer = exchange(receiver.port(),
                                 "POST /inbound/imessage?x=1 HTTP/1.1\r\ncontent-LENGTH: 5\r\n"
                                 "x-velnor-timestamp: 1700000000\r\nX-Velnor-Signature: ab\r\n\r\n"
                                 "0123456789");
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_NE(answer.find("Content-Type: application/json\r\n"), std::string::npos);
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(bodyOf(answer), R"({"outcome":"replied"})");
    auto seen = handler.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/inbound/imessage?x=1");
    EXPECT_EQ(seen[0].body, "01234");
    EXPECT_EQ(seen[0].timestamp, "1700000000");
    EXPECT_EQ(seen[0].signature, "ab");

    const auto unsigned_ = exchange(receiver.port(), post("/inbound/imessage", "{}"));
    EXPECT_EQ(statusOf(unsigned_), 200);
    seen = handler.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].timestamp, std::nullopt);
    EXPECT_EQ(seen[1].signature, std::nullopt);
}

TEST(InboundWebhookReceiver, AnswersAreTheStatusLineTheThreeHeadersAndTheBody) {
    // The handler answers with the status its target names.
    InboundWebhookReceiver receiver(
        [](const InboundWebhookRequest& request, std::stop_token) {
            InboundWebhookResponse response{std::stoi(request.target.substr(1)), {{"k", "v"}}};
            if (request.target == "/202")
                response.answerSignature = "ab12";
            return response;
        },
        onAnyPort());
    receiver.start();
    const std::string tail =
        "\r\nContent-Type: application/json\r\nContent-Length: 9\r\nConnection: close\r\n";
    struct Case {
        std::string target;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {"/202", "HTTP/1.1 202 Accepted" + tail + "X-Velnor-Answer-Signature: ab12\r\n\r\n" +
                          "{\"k\":\"v\"}"},
         })
        EXPECT_EQ(exchange(receiver.port(), post(c.target, "{}")), c.expected) << c.target;
    // Each status with its own reason phrase: every one the listener sends, and a status without
    // a registered phrase goes with none rather than a wrong one.
    const std::pair<int, std::string> phrases[] = {
        {200, "OK"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {503, "Service Unavailable"},
        {299, ""},
        {599, ""},
    };
    for (const auto& [status, phrase] : phrases) {
        const auto answer = exchange(receiver.port(), post("/" + std::to_string(status), "{}"));
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")),
                  "HTTP/1.1 " + std::to_string(status) + " " + phrase);
    }

    // A request the listener refuses itself is answered the same way.
    const auto refused =
        exchange(receiver.port(), "POST /x HTTP/1.1\r\nContent-Length: +5\r\n\r\nabcde");
    EXPECT_TRUE(
        refused.starts_with("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\n"
                            "Content-Length: "))
        << refused;
    EXPECT_NE(refused.find("\r\nConnection: close\r\n\r\n{"), std::string::npos) << refused;
}

TEST(InboundWebhookReceiver, BadHeadsAndOversizedBodiesNeverReachTheHandler) {
    ScriptedHandler handler;
    InboundWebhookReceiver receiver(handler.handle(), onAnyPort());
    receiver.start();
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"GARBAGE\r\n\r\n", 400},
        {"POST /inbound/imessage\r\nContent-Length: 0\r\n\r\n", 400},
        {post("/inbound/imessage", std::string(128 * 1024 + 1, 'x')), 413},
        // Framings that could be read two ways are refused before a thread is spent on them.
        {"POST /x HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef", 400},
        {"POST /x HTTP/1.1\r\nContent-Length: +5\r\n\r\nabcde", 400},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 400},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        const auto answer = exchange(receiver.port(), c.request);
        EXPECT_EQ(statusOf(answer), c.status) << c.request.substr(0, 40);
        EXPECT_TRUE(bodyOf(answer).starts_with(R"({"error":)")) << answer.substr(0, 200);
    }
    EXPECT_EQ(handler.count(), 0u);
    // Exactly at the cap is answered.
    EXPECT_EQ(statusOf(exchange(receiver.port(), post("/x", std::string(128 * 1024, 'x')))), 200);
}

TEST(InboundWebhookReceiver, AHeldRequestDoesNotBlockTheOneThatReleasesIt) {
    // An approval wait ends only when another request arrives: every connection has a thread.
    ScriptedHandler handler;
    InboundWebhookReceiver receiver(handler.handle(), onAnyPort());
    receiver.start();
    std::vector<std::future<std::string>> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(std::async(std::launch::async,
                                  [&] { return exchange(receiver.port(), post("/", "hold")); }));
    ASSERT_TRUE(handler.waitForHeld(8));
    EXPECT_EQ(statusOf(exchange(receiver.port(), post("/", "release"))), 200);
    for (auto& answer : held)
        EXPECT_EQ(statusOf(answer.get()), 200);
}

TEST(InboundWebhookReceiver, BeyondTheCapsRequestsAreTurnedAwayAtOnce) {
    for (const bool capConnections : {false, true}) {
        ScriptedHandler handler;
        auto options = onAnyPort();
        (capConnections ? options.maxConnections : options.maxRequestsInFlight) = 1;
        InboundWebhookReceiver receiver(handler.handle(), options);
        receiver.start();
        auto held = std::async(std::launch::async,
                               [&] { return exchange(receiver.port(), post("/", "hold")); });
        ASSERT_TRUE(handler.waitForHeld(1));
        const auto turnedAway = exchange(receiver.port(), post("/", "second"));
        EXPECT_EQ(statusOf(turnedAway), 503) << capConnections;
        EXPECT_EQ(bodyOf(turnedAway), R"({"error":"busy"})");
        handler.release();
        EXPECT_EQ(statusOf(held.get()), 200);
        EXPECT_EQ(handler.count(), 1u);
    }
}

// A request whose thread waits for the disk to hold its last writes gives its thread's place and
// its in-flight place to the next meanwhile, up to the threads the disk waits may add beyond the
// cap; a request held otherwise (an agent run, or a wait for writes with more work after them)
// keeps both.
TEST(InboundWebhookReceiver, ARequestWaitingForTheDiskGivesItsPlacesToTheNext) {
    const char* const disk = "hold on the disk";
    const char* const midway = "hold on the disk midway";
    const struct {
        const char* name;
        std::size_t maxConnections;
        std::size_t maxRequestsInFlight;
        std::vector<const char*> bodies;
    } cases[] = {{"the thread cap", 1, 8, {disk, disk, midway}},
                 {"the in-flight cap", 8, 1, {disk, disk, midway}},
                 // Past the cap and the threads the disk waits may add, none is made.
                 {"the disk waits' threads", 1, 8, {disk, disk, disk}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHandler handler;
        auto options = onAnyPort();
        options.maxConnections = c.maxConnections;
        options.maxRequestsInFlight = c.maxRequestsInFlight;
        options.maxDiskWaits = 2;
        InboundWebhookReceiver receiver(handler.handle(), options);
        receiver.start();
        std::vector<std::future<std::string>> held;
        for (const auto* body : c.bodies) {
            held.push_back(std::async(std::launch::async, [&, body] {
                return exchange(receiver.port(), post("/", body));
            }));
            ASSERT_TRUE(handler.waitForHeld(static_cast<int>(held.size())));
        }
        // The one place is the midway wait's, or the disk waits' threads are all made: a request
        // beyond them is turned away.
        const auto turnedAway = exchange(receiver.port(), post("/", "fourth"));
        EXPECT_EQ(statusOf(turnedAway), 503);
        EXPECT_EQ(bodyOf(turnedAway), R"({"error":"busy"})");
        handler.release();
        for (auto& answer : held)
            EXPECT_EQ(statusOf(answer.get()), 200);
        EXPECT_EQ(handler.count(), 3u);
    }
}

TEST(InboundWebhookReceiver, StartFailsWhenThePortIsTakenAndListensOnIPv4LoopbackOnly) {
    ScriptedHandler handler;
    InboundWebhookReceiver first(handler.handle(), onAnyPort());
    first.start();
    first.start();  // started already: nothing happens
    auto options = onAnyPort();
    options.port = first.port();
    InboundWebhookReceiver second(handler.handle(), options);
    EXPECT_THROW(second.start(), InboundWebhookReceiverError);
    EXPECT_FALSE(second.isListening());

    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(first.port());
    address.sin6_addr = in6addr_loopback;
    EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);

    // Stopped, the port is free again for the next start.
    first.stop();
    first.stop();
    EXPECT_FALSE(first.isListening());
    second.start();
    EXPECT_EQ(statusOf(exchange(second.port(), post("/", "x"))), 200);
}

std::string chunked(const std::string& head, const std::string& chunks) {
    return head + "Transfer-Encoding: chunked\r\n\r\n" + chunks;
}

std::string chunk(std::size_t size, char fill = 'x') {
    std::ostringstream line;
    line << std::hex << size << "\r\n";
    return line.str() + std::string(size, fill) + "\r\n";
}

// Every body is capped while it is read, however it is framed: past the cap the answer is 413 at
// once, with the client still holding its connection open, and the handler never runs.
TEST(InboundWebhookReceiver, BodiesAreCappedWhileTheyAreReadAndAnsweredAtOnce) {
    ScriptedHandler handler;
    InboundWebhookReceiver receiver(handler.handle(), onAnyPort());
    receiver.start();
    const std::string head = "POST /inbound/imessage HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::size_t cap = 128 * 1024;
    const struct {
        const char* name;
        std::string request;
    } overCap[] = {
        // One chunk declared far larger than the cap, of which a little more than the cap is sent.
        {"one huge chunk", chunked(head, "100000\r\n" + std::string(cap + 1024, 'x'))},
        {"many small chunks", chunked(head,
                                      [&] {
                                          std::string chunks;
                                          for (std::size_t sent = 0; sent <= cap; sent += 1000)
                                              chunks += chunk(1000);
                                          return chunks;
                                      }())},
        // A declared length over the cap is refused before a byte of the body arrives.
        {"declared length", head + "Content-Length: 104857600\r\n\r\n"},
        {"declared length beyond 64 bits",
         head + "Content-Length: 99999999999999999999999\r\n\r\n"},
    };
    for (const auto& c : overCap) {
        const auto started = std::chrono::steady_clock::now();
        const auto answer = exchange(receiver.port(), c.request, std::chrono::seconds(3));
        EXPECT_EQ(statusOf(answer), 413) << c.name;
        EXPECT_EQ(bodyOf(answer), R"({"error":"payload too large"})") << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name;
    }
    EXPECT_EQ(handler.count(), 0u);

    // Within the cap a chunked body arrives decoded; a POST without a length has no body.
    EXPECT_EQ(statusOf(exchange(receiver.port(),
                                chunked(head, chunk(3, 'a') + chunk(2, 'b') + "0\r\n\r\n"))),
              200);
    EXPECT_EQ(statusOf(exchange(receiver.port(), head + "\r\n")), 200);
    const auto seen = handler.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "aaabb");
    EXPECT_EQ(seen[1].body, "");
}

TEST(InboundWebhookReceiver, HeadsWithTooManyOrTooLargeHeadersAreRefusedUnparsed) {
    ScriptedHandler handler;
    InboundWebhookReceiver receiver(handler.handle(), onAnyPort());
    receiver.start();
    std::string manyHeaders;
    for (int i = 0; i < 100'000; ++i)
        manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    const std::string cases[] = {
        post("/inbound/imessage", "{}", manyHeaders),
        post("/inbound/imessage", "{}", "X-Big: " + std::string(20 * 1024, 'a') + "\r\n"),
    };
    for (const auto& request : cases) {
        const auto answer = exchange(receiver.port(), request, std::chrono::seconds(3));
        EXPECT_EQ(statusOf(answer), 431) << request.size();
        EXPECT_EQ(bodyOf(answer), R"({"error":"request head too large"})");
    }
    EXPECT_EQ(handler.count(), 0u);
    // Up to the caps a head is served.
    std::string allowed;
    for (int i = 0; i < 60; ++i)
        allowed += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(statusOf(exchange(receiver.port(), post("/", "ok", allowed))), 200);
}

// A head that trickles in is closed at its deadline whatever it sends, and connections waiting
// for their heads or their bodies hold no thread: a whole request is answered at once while they
// wait, even with more of them than threads. Beyond the waiting cap a connection is answered 503
// at once.
TEST(InboundWebhookReceiver, SlowHeadsAndBodiesNeitherLastNorStarveWholeRequests) {
    ScriptedHandler handler;
    auto options = onAnyPort();
    options.headTimeout = 300ms;
    options.maxConnections = 2;
    {
        InboundWebhookReceiver receiver(handler.handle(), options);
        receiver.start();
        const int fd = connectTo(receiver.port());
        ASSERT_GE(fd, 0);
        const auto started = std::chrono::steady_clock::now();
        const std::string head = "POST /inbound/imessage HTTP/1.1\r\nX-Slow: ";
        pollfd entry{fd, POLLIN, 0};
        // One byte whenever 50 ms pass without an answer, for at most 5 s.
        for (std::size_t i = 0;
             ::poll(&entry, 1, 50) == 0 && std::chrono::steady_clock::now() - started < 5s; ++i)
            sendAll(fd, std::string(1, i < head.size() ? head[i] : 'a'));
        const auto answer = readAnswer(fd, 1s);
        ::close(fd);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 Request Timeout\r\n")) << answer;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    }

    // Thirteen waiting places: a whole request whose bytes have not arrived when it is accepted
    // waits like any other, so it needs a place of its own beside the eight slow heads and the
    // four slow bodies (a whole head declaring 100,000 bytes, of which a few came), more than the
    // two threads.
    options.headTimeout = 10s;
    options.maxWaitingConnections = 13;
    InboundWebhookReceiver receiver(handler.handle(), options);
    receiver.start();
    std::vector<int> waiting;
    const auto holdSlowHead = [&] {
        waiting.push_back(connectTo(receiver.port()));
        sendAll(waiting.back(), "POST /inbound/imessage HTTP/1.1\r\nX-Slow: a");
    };
    for (int i = 0; i < 8; ++i)
        holdSlowHead();
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(connectTo(receiver.port()));
        sendAll(waiting.back(),
                "POST /inbound/imessage HTTP/1.1\r\nContent-Length: 100000\r\n\r\n{\"from\"");
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(statusOf(exchange(receiver.port(), post("/", "whole"), 2s)), 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    // Connections are accepted in the order they connect, so once a thirteenth slow head is in,
    // all thirteen waiting places are taken. A new connection then takes the place of the one
    // that has waited longest, which is answered busy; the places stay thirteen, and a whole
    // request still finds one.
    holdSlowHead();
    holdSlowHead();
    const auto evicted = readAnswer(waiting.front(), 2s);
    EXPECT_EQ(statusOf(evicted), 503);
    EXPECT_EQ(bodyOf(evicted), R"({"error":"busy"})");
    for (int i = 0; i < 20; ++i)
        holdSlowHead();
    EXPECT_EQ(statusOf(exchange(receiver.port(), post("/", "whole"), 2s)), 200);
    // The newest are the ones kept: the last slow head is still waiting, unanswered.
    pollfd newest{waiting.back(), POLLIN, 0};
    EXPECT_EQ(::poll(&newest, 1, 0), 0);
    std::size_t answeredBusy = 0;
    for (std::size_t i = 0; i + 1 < waiting.size(); ++i) {
        pollfd entry{waiting[i], POLLIN, 0};
        answeredBusy += ::poll(&entry, 1, 0) > 0;
    }
    // 34 slow connections, 13 places; the whole request took one for a moment.
    EXPECT_GE(answeredBusy, 34u - 13u - 1u);
    EXPECT_LE(answeredBusy, 34u - 13u + 1u);
    for (const int fd : waiting)
        ::close(fd);
    EXPECT_EQ(handler.count(), 2u);
}

// The signatures a listener accepted outlive it: the same request sent to a new listener over
// the same data folder, as after a restart, is refused as a replay.
TEST(InboundWebhookReceiver, AReplayIsRefusedAfterARestartOverTheSameFolder) {
    testing::TempDir folder;
    const std::string secret = "webhook-secret";
    const std::string body = R"({"from":"+15551234567","text":"hi","chatId":"chat-1"})";
    const std::string stamp = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                 SystemClock::shared().now().time_since_epoch())
                                                 .count());
    const std::string request =
        post("/inbound/imessage", body,
             "X-Velnor-Timestamp: " + stamp + "\r\nX-Velnor-Signature: " +
                 WebhookSignatureVerifier::sign(asBytes(secret), stamp, body) + "\r\n");
    const auto run = [&] {
        auto verifier = std::make_shared<WebhookSignatureVerifier>(SecretBytes(asBytes(secret)),
                                                                   SystemClock::shared());
        verifier->keepAcrossRestarts(folder / "signatures.log");
        InboundWebhookReceiver receiver(
            [verifier](const InboundWebhookRequest& r, std::stop_token) {
                const bool accepted = verifier->verify(r.timestamp, r.signature, r.body) ==
                                      WebhookSignatureVerifier::Verdict::accepted;
                return accepted ? InboundWebhookResponse{200, {{"outcome", "replied"}}}
                                : InboundWebhookResponse::unauthorized();
            },
            onAnyPort());
        receiver.start();
        return statusOf(exchange(receiver.port(), request));
    };
    EXPECT_EQ(run(), 200);
    EXPECT_EQ(run(), 401);
}

TEST(InboundWebhookReceiver, AClientThatStopsSendingIsDisconnectedAtTheReadDeadline) {
    ScriptedHandler handler;
    auto options = onAnyPort();
    options.readTimeout = 200ms;
    InboundWebhookReceiver receiver(handler.handle(), options);
    receiver.start();
    const auto answer = exchange(
        receiver.port(), "POST /inbound/imessage HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_EQ(handler.count(), 0u);
    EXPECT_EQ(statusOf(answer), 408);
    EXPECT_EQ(bodyOf(answer), R"({"error":"request body too slow"})");
}

// A header of an answer, its name matched in any case; none when absent.
std::optional<std::string> headerOf(const std::string& answer, std::string name) {
    std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
    const auto lower = [](std::string text) {
        for (auto& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const auto at = lower(head).find("\r\n" + lower(name) + ": ");
    if (at == std::string::npos)
        return std::nullopt;
    const auto start = at + 2 + name.size() + 2;
    return head.substr(start, head.find("\r\n", start) - start);
}

// A bridge that checks the answer's proof: it posts each text signed, and stops at the first
// answer it cannot verify, so what holds the webhook's port in the app's place gets one text.
struct StandInBridge {
    std::string secret;
    std::string stamp;
    int posted = 0;
    bool stopped = false;

    void send(std::uint16_t port, const std::string& text) {
        if (stopped)
            return;
        const std::string body =
            R"({"from":"+15551234567","text":")" + text + R"(","chatId":"chat-1"})";
        const std::string signature = WebhookSignatureVerifier::sign(asBytes(secret), stamp, body);
        const std::string request = post("/inbound/imessage", body,
                                         "Connection: close\r\nX-Velnor-Timestamp: " + stamp +
                                             "\r\nX-Velnor-Signature: " + signature + "\r\n");
        const std::string answer = exchange(port, request);
        ++posted;
        const auto proof = headerOf(answer, "X-Velnor-Answer-Signature");
        stopped =
            !proof || *proof != WebhookSignatureVerifier::signAnswer(
                                    asBytes(secret), signature, statusOf(answer), bodyOf(answer));
    }
};

// The app proves every answer with the webhook secret; a program that took the port first
// cannot, and a bridge that checks stops sending to it after the first text.
TEST(InboundWebhookReceiver, AStandInBridgeTellsTheAppFromAPortSquatterByTheAnswersProof) {
    testing_support::RouterFixture f{{{"VELNOR_INBOUND_SENDER_LINKS", "5551234567=Alice"}}};
    const auto verifier =
        std::make_shared<WebhookSignatureVerifier>(SecretBytes(asBytes("webhook-secret")), f.clock);
    const auto handler = std::make_shared<InboundWebhookHandler>(f.router, verifier, f.clock);
    InboundWebhookReceiver app(
        [handler](const InboundWebhookRequest& request, std::stop_token stop) {
            return handler->handle(request, stop);
        },
        onAnyPort());
    app.start();
    StandInBridge bridge{"webhook-secret", "1700000000"};
    for (const char* text : {"one", "two", "three"})
        bridge.send(app.port(), text);
    EXPECT_FALSE(bridge.stopped);
    EXPECT_EQ(bridge.posted, 3);
    EXPECT_EQ(f.runner->texts, (std::vector<std::string>{"one", "two", "three"}));

    // The squatter answers as the app would, but without the secret it cannot prove it.
    FixtureHttpServer squatter;
    squatter.on("POST", "/inbound/imessage", [](const RecordedRequest&) {
        return FixtureResponse::json(200, {{"outcome", "replied"}});
    });
    for (const char* text : {"four", "five", "six"})
        bridge.send(static_cast<std::uint16_t>(squatter.port()), text);
    EXPECT_TRUE(bridge.stopped);
    EXPECT_EQ(bridge.posted, 4);
    EXPECT_EQ(squatter.requests().size(), 1u);

    // A squatter that replays a proof the app gave earlier is caught too: it proves another
    // request's signature.
    StandInBridge fresh{"webhook-secret", "1700000000"};
    const std::string earlierProof = WebhookSignatureVerifier::signAnswer(
        asBytes("webhook-secret"), "0", 200, R"({"outcome":"replied"})");
    squatter.on("POST", "/inbound/imessage", [earlierProof](const RecordedRequest&) {
        auto response = FixtureResponse::json(200, {{"outcome", "replied"}});
        response.headers.set("X-Velnor-Answer-Signature", earlierProof);
        return response;
    });
    fresh.send(static_cast<std::uint16_t>(squatter.port()), "seven");
    EXPECT_TRUE(fresh.stopped);
}

}  // namespace
}  // namespace velnor
