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
    EXPECT_EQ(answer,
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 21\r\n"
              "Connection: close\r\n\r\n{\"outcome\":\"replied\"}");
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

    // Runs of spaces in the request line are one separator; only Content-Length decides the
    // body: the last readable one, with a sign or not, and none (a chunked body too) is empty.
    const struct {
        std::string request;
        std::string body;
    } framed[] = {
        {"POST  /inbound/imessage   HTTP/1.1\r\nContent-Length: 2\r\n\r\nab", "ab"},
        {"POST /x HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef", "abcdef"},
        {"POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: many\r\n\r\nabc", "abc"},
        {"POST /x HTTP/1.1\r\nContent-Length: +5\r\n\r\nabcde", "abcde"},
        {"POST /x HTTP/1.1\r\nContent-Length: -5\r\n\r\nabcde", ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\n",
         "3\r\n"},
    };
    for (const auto& f : framed) {
        const auto before = handler.count();
        EXPECT_EQ(statusOf(exchange(receiver.port(), f.request)), 200) << f.request;
        ASSERT_EQ(handler.count(), before + 1) << f.request;
        EXPECT_EQ(handler.requests().back().body, f.body) << f.request;
    }
}

TEST(InboundWebhookReceiver, BadHeadsAndOversizedBodiesNeverReachTheHandler) {
    ScriptedHandler handler;
    InboundWebhookReceiver receiver(handler.handle(), onAnyPort());
    receiver.start();
    const std::size_t cap = 128 * 1024;
    const struct {
        std::string request;
        std::string answer;  // empty: closed without an answer
    } cases[] = {
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"POST /inbound/imessage\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"POST /x\xff HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        // A declared length over the cap is refused before a byte of the body arrives.
        {"POST /x HTTP/1.1\r\nContent-Length: 131073\r\n\r\n", "HTTP/1.1 413 Not Found\r\n"},
        {"POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         "HTTP/1.1 413 Not Found\r\n"},
        // More than the cap without a whole request: a head that never ends.
        {"POST /x HTTP/1.1\r\nX-Big: " + std::string(cap + 1024, 'a'), ""},
        // A head alone, the client done: nothing to answer.
        {"POST /x HTTP/1.1\r\nContent-Length: 5\r\n", ""},
    };
    for (const auto& c : cases) {
        const auto answer = exchange(receiver.port(), c.request, std::chrono::seconds(3));
        EXPECT_TRUE(answer.starts_with(c.answer)) << c.request.substr(0, 40) << answer;
        if (c.answer.empty())
            EXPECT_EQ(answer, "") << c.request.substr(0, 40);
        else
            EXPECT_TRUE(bodyOf(answer).starts_with(R"({"error":)")) << answer.substr(0, 200);
    }
    EXPECT_EQ(handler.count(), 0u);
    // Exactly at the cap is answered, and so are many headers within it.
    EXPECT_EQ(statusOf(exchange(receiver.port(), post("/x", std::string(cap - 1024, 'x')))), 200);
    std::string manyHeaders;
    for (int i = 0; i < 1000; ++i)
        manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(statusOf(exchange(receiver.port(), post("/", "ok", manyHeaders))), 200);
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

// A request that trickles in is closed without an answer at its deadline whatever it sends, and
// connections waiting for their heads or their bodies hold no thread: a whole request is answered
// at once while they wait, even with more of them than threads. Beyond the waiting cap a
// connection is answered 503 at once.
TEST(InboundWebhookReceiver, SlowHeadsAndBodiesNeitherLastNorStarveWholeRequests) {
    ScriptedHandler handler;
    auto options = onAnyPort();
    options.readTimeout = 300ms;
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
        EXPECT_EQ(answer, "");
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    }

    // Thirteen waiting places: a whole request whose bytes have not arrived when it is accepted
    // waits like any other, so it needs a place of its own beside the eight slow heads and the
    // four slow bodies (a whole head declaring 100,000 bytes, of which a few came), more than the
    // two threads.
    options.readTimeout = 10s;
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
    EXPECT_EQ(answer, "");
}

}  // namespace velnor
