#include "workspace/services/inbound_webhook_receiver.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/platform/concurrency/disk_wait.h"
#include "core/services/messaging/inbound_request_framing.h"
#include "core/services/messaging/webhook_signature.h"
#include "workspace/services/httplib_request_table.h"

namespace velnor {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set on the lane that serves connections beyond the cap: each is answered 503 at once.
thread_local bool tOverCapacity = false;
// The places the request this thread handles holds: one of the in-flight count, until it is
// answered or begins to wait for the disk; and whether it gave its thread's place back so.
struct Places {
    std::atomic<std::size_t>* inFlight = nullptr;
    bool yielded = false;
};
thread_local Places tPlaces;

void answer(httplib::Response& res, const InboundWebhookResponse& response) {
    res.status = response.status;
    if (response.answerSignature)
        res.set_header(std::string(WebhookSignatureVerifier::answerSignatureHeader),
                       *response.answerSignature);
    res.set_content(response.body(), "application/json");
}

// Ends a connection: no more writes, what has arrived read away (up to a bound), then closed.
// Bytes left unread would turn the close into a reset, which can drop the answer at the client.
void closeGently(int sock) {
    ::shutdown(sock, SHUT_WR);
    char sink[16 * 1024];
    for (std::size_t drained = 0; drained < 256 * 1024;) {
        const ssize_t n = ::recv(sock, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0)
            break;
        drained += static_cast<std::size_t>(n);
    }
    ::close(sock);
}

// The registered reason phrases (RFC 9110, and RFC 6585's); a status without one goes out with an
// empty phrase, which HTTP/1.1 allows, rather than a wrong one.
std::string_view reasonPhrase(int status) {
    static constexpr std::pair<int, std::string_view> kPhrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {511, "Network Authentication Required"},
    };
    using Entry = std::pair<int, std::string_view>;
    static_assert(std::ranges::is_sorted(kPhrases, {}, &Entry::first));
    const auto found = std::ranges::lower_bound(kPhrases, status, {}, &Entry::first);
    return found != std::end(kPhrases) && found->first == status ? found->second
                                                                 : std::string_view();
}

// An answer as it goes out: the status line, the type, the length and the close, then the body;
// no other header but the answer's proof when it has one.
std::string renderedAnswer(int status, std::string_view body,
                           const std::optional<std::string>& answerSignature) {
    std::string bytes =
        "HTTP/1.1 " + std::to_string(status) + " " + std::string(reasonPhrase(status)) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n";
    if (answerSignature)
        bytes += std::string(WebhookSignatureVerifier::answerSignatureHeader) + ": " +
                 *answerSignature + "\r\n";
    bytes += "\r\n";
    bytes += body;
    return bytes;
}

// Where the answer cpp-httplib is about to write is rendered instead, for the connection this
// thread serves: cpp-httplib's own status line and headers are not the ones this listener sends.
thread_local std::string* tRendered = nullptr;

// Answers a connection whose request is not handled (beyond a cap, a request refused) and closes
// it.
void answerUnreadAndClose(int sock, const InboundWebhookResponse& response) {
    const std::string bytes =
        renderedAnswer(response.status, response.body(), response.answerSignature);
    ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    closeGently(sock);
}

Arrival arrival(std::string_view bytes, const InboundWebhookReceiver::Options& options,
                bool& headComplete) {
    return inboundRequestArrival(
        bytes, {options.maxHeadBytes, options.maxHeaderLines, options.maxPayloadBytes},
        headComplete);
}

