// The inbound webhook at a fixed rate: an open-loop client that sends the harness's pre-signed
// requests (its requests-<n>.tsv files) to 127.0.0.1 on a schedule set by the clock alone, one
// request a connection as the listener answers them, and times each answer from the moment its
// request was due, not from when it could be sent, so a stalled listener shows in the figures
// instead of slowing the client down (no coordinated omission). It sends at most --rate times
// --seconds requests and stops --drain seconds after the last is due, answered or not.
//
//   paced --folder DIR --port N --rate R --seconds S [--max-in-flight M] [--drain D]
//
// prints "PACED rate=... sent=... completed=... p50_us=... p99_us=... p999_us=... max_us=..."
// with the errors and non-2xx answers (by status on PACED_NON_2XX lines); a request unanswered at
// the end counts as an error. held_back counts the requests whose connection began over 1 ms after
// they were due (the in-flight cap was reached or the client itself ran late); their wait is in the
// figures.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Arguments {
    std::filesystem::path folder;
    std::uint16_t port = 18788;
    double rate = 5000;
    double seconds = 30;
    std::size_t maxInFlight = 512;  // under the listener's 1,024 waiting places
    double drain = 10;
};

Arguments parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--folder")
            a.folder = value;
        else if (key == "--port")
            a.port = static_cast<std::uint16_t>(std::atoi(value));
        else if (key == "--rate")
            a.rate = std::atof(value);
        else if (key == "--seconds")
            a.seconds = std::atof(value);
        else if (key == "--max-in-flight")
            a.maxInFlight = std::strtoull(value, nullptr, 10);
        else if (key == "--drain")
            a.drain = std::atof(value);
    }
    if (a.folder.empty() || a.rate <= 0 || a.seconds <= 0 || a.maxInFlight == 0) {
        std::fprintf(stderr,
                     "usage: paced --folder DIR [--port N] [--rate R] [--seconds S] "
                     "[--max-in-flight M] [--drain D]\n");
        std::exit(2);
    }
    return a;
}

