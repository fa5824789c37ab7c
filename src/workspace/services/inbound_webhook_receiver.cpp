#include "workspace/services/inbound_webhook_receiver.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>

#include "core/services/messaging/webhook_signature.h"

namespace velnor {

namespace {

// Set on the lane that serves connections beyond the cap: each is answered 503 at once.
thread_local bool tOverCapacity = false;

void answer(httplib::Response& res, const InboundWebhookResponse& response) {
    res.status = response.status;
    res.set_content(response.body(), "application/json");
}

// cpp-httplib listens with a backlog of five, built into Debian's library: a burst of new
// connections (one request per connection) would overflow it and wait out SYN retransmits of a
// second or more. Listening again on the bound socket raises the backlog.
class Server final : public httplib::Server {
  public:
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

InboundWebhookReceiverError::InboundWebhookReceiverError(std::uint16_t port)
    : Error("portUnavailable",
            "The inbound webhook could not listen on 127.0.0.1:" + std::to_string(port) + ".") {}

// One thread per connection, made when no thread is idle, up to the cap; beyond it a single
// lane answers 503. Threads stay for later connections until the server shuts down.
class InboundWebhookReceiver::ConnectionQueue final : public httplib::TaskQueue {
  public:
    explicit ConnectionQueue(std::size_t maxThreads)
        : maxThreads_(std::max<std::size_t>(maxThreads, 1)) {}

    void enqueue(std::function<void()> job) override {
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
};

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

void InboundWebhookReceiver::configure(httplib::Server& server) {
    // SO_REUSEADDR alone: cpp-httplib's default SO_REUSEPORT would let a second process bind the
    // same port and quietly take half of the bridge's requests.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.set_keep_alive_max_count(1);  // one request per connection
    const auto timeout = options_.readTimeout;
    server.set_read_timeout(timeout);
    server.set_write_timeout(timeout);
    server.set_keep_alive_timeout(std::max<time_t>(
        1, static_cast<time_t>(std::chrono::ceil<std::chrono::seconds>(timeout).count())));
    server.set_payload_max_length(options_.maxPayloadBytes);
    const std::size_t maxConnections = options_.maxConnections;
    server.new_task_queue = [maxConnections] { return new ConnectionQueue(maxConnections); };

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

    const auto route = [this](const httplib::Request& req, httplib::Response& res) {
        if (tOverCapacity)
            return answer(res, InboundWebhookResponse::busy());
        struct Release {
            std::atomic<std::size_t>& inFlight;
            ~Release() { inFlight.fetch_sub(1, std::memory_order_relaxed); }
        } release{inFlight_};
        if (inFlight_.fetch_add(1, std::memory_order_relaxed) >= options_.maxRequestsInFlight)
            return answer(res, InboundWebhookResponse::busy());
        InboundWebhookRequest request{req.method, req.target, std::nullopt, std::nullopt, req.body};
        const std::string timestampHeader(WebhookSignatureVerifier::timestampHeader);
        const std::string signatureHeader(WebhookSignatureVerifier::signatureHeader);
        if (req.has_header(timestampHeader))
            request.timestamp = req.get_header_value(timestampHeader);
        if (req.has_header(signatureHeader))
            request.signature = req.get_header_value(signatureHeader);
        answer(res, handle_(request, shutdown_.get_token()));
    };
    // Every route and method reaches the handler, which owns the answer to each.
    server.Get(".*", route);
    server.Post(".*", route);
    server.Put(".*", route);
    server.Patch(".*", route);
    server.Delete(".*", route);
    server.Options(".*", route);
}

void InboundWebhookReceiver::start() {
    std::lock_guard lock(mutex_);
    if (listening_)
        return;
    auto server = std::make_shared<Server>();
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