// A connection as cpp-httplib reads and writes it: the bytes the gate read (the whole request),
// then the socket, where every wait ends at one deadline for the answer.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int sock, SteadyClock::time_point deadline, std::string arrived)
        : sock_(sock), deadline_(deadline), buffer_(std::move(arrived)) {}

    bool is_readable() const override { return offset_ < buffer_.size() || wait(POLLIN); }
    bool is_writable() const override { return wait(POLLOUT); }

    ssize_t read(char* ptr, size_t size) override {
        if (offset_ == buffer_.size()) {
            // Past the request: nothing cpp-httplib needs, read only under the deadline.
            if (!wait(POLLIN))
                return -1;
            buffer_.resize(4096);
            const ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
            buffer_.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            offset_ = 0;
            if (n <= 0)
                return n;
        }
        const std::size_t n = std::min(size, buffer_.size() - offset_);
        std::memcpy(ptr, buffer_.data() + offset_, n);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }

    // What cpp-httplib writes is dropped: the answer goes out rendered, through sendAll().
    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }

    void sendAll(std::string_view bytes) const {
        while (!bytes.empty() && wait(POLLOUT)) {
            const ssize_t n = ::send(sock_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return sock_; }

  private:
    // Waits for `events` until the deadline; what is ready when it has passed still counts.
    bool wait(short events) const {
        pollfd entry{sock_, events, 0};
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
            const int n = ::poll(
                &entry, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 && left.count() > 60'000)
                continue;
            return n > 0;
        }
    }

    template <typename Name>
    void address(Name name, std::string& ip, int& port) const {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        char text[INET_ADDRSTRLEN] = {};
        if (name(sock_, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) {
            ip = text;
            port = ntohs(peer.sin_port);
        }
    }

    int sock_;
    SteadyClock::time_point deadline_;
    std::string buffer_;
    std::size_t offset_ = 0;
};

}  // namespace

InboundWebhookReceiverError::InboundWebhookReceiverError(std::uint16_t port)
    : Error("portUnavailable",
            "The inbound webhook could not listen on 127.0.0.1:" + std::to_string(port) + ".") {}

// Connections whose request has not fully arrived wait here, on one thread for all of them,
// which reads what they send as it arrives: a connection goes to a thread of the pool only with
// its whole request read (head and body), and is answered from here when its head is not in by
// the head deadline or its body by the read deadline (408), its head grows too large (431), its
// body passes the cap (413) or its framing cannot be told (400). The peer going closes it. When
// all the places are taken, the connection that has waited longest gives its place to the new
// one (503), so slow senders cannot keep a request that arrives whole from being served.
class InboundWebhookReceiver::RequestGate {
  public:
    using Dispatch = std::function<void(int sock, std::string request)>;

    RequestGate(const Options& options, Dispatch dispatch)
        : options_(options), dispatch_(std::move(dispatch)) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = wake_;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        thread_ = std::thread([this] { run(); });
    }
    ~RequestGate() {
        stop();
        ::close(wake_);
        ::close(epoll_);
    }
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    // A new connection, with what has already been read of it; decided at once when that is
    // enough, else held.
    void admit(int sock) {
        const auto now = SteadyClock::now();
        Waiting waiting{{}, now + options_.headTimeout, false, now};
        const bool open = readAvailable(sock, waiting.bytes);
        if (const auto decided = decide(waiting, open))
            return act(sock, std::move(waiting.bytes), *decided);
        std::unique_lock lock(mutex_);
        if (stopped_ || options_.maxWaitingConnections == 0) {
            const bool stopped = stopped_;
            lock.unlock();
            if (stopped)
                ::close(sock);
            else
                answerUnreadAndClose(sock, InboundWebhookResponse::busy());
            return;
        }
        int evicted = -1;
        if (held_.size() >= options_.maxWaitingConnections) {
            const auto oldest = std::ranges::min_element(
                held_, {}, [](const auto& entry) { return entry.second.since; });
            evicted = oldest->first;
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, evicted, nullptr);
            held_.erase(oldest);
        }
        held_.emplace(sock, std::move(waiting));
        // Edge-triggered: each arrival wakes the gate once, and it then reads all there is.
        // Adding a socket that already has bytes waiting reports them at once.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        event.data.fd = sock;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &event);
        lock.unlock();
        if (evicted >= 0)
            answerUnreadAndClose(evicted, InboundWebhookResponse::busy());
        wake();  // the earliest deadline may have changed
    }

    // Closes what it holds; what is handed to it afterwards is closed at once.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopped_)
                return;
            stopped_ = true;
        }
        wake();
        thread_.join();
        for (const auto& [sock, waiting] : held_)
            ::close(sock);
        held_.clear();
    }

  private:
    struct Waiting {
        std::string bytes;
        SteadyClock::time_point deadline;
        bool headComplete;
        SteadyClock::time_point since;  // when it was accepted
    };

    // The most a connection may send before its request must be complete: the largest head,
    // and a chunked body's largest encoding.
    std::size_t readLimit() const {
        return options_.maxHeadBytes + 4 + 2 * options_.maxPayloadBytes + 1024 + 1;
    }

    // Appends what the socket holds now, up to the read limit; false when the peer has gone or
    // finished sending.
    bool readAvailable(int sock, std::string& bytes) const {
        const std::size_t limit = readLimit();
        while (bytes.size() < limit) {
            const std::size_t at = bytes.size();
            bytes.resize(std::min(limit, at + 64 * 1024));
            const ssize_t n = ::recv(sock, bytes.data() + at, bytes.size() - at, MSG_DONTWAIT);
            bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            if (n == 0)
                return false;
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        return true;
    }

    // What becomes of a connection with what it has sent: nothing yet while its request is
    // incomplete and it is open (a connection whose head has come in now gets the read deadline
    // for its body), else handed on, answered or closed.
    enum class Next { dispatch, answer, close };
    struct Decision {
        Next next;
        InboundWebhookResponse response{};
    };
    std::optional<Decision> decide(Waiting& waiting, bool open) const {
        const bool hadHead = waiting.headComplete;
        switch (arrival(waiting.bytes, options_, waiting.headComplete)) {
            case Arrival::complete:
                return Decision{Next::dispatch};
            case Arrival::headTooLarge:
                return Decision{Next::answer, InboundWebhookResponse::headerTooLarge()};
            case Arrival::bodyTooLarge:
                return Decision{Next::answer, InboundWebhookResponse::payloadTooLarge()};
            case Arrival::badFraming:
                return Decision{Next::answer, {400, {{"error", "bad request"}}}};
            case Arrival::incomplete:
                break;
        }
        if (!open)
            return Decision{Next::close};
        if (waiting.headComplete && !hadHead)
            waiting.deadline = SteadyClock::now() + options_.readTimeout;
        return std::nullopt;
    }

    // Called once the connection is no longer held: its number may be reused at once.
    void act(int sock, std::string bytes, const Decision& decided) {
        switch (decided.next) {
            case Next::dispatch:
                return dispatch_(sock, std::move(bytes));
            case Next::answer:
                return answerUnreadAndClose(sock, decided.response);
            case Next::close:
                ::close(sock);
                return;
        }
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    }

    void run() {
        std::array<epoll_event, 64> events{};
        for (;;) {
            int timeout = -1;
            {
                std::lock_guard lock(mutex_);
                if (stopped_)
                    return;
                const auto now = SteadyClock::now();
                for (const auto& [sock, waiting] : held_) {
                    const auto left =
                        std::chrono::ceil<std::chrono::milliseconds>(waiting.deadline - now)
                            .count();
                    const int ms = static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
                    timeout = timeout < 0 ? ms : std::min(timeout, ms);
                }
            }
            const int ready =
                ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
            for (int i = 0; i < ready; ++i) {
                const int sock = events[static_cast<std::size_t>(i)].data.fd;
                if (sock == wake_) {
                    std::uint64_t count = 0;
                    [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
                    continue;
                }
                std::optional<std::pair<std::string, Decision>> outcome;
                {
                    // Read under the lock (the reads do not wait): a new connection may take
                    // this one's place at any moment, closing it.
                    std::lock_guard lock(mutex_);
                    const auto it = held_.find(sock);
                    if (it == held_.end())
                        continue;
                    const bool open = readAvailable(sock, it->second.bytes);
                    if (auto decided = decide(it->second, open)) {
                        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
                        outcome.emplace(std::move(it->second.bytes), *decided);
                        held_.erase(it);
                    }
                }
                if (outcome)
                    act(sock, std::move(outcome->first), outcome->second);
            }
            expire();
        }
    }

    void expire() {
        std::vector<std::pair<int, bool>> late;  // socket, whether its head had come in
        {
            // Taken out under the lock that found them late, so none is closed (and its number
            // reused) in between.
            std::lock_guard lock(mutex_);
            const auto now = SteadyClock::now();
            for (auto it = held_.begin(); it != held_.end();) {
                if (it->second.deadline <= now) {
                    late.emplace_back(it->first, it->second.headComplete);
                    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
                    it = held_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const auto& [sock, headComplete] : late)
            answerUnreadAndClose(sock, headComplete ? InboundWebhookResponse::bodyTooSlow()
                                                    : InboundWebhookResponse::headTooSlow());
    }

    const Options options_;
    Dispatch dispatch_;
    int epoll_ = -1;
    int wake_ = -1;
    std::mutex mutex_;
    std::map<int, Waiting> held_;
    bool stopped_ = false;
    std::thread thread_;
};

// cpp-httplib's server with our own handling of each accepted socket: its whole request is read
// before a thread is spent on it, and cpp-httplib parses and answers it from those bytes.
class InboundWebhookReceiver::Server final : public httplib::Server {
  public:
    // Options, spelt in full: cpp-httplib's server has a member function of that name.
    explicit Server(const InboundWebhookReceiver::Options& options) : options_(options) {
        httplib_request_table::buildOnce();
    }

    // cpp-httplib listens with a backlog of five, built into Debian's library: a burst of new
    // connections (one request per connection) would overflow it and wait out SYN retransmits
    // of a second or more. Listening again on the bound socket raises the backlog.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

    // Set as listening starts, before the first connection; the queue outlives every use.
    void setQueue(ConnectionQueue* queue) { queue_ = queue; }

    // A connection whose whole request has arrived, on a thread of the pool.
    void serve(int sock, std::string request) {
        if (tOverCapacity)
            return answerUnreadAndClose(sock, InboundWebhookResponse::busy());
        ConnectionStream stream(sock, SteadyClock::now() + options_.readTimeout,
                                std::move(request));
        std::string rendered;
        tRendered = &rendered;
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        tRendered = nullptr;
        stream.sendAll(rendered);
        closeGently(sock);
    }

  private:
    bool process_and_close_socket(socket_t sock) override;

    const InboundWebhookReceiver::Options options_;
    ConnectionQueue* queue_ = nullptr;
};

// cpp-httplib's accept loop hands each new connection to enqueue(), whose job only reads what has
// arrived without blocking: it runs there, on the accept thread. A connection whose request is
// whole is dispatched to a thread of its own, made when no thread is idle, up to the cap; beyond it
// a single lane answers 503, as does a connection whose thread the system refuses to make. A
// request whose handler has come to its last writes (OnlyTheAnswerLeft) and waits for the disk to
// hold them has done its work (only their flush is left, which a stalled device can hold for a
// tenth of a second while requests keep coming): from then on it holds neither its thread's place
// nor its in-flight place, which the next connections take, and up to `maxDiskWaits` threads are
// made beyond the cap for that. A wait before the last writes (an activation's entry, a send's)
// keeps both: an agent run may follow it. Threads stay for later connections until the server
// shuts down, but for those beyond the cap, which end once they are idle.
class InboundWebhookReceiver::ConnectionQueue final : public httplib::TaskQueue,
                                                      private DiskWaitListener {
  public:
    ConnectionQueue(Server& server, const Options& options)
        : maxThreads_(std::max<std::size_t>(options.maxConnections, 1)),
          maxDiskWaits_(options.maxDiskWaits),
          gate_(options, [this, &server](int sock, std::string request) {
              dispatch([&server, sock, request = std::move(request)]() mutable {
                  server.serve(sock, std::move(request));
              });
          }) {}

    RequestGate& gate() { return gate_; }

    void enqueue(std::function<void()> job) override { job(); }

    void dispatch(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        auto ended = std::exchange(ended_, {});
        // Every queued job needs an idle thread of its own: one connection may wait for another.
        if (jobs_.size() + 1 > idle_ && !mayAddThread()) {
            overflow(lock, std::move(job));
            joinEnded(ended);
            return;
        }
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_) {
            // The thread starts by taking the lock, so its place in the list is set before it
            // reads it.
            const auto place = threads_.emplace(threads_.end());
            try {
                *place = std::thread([this, place] { run(place); });
            } catch (const std::system_error&) {
                // Out of threads (a task limit): the connection is turned away, not the app.
                threads_.erase(place);
                auto refused = std::move(jobs_.back());
                jobs_.pop_back();
                overflow(lock, std::move(refused));
                joinEnded(ended);
                return;
            }
            lock.unlock();
            joinEnded(ended);
            return;
        }
        // One job wakes one thread, not every idle one, and after the lock is let go, so the
        // woken thread does not at once wait for it.
        lock.unlock();
        jobReady_.notify_one();
        joinEnded(ended);
    }

    void shutdown() override {
        // Nothing is handed over from the gate once the threads are being joined.
        gate_.stop();
        {
            std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        jobReady_.notify_all();
        overflowReady_.notify_all();
        // A thread that ends meanwhile moves itself to `ended_`: both lists are taken once all
        // have ended, each thread joined once.
        std::list<std::thread> all;
        {
            std::unique_lock lock(mutex_);
            allEnded_.wait(lock, [&] { return threads_.empty(); });
            all = std::exchange(ended_, {});
        }
        joinEnded(all);
        if (overflowLane_.joinable())
            overflowLane_.join();
    }

  private:
    using Threads = std::list<std::thread>;

    // Under `mutex_`: a thread may be made for a job when fewer than the cap serve (those whose
    // request waits for the disk do not count) and the threads beyond the cap stay within the
    // disk waits'.
    bool mayAddThread() const {
        return threads_.size() - yielded_ < maxThreads_ &&
               threads_.size() < maxThreads_ + maxDiskWaits_;
    }

    // Hands `job` to the lane that answers 503, and lets `lock` go. Without a lane (the system
    // refused even that thread) it is answered here, which reads nothing and so does not block.
    void overflow(std::unique_lock<std::mutex>& lock, std::function<void()> job) {
        if (!overflowLane_.joinable()) {
            try {
                overflowLane_ = std::thread([this] { runOverflow(); });
            } catch (const std::system_error&) {
                lock.unlock();
                tOverCapacity = true;
                job();
                tOverCapacity = false;
                return;
            }
        }
        overflow_.push_back(std::move(job));
        lock.unlock();
        overflowReady_.notify_one();
    }

    static void joinEnded(Threads& ended) {
        for (auto& thread : ended)
            thread.join();
    }

    // Its first wait for the disk once only its answer is left: the request gives both places
    // back for the rest of it. Were they taken back as each wait ends, a flush that ends hundreds
    // of waits at once would fill both caps with requests that only have their answers left to
    // send.
    void diskWaitBegins() noexcept override {
        if (!onlyTheAnswerLeft() || std::exchange(tPlaces.yielded, true))
            return;
        if (auto* inFlight = std::exchange(tPlaces.inFlight, nullptr))
            inFlight->fetch_sub(1, std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        ++yielded_;
    }

    void diskWaitEnds() noexcept override {}

    void run(Threads::iterator place) {
        setDiskWaitListener(this);
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            jobReady_.wait(lock, [&] { return shutdown_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty())
                break;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // what the connection held goes before the lock is taken
            lock.lock();
            if (std::exchange(tPlaces.yielded, false))
                --yielded_;
            // One made while others waited for the disk is not kept once it is idle.
            if (threads_.size() > maxThreads_ && jobs_.empty() && !shutdown_)
                break;
        }
        // Joined by the next dispatch or by the shutdown, which waits for the last to get here.
        ended_.splice(ended_.end(), threads_, place);
        if (threads_.empty())
            allEnded_.notify_all();
    }

    void runOverflow() {
        tOverCapacity = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            overflowReady_.wait(lock, [&] { return shutdown_ || !overflow_.empty(); });
            if (overflow_.empty())
                return;
            auto job = std::move(overflow_.front());
            overflow_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t maxThreads_;
    const std::size_t maxDiskWaits_;
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable overflowReady_;
    std::condition_variable allEnded_;
    std::deque<std::function<void()>> jobs_;
    std::deque<std::function<void()>> overflow_;
    Threads threads_;  // running
    Threads ended_;    // returned from run(), not yet joined
    std::thread overflowLane_;
    std::size_t idle_ = 0;
    std::size_t yielded_ = 0;  // threads whose request gave its places back
    bool shutdown_ = false;
    RequestGate gate_;  // last: it starts handing over as soon as it is made
};

bool InboundWebhookReceiver::Server::process_and_close_socket(socket_t sock) {
    queue_->gate().admit(sock);
    return true;
}

InboundWebhookReceiver::InboundWebhookReceiver(Handle handle, Options options)
    : handle_(std::move(handle)), options_(options) {}

InboundWebhookReceiver::~InboundWebhookReceiver() {
    stop();
    shutdown_.request_stop();
    std::vector<Listening> retired;
    {
        std::lock_guard lock(mutex_);
        retired = std::move(retired_);
    }
    for (auto& listening : retired)
        if (listening.thread.joinable())
            listening.thread.join();
}

void InboundWebhookReceiver::configure(Server& server) {
    // SO_REUSEADDR alone: cpp-httplib's default SO_REUSEPORT would let a second process bind the
    // same port and quietly take half of the bridge's requests.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.set_keep_alive_max_count(1);  // one request per connection
    server.set_payload_max_length(options_.maxPayloadBytes);
    server.new_task_queue = [&server, options = options_] {
        auto* queue = new ConnectionQueue(server, options);
        server.setQueue(queue);
        return queue;
    };

    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        if (!tRendered)
            return;
        const std::string header(WebhookSignatureVerifier::answerSignatureHeader);
        std::optional<std::string> signature;
        if (res.has_header(header))
            signature = res.get_header_value(header);
        *tRendered = renderedAnswer(res.status, res.body, signature);
    });

    // Statuses cpp-httplib sets itself (a bad head, an oversized payload) get a JSON body too.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            answer(res, res.status == 413 ? InboundWebhookResponse::payloadTooLarge()
                        : res.status == 404
                            ? InboundWebhookResponse::notFound()
                            : InboundWebhookResponse{res.status, {{"error", "bad request"}}});
            return httplib::Server::HandlerResponse::Handled;
        }));

    const auto route = [this](const httplib::Request& req, std::string body,
                              httplib::Response& res) {
        if (tOverCapacity)
            return answer(res, InboundWebhookResponse::busy());
        // The place is given back as the request is answered, or as it begins to wait for the
        // disk (ConnectionQueue).
        struct Release {
            ~Release() {
                if (auto* inFlight = std::exchange(tPlaces.inFlight, nullptr))
                    inFlight->fetch_sub(1, std::memory_order_relaxed);
            }
        } release;
        tPlaces.inFlight = &inFlight_;
        if (inFlight_.fetch_add(1, std::memory_order_relaxed) >= options_.maxRequestsInFlight)
            return answer(res, InboundWebhookResponse::busy());
        InboundWebhookRequest request{req.method, req.target, std::nullopt, std::nullopt,
                                      std::move(body)};
        const std::string timestampHeader(WebhookSignatureVerifier::timestampHeader);
        const std::string signatureHeader(WebhookSignatureVerifier::signatureHeader);
        if (req.has_header(timestampHeader))
            request.timestamp = req.get_header_value(timestampHeader);
        if (req.has_header(signatureHeader))
            request.signature = req.get_header_value(signatureHeader);
        answer(res, handle_(request, shutdown_.get_token()));
    };

    // Runs once the head is read, before any of the body: a body declared over the cap is
    // refused unread, and a request that is not a POST, or a POST without a length, reaches the
    // handler with an empty body, nothing read. Every route and method reaches the handler,
    // which owns the answer to each.
    const std::size_t cap = options_.maxPayloadBytes;
    server.set_pre_routing_handler([route, cap](const httplib::Request& req,
                                                httplib::Response& res) {
        using R = httplib::Server::HandlerResponse;
        if (req.has_header("Content-Length")) {
            const std::string declared = req.get_header_value("Content-Length");
            std::uint64_t length = 0;
            const auto [end, error] =
                std::from_chars(declared.data(), declared.data() + declared.size(), length);
            if (error == std::errc::result_out_of_range || (error == std::errc() && length > cap)) {
                answer(res, InboundWebhookResponse::payloadTooLarge());
                return R::Handled;
            }
        }
        const bool chunked =
            ::strcasecmp(req.get_header_value("Transfer-Encoding").c_str(), "chunked") == 0;
        if (req.method != "POST" || (!chunked && !req.has_header("Content-Length"))) {
            route(req, {}, res);
            return R::Handled;
        }
        if (req.is_multipart_form_data()) {
            answer(res, InboundWebhookResponse::badRequest());
            return R::Handled;
        }
        return R::Unhandled;
    });
    // The body is taken as it is read, chunked or not, and reading stops the moment it passes
    // the cap.
    server.Post(".*", [route, cap](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& read) {
        std::string body;
        bool overCap = false;
        const bool whole = read([&](const char* data, std::size_t size) {
            if (body.size() + size > cap) {
                overCap = true;
                return false;
            }
            body.append(data, size);
            return true;
        });
        if (overCap)
            return answer(res, InboundWebhookResponse::payloadTooLarge());
        if (!whole)
            return answer(res, InboundWebhookResponse{400, {{"error", "bad request"}}});
        route(req, std::move(body), res);
    });
}

