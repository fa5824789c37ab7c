#include "core/platform/http/loopback_listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/providers/kimi/kimi_service_error.h"
#include "core/services/providers/self_hosted/self_host_provider.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

constexpr const char* kHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

// One line of the kernel's table for a socket bound to `address` (as the kernel prints it) and
// `port` (hex), in state `state`, owned by `uid`.
std::string entry(const std::string& address, const std::string& port, const std::string& state,
                  int uid) {
    return "   0: " + address + ":" + port + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000 " + std::to_string(uid) + " 0 1234 1\n";
}

// An IPv4 address as /proc/net/tcp prints it: the 32-bit word in this machine's byte order.
std::string v4(const char* dotted) {
    in_addr address{};
    ::inet_pton(AF_INET, dotted, &address);
    std::uint32_t word = 0;
    std::memcpy(&word, &address, 4);
    char text[9];
    std::snprintf(text, sizeof text, "%08X", word);
    return text;
}

std::string v6(const char* text) {
    in6_addr address{};
    ::inet_pton(AF_INET6, text, &address);
    std::string out;
    for (int word = 0; word < 4; ++word) {
        std::uint32_t value = 0;
        std::memcpy(&value, reinterpret_cast<const char*>(&address) + word * 4, 4);
        char piece[9];
        std::snprintf(piece, sizeof piece, "%08X", value);
        out += piece;
    }
    return out;
}

// Which sockets a connection to a loopback address on port 8000 (1F40) reaches: listeners bound
// to loopback or to any address, in both tables; not a listener elsewhere, another port, or a
// connection that is not listening.
TEST(LoopbackListener, ReadsTheListenersALoopbackConnectionReaches) {
    const std::string tcp =
        std::string(kHeader) + entry(v4("127.0.0.1"), "1F40", "0A", 1000) +
        entry(v4("0.0.0.0"), "1F40", "0A", 1001) + entry(v4("127.0.0.53"), "1F40", "0A", 1002) +
        entry(v4("192.168.1.5"), "1F40", "0A", 9) + entry(v4("127.0.0.1"), "1F41", "0A", 9) +
        entry(v4("127.0.0.1"), "1F40", "01", 9) + "garbage line\n";
    const std::string tcp6 =
        std::string(kHeader) + entry(v6("::1"), "1F40", "0A", 1003) +
        entry(v6("::"), "1F40", "0A", 1004) + entry(v6("::ffff:127.0.0.1"), "1F40", "0A", 1005) +
        entry(v6("fe80::1"), "1F40", "0A", 9) + entry(v6("::ffff:10.0.0.1"), "1F40", "0A", 9);
    EXPECT_EQ(loopbackListenerUids(8000, tcp, tcp6),
              (std::vector<uid_t>{1000, 1001, 1002, 1003, 1004, 1005}));
    EXPECT_TRUE(loopbackListenerUids(8000, "", "").empty());
}

