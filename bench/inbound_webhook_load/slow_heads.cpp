// Slow heads and slow bodies against the inbound webhook: opens many connections that each send
// one byte of a request head a second and never finish it, and as many that send a whole head
// declaring a 100,000-byte body and then one byte of it a second, and meanwhile sends signed
// requests one at a time, timing each answer. Goal: every signed request answered 200 within a
// second while the slow connections run, none of them refused before its deadline except those
// beyond the listener's waiting places (--waiting-places, 1,024), which give their places to
// newer connections, oldest first. Loopback only, bounded in time; run.sh drives it against the
// harness.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/webhook_signature.h"
#include "loopback_client.h"

namespace {

using namespace velnor;
using load::connectTo;
using load::kSecret;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// One of the harness's linked senders.
constexpr std::string_view kSender = "+15550001000";

// One signed request on a connection of its own: the status and how long the answer took.
std::pair<int, std::chrono::microseconds> signedRequest(std::uint16_t port, int n) {
    const std::string stamp = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                 SystemClock::shared().now().time_since_epoch())
                                                 .count());
    const std::string body = R"({"from":")" + std::string(kSender) +
                             R"(","text":"slow-head probe )" + std::to_string(n) +
                             R"(","chatId":"probe-)" + std::to_string(n) + R"("})";
    const std::string request =
        "POST /inbound/imessage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "X-Velnor-Timestamp: " +
        stamp +
        "\r\nX-Velnor-Signature: " + WebhookSignatureVerifier::sign(asBytes(kSecret), stamp, body) +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const auto started = SteadyClock::now();
    const int fd = connectTo(port);
    if (fd < 0)
        return {0, {}};
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string answer;
    char buffer[1024];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - started);
    ::close(fd);
    const int status = answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : 0;
    return {status, took};
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 18789;
    int connections = 300;
    int slowBodies = 0;
    int probes = 16;
    int waitingPlaces = 1024;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--port")
            port = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
        else if (key == "--connections")
            connections = std::atoi(argv[i + 1]);
        else if (key == "--probes")
            probes = std::atoi(argv[i + 1]);
        else if (key == "--slow-bodies")
            slowBodies = std::atoi(argv[i + 1]);
        else if (key == "--waiting-places")
            waitingPlaces = std::atoi(argv[i + 1]);
    }

    // The slow connections: the start of a head, then one byte a second; or a whole head that
    // declares a large body, then one byte of it a second. Neither needs the secret.
    std::vector<int> slow;
    for (int i = 0; i < connections; ++i) {
        const int fd = connectTo(port);
        if (fd >= 0) {
            ::send(fd, "POST /inbound/imessage HTTP/1.1\r\nX-Slow: ", 41, MSG_NOSIGNAL);
            slow.push_back(fd);
        }
    }
    const std::string bodyHead =
        "POST /inbound/imessage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 100000\r\n\r\n";
    for (int i = 0; i < slowBodies; ++i) {
        const int fd = connectTo(port);
        if (fd >= 0) {
            ::send(fd, bodyHead.data(), bodyHead.size(), MSG_NOSIGNAL);
            slow.push_back(fd);
        }
    }
    std::atomic<bool> done{false};
    std::atomic<int> endedEarly{0};
    std::thread trickle([&] {
        std::vector<bool> open(slow.size(), true);
        while (!done.load()) {
            for (std::size_t i = 0; i < slow.size(); ++i) {
                if (!open[i])
                    continue;
                // The server ending one before its head deadline is a refusal.
                pollfd entry{slow[i], POLLIN, 0};
                if (::poll(&entry, 1, 0) > 0 || ::send(slow[i], "a", 1, MSG_NOSIGNAL) != 1) {
                    open[i] = false;
                    endedEarly.fetch_add(1);
                }
            }
            std::this_thread::sleep_for(1s);
        }
    });

    // Signed requests every 200 ms, well inside the slow connections' head deadline (5 s).
    std::this_thread::sleep_for(500ms);
    std::vector<std::chrono::microseconds> latencies;
    int answered = 0;
    for (int n = 0; n < probes; ++n) {
        const auto [status, took] = signedRequest(port, n);
        answered += status == 200;
        latencies.push_back(took);
        std::this_thread::sleep_for(200ms);
    }
    done = true;
    trickle.join();
    for (const int fd : slow)
        ::close(fd);

    std::sort(latencies.begin(), latencies.end());
    const auto worst = latencies.empty() ? std::chrono::microseconds{} : latencies.back();
    std::printf(
        "SLOW_HEADS connections=%zu slow_bodies=%d ended_early=%d probes=%d answered_200=%d "
        "median_us=%lld max_us=%lld\n",
        slow.size(), slowBodies, endedEarly.load(), probes, answered,
        latencies.empty() ? 0LL : static_cast<long long>(latencies[latencies.size() / 2].count()),
        static_cast<long long>(worst.count()));
    // Past the waiting places the oldest slow connections make room, for the newer slow ones and
    // for each probe that had to wait for its bytes.
    const int beyond = std::max(0, connections + slowBodies - waitingPlaces);
    const bool pass = static_cast<int>(slow.size()) == connections + slowBodies &&
                      endedEarly.load() <= beyond + probes && answered == probes && worst < 1s;
    std::printf("%s\n", pass ? "SLOW_HEADS PASS" : "SLOW_HEADS FAIL");
    return pass ? 0 : 1;
}