void InboundWebhookReceiver::start() {
    std::lock_guard lock(mutex_);
    if (listening_)
        return;
    auto server = std::make_shared<Server>(options_);
    configure(*server);
    int port = options_.port;
    if (port == 0)
        port = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0)
        throw InboundWebhookReceiverError(options_.port);
    server->widenBacklog();
    auto listening = std::make_unique<Listening>();
    listening->server = server;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    listening->thread = std::thread([server, ended] {
        server->listen_after_bind();
        ended->store(true);
    });
    // cpp-httplib's stop() does nothing until the accept loop runs, so a stop right after this
    // start would leave the loop listening for good: wait for it (a fraction of a millisecond).
    while (!server->is_running() && !ended->load())
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    listening_ = std::move(listening);
    boundPort_ = static_cast<std::uint16_t>(port);
}

void InboundWebhookReceiver::stop() {
    std::lock_guard lock(mutex_);
    if (!listening_)
        return;
    listening_->server->stop();
    retired_.push_back(std::move(*listening_));
    listening_.reset();
    boundPort_ = 0;
}

bool InboundWebhookReceiver::isListening() const {
    std::lock_guard lock(mutex_);
    return listening_ != nullptr;
}

std::uint16_t InboundWebhookReceiver::port() const {
    std::lock_guard lock(mutex_);
    return boundPort_;
}

}  // namespace velnor