// The token goes over plain http to loopback only when every listener there is this user's.
TEST(LoopbackListener, ACredentialGoesToALoopbackPortOnlyWhenItsListenerIsThisUsers) {
    const uid_t self = 1000;
    const auto tables = [](std::string tcp, std::optional<std::string> tcp6) {
        return [tcp = std::string(kHeader) + tcp, tcp6](const char* path) {
            return std::string_view(path) == "/proc/net/tcp" ? std::optional(tcp) : tcp6;
        };
    };
    const std::string own = entry(v4("127.0.0.1"), "1F40", "0A", 1000);
    const std::string other = entry(v4("0.0.0.0"), "1F40", "0A", 1001);
    const struct {
        const char* name;
        std::string url;
        SocketTableReader tables;
        std::optional<std::string> refusal;  // a piece of it
    } cases[] = {
        {"own listener", "http://127.0.0.1:8000/v1", tables(own, std::nullopt), std::nullopt},
        {"localhost, own", "http://LocalHost:8000/v1", tables(own, ""), std::nullopt},
        {"another user's", "http://127.0.0.1:8000/v1", tables(other, ""), "another user"},
        {"ours and theirs", "http://127.0.0.1:8000/v1", tables(own + other, ""), "another user"},
        {"theirs on IPv6", "http://[::1]:8000/v1",
         tables(own, std::string(kHeader) + entry(v6("::"), "1F40", "0A", 7)), "another user"},
        {"nothing listens", "http://127.0.0.1:8000/v1", tables("", ""), "nothing listens"},
        {"default port", "http://127.0.0.1/v1", tables(own, ""), "nothing listens"},
        {"no table", "http://127.0.0.1:8000/v1",
         [](const char*) { return std::optional<std::string>(); }, "cannot be told"},
        {"https", "https://127.0.0.1:8000/v1", tables(other, ""), std::nullopt},
        {"not loopback", "http://10.0.0.2:8000/v1", tables(other, ""), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refusal = loopbackCredentialRefusal(c.url, self, c.tables);
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value()) << refusal.value_or("");
        if (refusal) {
            EXPECT_NE(refusal->find(*c.refusal), std::string::npos) << *refusal;
            EXPECT_NE(refusal->find("the token was not sent"), std::string::npos);
        }
    }
}

// Another local user listening on the model server's port while it is down: this needs root, to
// make a process of another user. That listener receives no connection at all, and the turn
// fails saying why; this user's own server still gets the token.
TEST(LoopbackListener, AnotherUsersListenerOnTheModelPortGetsNoToken) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root";
    int ready[2];
    int finished[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finished), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here to the end. The test's end of the pipe closing (its end,
        // however it ends) ends this process too.
        ::close(ready[0]);
        ::close(finished[1]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ::_exit(2);
        const std::uint16_t port = ntohs(address.sin_port);
        (void)!::write(ready[1], &port, sizeof port);
        // Whoever connects is taken, read and dropped at once (so a client that sends does not
        // wait for an answer), until the test is done.
        char connected = 'N';
        for (;;) {
            pollfd waits[2] = {{listener, POLLIN, 0}, {finished[0], POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0)
                ::_exit(3);
            if (waits[1].revents != 0)
                break;
            const int peer = ::accept(listener, nullptr, nullptr);
            if (peer >= 0) {
                connected = 'C';
                char sink[4096];
                (void)!::recv(peer, sink, sizeof sink, MSG_DONTWAIT);
                ::close(peer);
            }
        }
        (void)!::write(ready[1], &connected, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(finished[0]);
    std::uint16_t port = 0;
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));

    SelfHostSettings settings;
    settings.baseURL = "http://127.0.0.1:" + std::to_string(port) + "/v1";
    settings.token = "model-token";
    auto http = std::make_shared<CurlHttpTransport>();
    SelfHostProvider provider(settings, makeDataTransport(http));
    for (const bool reply : {false, true}) {
        try {
            if (reply)
                provider.produceReply("s", {}, [](std::string) {}, {});
            else
                provider.completion({AgentMessage::user("hi")}, {}, {}, {});
            ADD_FAILURE() << "the turn went to another user's listener";
        } catch (const KimiServiceError& e) {
            EXPECT_EQ(e.kind(), KimiServiceError::Kind::transport);
            EXPECT_NE(e.text().find("belongs to another user"), std::string::npos) << e.text();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the turn reached the listener and failed there: " << e.what();
        }
    }
    ::close(finished[1]);
    char connected = 0;
    EXPECT_EQ(::read(ready[0], &connected, 1), 1);
    EXPECT_EQ(connected, 'N') << "another user's listener was connected to";
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(ready[0]);

    FixtureHttpServer server;
    server.on("POST", "/v1/chat/completions",
              FixtureResponse::json(200, {{"choices", {{{"message", {{"content", "ok"}}}}}}}));
    settings.baseURL = server.url("/v1");
    SelfHostProvider own(settings, makeDataTransport(http));
    EXPECT_EQ(own.completion({AgentMessage::user("hi")}, {}, {}, {}).first.content, "ok");
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Bearer model-token");
}

}  // namespace
}  // namespace velnor
