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
// to loopback or to any address, in both tables (an IPv6 socket bound to an IPv4-mapped address
// takes IPv4 connections); not a listener elsewhere, on another port, or a socket that is not
// listening. Each row alone in its table, then all of them together.
TEST(LoopbackListener, ReadsTheListenersALoopbackConnectionReaches) {
    const struct {
        const char* name;
        bool tcp6;
        std::string address;
        std::string port;
        std::string state;
        bool reached;
    } rows[] = {
        {"127.0.0.1", false, v4("127.0.0.1"), "1F40", "0A", true},
        {"0.0.0.0", false, v4("0.0.0.0"), "1F40", "0A", true},
        {"127.0.0.53", false, v4("127.0.0.53"), "1F40", "0A", true},
        {"127.255.255.254", false, v4("127.255.255.254"), "1F40", "0A", true},
        {"192.168.1.5", false, v4("192.168.1.5"), "1F40", "0A", false},
        {"128.0.0.1", false, v4("128.0.0.1"), "1F40", "0A", false},
        {"another port", false, v4("127.0.0.1"), "1F41", "0A", false},
        {"port 8000 byte-swapped", false, v4("127.0.0.1"), "401F", "0A", false},
        {"connected, not listening", false, v4("127.0.0.1"), "1F40", "01", false},
        {"closed, not listening", false, v4("0.0.0.0"), "1F40", "07", false},
        {"::1", true, v6("::1"), "1F40", "0A", true},
        {"::", true, v6("::"), "1F40", "0A", true},
        {"::ffff:127.0.0.1", true, v6("::ffff:127.0.0.1"), "1F40", "0A", true},
        {"::ffff:127.1.2.3", true, v6("::ffff:127.1.2.3"), "1F40", "0A", true},
        {"::ffff:0.0.0.0", true, v6("::ffff:0.0.0.0"), "1F40", "0A", true},
        {"::ffff:0.0.0.1", true, v6("::ffff:0.0.0.1"), "1F40", "0A", false},
        {"::ffff:10.0.0.1", true, v6("::ffff:10.0.0.1"), "1F40", "0A", false},
        {"::2", true, v6("::2"), "1F40", "0A", false},
        {"::101", true, v6("::101"), "1F40", "0A", false},
        {"::127.0.0.1 (compatible, not mapped)", true, v6("::127.0.0.1"), "1F40", "0A", false},
        {"fe80::1", true, v6("fe80::1"), "1F40", "0A", false},
        {"::1, another port", true, v6("::1"), "1F41", "0A", false},
        {"::, not listening", true, v6("::"), "1F40", "01", false},
        {"::ffff:0.0.0.0, not listening", true, v6("::ffff:0.0.0.0"), "1F40", "06", false},
    };
    std::string tcp = kHeader;
    std::string tcp6 = kHeader;
    std::vector<uid_t> reached4;
    std::vector<uid_t> reached6;
    uid_t uid = 1000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string line = entry(row.address, row.port, row.state, static_cast<int>(uid));
        const std::string alone = std::string(kHeader) + line;
        const auto uids = row.tcp6 ? loopbackListenerUids(8000, kHeader, alone)
                                   : loopbackListenerUids(8000, alone, kHeader);
        EXPECT_EQ(uids, row.reached ? std::vector<uid_t>{uid} : std::vector<uid_t>{});
        (row.tcp6 ? tcp6 : tcp) += line;
        if (row.reached)
            (row.tcp6 ? reached6 : reached4).push_back(uid);
        ++uid;
    }
    // Together: each reached listener once, with its own owner, the IPv4 table first; a line
    // that does not read is passed over.
    reached4.insert(reached4.end(), reached6.begin(), reached6.end());
    EXPECT_EQ(loopbackListenerUids(8000, tcp + "garbage line\n", tcp6), reached4);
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
        // An IPv6 socket on the IPv4-mapped any address takes IPv4 loopback connections too.
        {"theirs on IPv4-mapped any", "http://127.0.0.1:8000/v1",
         tables(own, std::string(kHeader) + entry(v6("::ffff:0.0.0.0"), "1F40", "0A", 7)),
         "another user"},
        {"theirs, not listening", "http://127.0.0.1:8000/v1",
         tables(own + entry(v4("127.0.0.1"), "1F40", "01", 7), ""), std::nullopt},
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
            EXPECT_NE(refusal->find("was not sent"), std::string::npos) << *refusal;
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
            EXPECT_EQ(e.kind(), KimiServiceError::Kind::tokenWithheld);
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
