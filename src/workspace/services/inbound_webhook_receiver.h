#pragma once

// The local HTTP listener through which outside texts arrive: the iMessage bridge posts one
// request per message to 127.0.0.1 (IPv4 loopback only) and gets the handler's JSON answer. It is
// cpp-httplib's server with one request per connection and these limits, each answered at once:
// - a connection's whole request, head and body, is read as it arrives on one thread for all
//   connections, without a thread of its own: its head within a head deadline (408 after it,
//   whatever it trickles) and a head size and header count (431 beyond them), its body within
//   the read deadline of its head (408) and the cap (413 as soon as it passes it, chunked or
//   not). Only the framing is looked at there (where the head ends, the body's length or
//   chunks); cpp-httplib parses the request from those bytes on the worker;
// - a thread per connection with a whole request, up to a cap: a request may wait out an agent
//   run and an approval of up to ten minutes while the text that ends that wait arrives as
//   another request, so a small fixed pool could deadlock. Connections beyond the served cap and
//   requests beyond the in-flight cap are answered 503 without being read. With every waiting
//   place taken, the connection that has waited longest without finishing its request is
//   answered 503 and closed to make room, so a request that arrives whole is still served;
// - a request whose handler has come to its last writes and waits for the disk to hold them
//   (a DiskWait within OnlyTheAnswerLeft: its work is done, its answer waits for the flush) gives
//   its thread's and its in-flight place to the next for the rest of it, up to a bound of threads
//   beyond the cap: a stalled disk turns nothing away that the machine can take, and nothing is
//   answered before the disk holds it. A wait for the disk earlier on keeps both places;
// - a connection whose thread the system will not make is answered 503.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include <functional>
#include "core/foundation/error.h"

#include "core/services/messaging/inbound_webhook_wire.h"

namespace httplib {
class Server;
}

namespace velnor {

class InboundWebhookReceiverError : public Error {
  public:
    explicit InboundWebhookReceiverError(std::uint16_t port);
};

class InboundWebhookReceiver {
  public:
    static constexpr std::uint16_t defaultPort = 8788;

    struct Options {
        std::uint16_t port = defaultPort;  // 0: any free port (tests)
        // The whole request head must arrive within this time of the connection.
        std::chrono::milliseconds headTimeout{std::chrono::seconds(5)};
        // The body within this time of the head, and the answer's writing within this time of
        // the whole request.
        std::chrono::milliseconds readTimeout{std::chrono::seconds(10)};
        std::size_t maxWaitingConnections = 1024;  // waiting for their whole request
        std::size_t maxConnections = 256;          // being served, a thread each
        std::size_t maxRequestsInFlight = 128;
        // Threads beyond `maxConnections` made while as many requests wait for the disk to hold
        // what they wrote: a request that has come to that wait holds no place of either cap.
        std::size_t maxDiskWaits = 1024;
        std::size_t maxPayloadBytes = std::size_t{128} * 1024;
        std::size_t maxHeadBytes = std::size_t{16} * 1024;
        std::size_t maxHeaderLines = 64;
    };

    // What answers one framed request (the webhook handler); called on the connection's thread.
    using Handle =
        std::function<InboundWebhookResponse(const InboundWebhookRequest&, std::stop_token)>;

    InboundWebhookReceiver(Handle handle, Options options);
    // Stops listening and waits for the connections still open; their runs are told to stop.
    ~InboundWebhookReceiver();
    InboundWebhookReceiver(const InboundWebhookReceiver&) = delete;
    InboundWebhookReceiver& operator=(const InboundWebhookReceiver&) = delete;

    // Binds at once and listens; throws InboundWebhookReceiverError when the port cannot be had
    // (taken by another process). Does nothing while started.
    void start();
    // Stops listening without waiting: requests being handled still get their answers. Does
    // nothing while stopped.
    void stop();

    bool isListening() const;
    // The port listened on; 0 while stopped.
    std::uint16_t port() const;
    // The port it was made for (0: any free port).
    std::uint16_t configuredPort() const { return options_.port; }

  private:
    struct Listening {
        std::shared_ptr<httplib::Server> server;
        std::thread thread;
    };
    class ConnectionQueue;
    class RequestGate;
    class Server;

    void configure(Server& server);

    Handle handle_;
    Options options_;
    std::stop_source shutdown_;
    mutable std::mutex mutex_;
    std::unique_ptr<Listening> listening_;
    std::uint16_t boundPort_ = 0;
    std::vector<Listening> retired_;  // stopped servers whose connections may still be open
    // Every connection thread counts itself in and out: a counter, not a lock they queue on.
    std::atomic<std::size_t> inFlight_ = 0;
};

}  // namespace velnor
