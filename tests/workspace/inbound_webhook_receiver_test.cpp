#include "workspace/services/inbound_webhook_receiver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace velnor {
namespace {

using namespace std::chrono_literals;

// One connection: sends `bytes`, reads the answer until the server closes (bounded at 10 s).
std::string exchange(std::uint16_t port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return "<refused>";
    }
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    for (std::size_t sent = 0; sent < bytes.size();) {
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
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
    ASSERT_EQ(handler.count(), 1u);
    EXPECT_EQ(handler.seen[0].method, "POST");
    EXPECT_EQ(handler.seen[0].target, "/inbound/imessage?x=1");
    EXPECT_EQ(handler.seen[0].body, "01234");
    EXPECT_EQ(handler.seen[0].timestamp, "1700000000");
    EXPECT_EQ(handler.seen[0].signature, "ab");

    const auto unsigned_ = exchange(receiver.port(), post("/inbound/imessage", "{}"));
    EXPECT_EQ(statusOf(unsigned_), 200);
    EXPECT_EQ(handler.seen[1].timestamp, std::nullopt);
    EXPECT_EQ(handler.seen[1].signature, std::nullopt);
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

TEST(InboundWebhookReceiver, AClientThatStopsSendingIsDisconnectedAtTheReadDeadline) {
    ScriptedHandler handler;
    auto options = onAnyPort();
    options.readTimeout = 200ms;
    InboundWebhookReceiver receiver(handler.handle(), options);
    receiver.start();
    const auto answer = exchange(
        receiver.port(), "POST /inbound/imessage HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_EQ(handler.count(), 0u);
    EXPECT_NE(statusOf(answer), 200);
}

}  // namespace
}  // namespace velnor
