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
#include <map>
#include <optional>
#include <string_view>

#include "core/services/messaging/inbound_request_framing.h"

namespace velnor {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set on the lane that serves connections beyond the cap: each is answered 503 at once.
thread_local bool tOverCapacity = false;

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

// 200 "OK", 400 "Bad Request", any other status "Not Found".
const char* reasonPhrase(int status) {
    return status == 200 ? "OK" : status == 400 ? "Bad Request" : "Not Found";
}

std::string rendered(const InboundWebhookResponse& response) {
    const std::string body = response.body();
    return "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Writes the whole answer, waiting for the socket no later than the deadline.
void writeAll(int sock, const std::string& bytes, SteadyClock::time_point deadline) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n =
            ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0)
            return;
        pollfd entry{sock, POLLOUT, 0};
        if (::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left, 60'000))) < 0 &&
            errno != EINTR)
            return;
    }
}

// Answers a connection and closes it.
void answerAndClose(int sock, const InboundWebhookResponse& response,
                    SteadyClock::time_point deadline) {
    writeAll(sock, rendered(response), deadline);
    closeGently(sock);
}

// Answers a connection whose request is not handled (beyond a cap, a bad head) and closes it.
void answerUnreadAndClose(int sock, const InboundWebhookResponse& response) {
    const std::string bytes = rendered(response);
    ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    closeGently(sock);
}

}  // namespace

InboundWebhookReceiverError::InboundWebhookReceiverError(std::uint16_t port)
    : Error("portUnavailable",
            "The inbound webhook could not listen on 127.0.0.1:" + std::to_string(port) + ".") {}