// The harness's requests, each a whole HTTP request, up to `limit`.
std::vector<std::string> loadRequests(const std::filesystem::path& folder, std::size_t limit) {
    std::vector<std::string> requests;
    for (int t = 1; requests.size() < limit; ++t) {
        std::ifstream in(folder / ("requests-" + std::to_string(t) + ".tsv"));
        if (!in)
            break;
        for (std::string line; requests.size() < limit && std::getline(in, line);) {
            const auto first = line.find('\t');
            const auto second = line.find('\t', first + 1);
            if (first == std::string::npos || second == std::string::npos)
                continue;
            const std::string body = line.substr(second + 1);
            requests.push_back(
                "POST /inbound/imessage HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Type: application/json\r\nX-Velnor-Timestamp: " +
                line.substr(0, first) +
                "\r\nX-Velnor-Signature: " + line.substr(first + 1, second - first - 1) +
                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        }
    }
    return requests;
}

struct Exchange {
    std::size_t request = 0;
    Clock::time_point due;
    std::size_t written = 0;
    bool connected = false;
    std::string answer;
};

// True once `answer` holds a whole response: its head and Content-Length bytes of body.
bool whole(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    std::size_t length = 0;
    const auto at = answer.find("Content-Length:");
    if (at != std::string::npos && at < end)
        length = std::strtoull(answer.c_str() + at + 15, nullptr, 10);
    return answer.size() >= end + 4 + length;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments a = parse(argc, argv);
    const auto total = static_cast<std::size_t>(a.rate * a.seconds);
    const std::vector<std::string> requests = loadRequests(a.folder, total);
    if (requests.size() < total) {
        std::fprintf(stderr, "paced: %zu requests in %s, %zu needed\n", requests.size(),
                     a.folder.c_str(), total);
        return 2;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(a.port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);

    const int poll = ::epoll_create1(EPOLL_CLOEXEC);
    std::unordered_map<int, Exchange> open;
    open.reserve(a.maxInFlight * 2);
    std::deque<std::pair<std::size_t, Clock::time_point>> waiting;  // due, but at the in-flight cap
    std::vector<std::uint32_t> latencies;
    latencies.reserve(total);
    std::map<std::string, std::size_t> statuses;  // of the non-2xx answers
    std::size_t sent = 0, connectErrors = 0, ioErrors = 0, non2xx = 0, heldBack = 0;
    const auto interval = std::chrono::duration<double>(1.0 / a.rate);
    const auto start = Clock::now();
    const auto dueAt = [&](std::size_t n) {
        return start +
               std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(n));
    };
    const auto stopAt = dueAt(total) + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(a.drain));
    std::size_t scheduled = 0;

    const auto finish = [&](int fd, bool failed) {
        auto& exchange = open.at(fd);
        if (failed) {
            ++ioErrors;
        } else {
            latencies.push_back(static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - exchange.due)
                    .count()));
            if (!exchange.answer.starts_with("HTTP/1.1 2")) {
                ++non2xx;
                ++statuses[exchange.answer.substr(9, 3)];
            }
        }
        ::epoll_ctl(poll, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        open.erase(fd);
    };
    const auto begin = [&](std::size_t n, Clock::time_point due) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0 || (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       errno != EINPROGRESS)) {
            ++connectErrors;
            if (fd >= 0)
                ::close(fd);
            return;
        }
        ++sent;
        open.emplace(fd, Exchange{.request = n, .due = due});
        epoll_event event{.events = EPOLLOUT, .data = {.fd = fd}};
        ::epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event);
    };

    std::vector<epoll_event> events(256);
    while (true) {
        const auto now = Clock::now();
        if (now >= stopAt || (scheduled == total && waiting.empty() && open.empty()))
            break;
        for (; scheduled < total && dueAt(scheduled) <= now; ++scheduled)
            waiting.emplace_back(scheduled, dueAt(scheduled));
        while (!waiting.empty() && open.size() < a.maxInFlight) {
            if (waiting.front().second + std::chrono::milliseconds(1) < now)
                ++heldBack;
            begin(waiting.front().first, waiting.front().second);
            waiting.pop_front();
        }
        // Sleep until the next request is due or a connection is ready, to the microsecond.
        auto wake = scheduled < total ? dueAt(scheduled) : stopAt;
        const auto wait = std::max(Clock::duration::zero(), wake - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        const timespec timeout{.tv_sec = ns / 1'000'000'000, .tv_nsec = ns % 1'000'000'000};
        const int ready =
            ::epoll_pwait2(poll, events.data(), static_cast<int>(events.size()), &timeout, nullptr);
        for (int i = 0; i < ready; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            auto& exchange = open.at(fd);
            if (!exchange.connected) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0) {
                    finish(fd, true);
                    continue;
                }
                exchange.connected = true;
            }
            const std::string& request = requests[exchange.request];
            if (exchange.written < request.size()) {
                const ssize_t wrote = ::send(fd, request.data() + exchange.written,
                                             request.size() - exchange.written, MSG_NOSIGNAL);
                if (wrote < 0 && errno != EAGAIN) {
                    finish(fd, true);
                    continue;
                }
                exchange.written += static_cast<std::size_t>(std::max<ssize_t>(wrote, 0));
                if (exchange.written == request.size()) {
                    epoll_event event{.events = EPOLLIN, .data = {.fd = fd}};
                    ::epoll_ctl(poll, EPOLL_CTL_MOD, fd, &event);
                }
                continue;
            }
            char chunk[4096];
            ssize_t got;
            while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
                exchange.answer.append(chunk, static_cast<std::size_t>(got));
            if (whole(exchange.answer))
                finish(fd, false);
            else if (got == 0 || (got < 0 && errno != EAGAIN))
                finish(fd, true);
        }
    }
    const std::size_t unanswered = open.size() + waiting.size() + (total - scheduled);
    for (auto it = open.begin(); it != open.end(); it = open.erase(it))
        ::close(it->first);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) -> std::uint32_t {
        if (latencies.empty())
            return 0;
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
    };
    std::printf(
        "PACED rate=%.0f sent=%zu completed=%zu achieved_rate=%.0f p50_us=%u p90_us=%u "
        "p99_us=%u p999_us=%u max_us=%u connect_errors=%zu io_errors=%zu unanswered=%zu "
        "non_2xx=%zu held_back=%zu\n",
        a.rate, sent, latencies.size(), static_cast<double>(latencies.size()) / elapsed, at(0.5),
        at(0.9), at(0.99), at(0.999), latencies.empty() ? 0 : latencies.back(), connectErrors,
        ioErrors, unanswered, non2xx, heldBack);
    for (const auto& [status, n] : statuses)
        std::printf("PACED_NON_2XX status=%s count=%zu\n", status.c_str(), n);
    std::fflush(stdout);
    return 0;
}