// Connections whose request has not fully arrived wait here, on one thread for all of them,
// which reads what they send as it arrives: a connection goes to a thread of the pool only with
// its whole request read, and is answered from here when its head is bad (400) or its declared
// body over the cap (413). It is closed without an answer when its request is not in by the
// read deadline, when more than the buffer limit has arrived without a whole request, or when
// the peer stops sending. When all the places are taken, the connection that has waited longest
// gives its place to the new one (503), so slow senders cannot keep a request that arrives whole
// from being served.
class InboundWebhookReceiver::RequestGate {
  public:
    using Dispatch = std::function<void(int sock, ParsedInboundRequest request)>;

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
        Waiting waiting{{}, now + options_.readTimeout, now};
        if (auto decided = readAndDecide(sock, waiting))
            return act(sock, std::move(*decided));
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
        SteadyClock::time_point since;  // when it was accepted
    };

    enum class Next { dispatch, answer, close };
    struct Decision {
        Next next;
        InboundWebhookResponse response{};
        ParsedInboundRequest request{};
    };

    // Reads what the socket holds now, a chunk of at most 64 KiB at a time, and frames the
    // buffer after each chunk: nothing yet while the request is incomplete and the connection
    // open, else what becomes of it.
    std::optional<Decision> readAndDecide(int sock, Waiting& waiting) const {
        for (;;) {
            const std::size_t at = waiting.bytes.size();
            waiting.bytes.resize(at + 64 * 1024);
            const ssize_t n = ::recv(sock, waiting.bytes.data() + at, 64 * 1024, MSG_DONTWAIT);
            waiting.bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            if (n < 0 && errno == EINTR)
                continue;
            const bool open = n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            auto framing = frameInboundRequest(waiting.bytes, options_.maxPayloadBytes);
            using State = InboundRequestFraming::State;
            switch (framing.state) {
                case State::complete:
                    return Decision{Next::dispatch, {}, std::move(framing.request)};
                case State::badHead:
                    return Decision{Next::answer, {400, {{"error", "bad request"}}}};
                case State::bodyTooLarge:
                    return Decision{Next::answer, InboundWebhookResponse::payloadTooLarge()};
                case State::incomplete:
                    break;
            }
            if (!open || waiting.bytes.size() > options_.maxPayloadBytes)
                return Decision{Next::close};
            if (n < 0)
                return std::nullopt;  // nothing more for now
        }
    }

    // Called once the connection is no longer held: its number may be reused at once.
    void act(int sock, Decision decided) {
        switch (decided.next) {
            case Next::dispatch:
                return dispatch_(sock, std::move(decided.request));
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
                std::optional<Decision> outcome;
                {
                    // Read under the lock (the reads do not wait): a new connection may take
                    // this one's place at any moment, closing it.
                    std::lock_guard lock(mutex_);
                    const auto it = held_.find(sock);
                    if (it == held_.end())
                        continue;
                    if (auto decided = readAndDecide(sock, it->second)) {
                        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
                        outcome = std::move(decided);
                        held_.erase(it);
                    }
                }
                if (outcome)
                    act(sock, std::move(*outcome));
            }
            expire();
        }
    }

    // A request not in by the read deadline is never answered: its connection is closed.
    void expire() {
        std::vector<int> late;
        {
            // Taken out under the lock that found them late, so none is closed (and its number
            // reused) in between.
            std::lock_guard lock(mutex_);
            const auto now = SteadyClock::now();
            for (auto it = held_.begin(); it != held_.end();) {
                if (it->second.deadline <= now) {
                    late.push_back(it->first);
                    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
                    it = held_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const int sock : late)
            ::close(sock);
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

// cpp-httplib's server, used only for its accept loop: each accepted socket is read here, and
// its request is answered by the receiver on a thread of the pool once it has fully arrived.
class InboundWebhookReceiver::Server final : public httplib::Server {
  public:
    explicit Server(InboundWebhookReceiver& receiver) : receiver_(receiver) {}

    // cpp-httplib listens with a backlog of five, built into Debian's library: a burst of new
    // connections (one request per connection) would overflow it and wait out SYN retransmits
    // of a second or more. Listening again on the bound socket raises the backlog.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

    // Set as listening starts, before the first connection; the queue outlives every use.
    void setQueue(ConnectionQueue* queue) { queue_ = queue; }

    // A connection whose whole request has arrived, on a thread of the pool.
    void serve(int sock, ParsedInboundRequest request) {
        if (tOverCapacity)
            return answerUnreadAndClose(sock, InboundWebhookResponse::busy());
        const auto response = receiver_.answer(std::move(request));
        answerAndClose(sock, response, SteadyClock::now() + receiver_.options_.readTimeout);
    }

  private:
    bool process_and_close_socket(socket_t sock) override;

    InboundWebhookReceiver& receiver_;
    ConnectionQueue* queue_ = nullptr;
};

// cpp-httplib's accept loop hands each new connection to enqueue(), whose job only reads what has
// arrived without blocking: it runs there, on the accept thread. A connection whose request is
// whole is dispatched to a thread of its own, made when no thread is idle, up to the cap; beyond it
// a single lane answers 503. Threads stay for later connections until the server shuts down.
class InboundWebhookReceiver::ConnectionQueue final : public httplib::TaskQueue {
  public:
    ConnectionQueue(Server& server, const Options& options)
        : maxThreads_(std::max<std::size_t>(options.maxConnections, 1)),
          gate_(options, [this, &server](int sock, ParsedInboundRequest request) {
              dispatch([&server, sock, request = std::move(request)]() mutable {
                  server.serve(sock, std::move(request));
              });
          }) {}

    RequestGate& gate() { return gate_; }

    void enqueue(std::function<void()> job) override { job(); }

    void dispatch(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        // Every queued job needs an idle thread of its own: one connection may wait for another.
        if (jobs_.size() + 1 > idle_ && threads_.size() >= maxThreads_) {
            overflow_.push_back(std::move(job));
            if (!overflowLane_.joinable())
                overflowLane_ = std::thread([this] { runOverflow(); });
            lock.unlock();
            overflowReady_.notify_one();
            return;
        }
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_) {
            threads_.emplace_back([this] { run(); });
            return;
        }
        // One job wakes one thread, not every idle one, and after the lock is let go, so the
        // woken thread does not at once wait for it.
        lock.unlock();
        jobReady_.notify_one();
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
        for (auto& thread : threads_)
            thread.join();
        if (overflowLane_.joinable())
            overflowLane_.join();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            jobReady_.wait(lock, [&] { return shutdown_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty())
                return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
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
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable overflowReady_;
    std::deque<std::function<void()>> jobs_;
    std::deque<std::function<void()>> overflow_;
    std::vector<std::thread> threads_;
    std::thread overflowLane_;
    std::size_t idle_ = 0;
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

InboundWebhookResponse InboundWebhookReceiver::answer(ParsedInboundRequest parsed) {
    struct Release {
        std::atomic<std::size_t>& inFlight;
        ~Release() { inFlight.fetch_sub(1, std::memory_order_relaxed); }
    } release{inFlight_};
    if (inFlight_.fetch_add(1, std::memory_order_relaxed) >= options_.maxRequestsInFlight)
        return InboundWebhookResponse::busy();
    InboundWebhookRequest request{std::move(parsed.method), std::move(parsed.target),
                                  std::move(parsed.timestamp), std::move(parsed.signature),
                                  std::move(parsed.body)};
    return handle_(request, shutdown_.get_token());
}

void InboundWebhookReceiver::configure(Server& server) {
    // SO_REUSEADDR alone: cpp-httplib's default SO_REUSEPORT would let a second process bind the
    // same port and quietly take half of the bridge's requests.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.new_task_queue = [&server, options = options_] {
        auto* queue = new ConnectionQueue(server, options);
        server.setQueue(queue);
        return queue;
    };
}

void InboundWebhookReceiver::start() {
    std::lock_guard lock(mutex_);
    if (listening_)
        return;
    auto server = std::make_shared<Server>(*this);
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
