#pragma once

// A scriptable HTTP server on 127.0.0.1 for tests that exercise real HTTP:
//
//   FixtureHttpServer server;
//   server.on("POST", "/auth/v1/token", [](const RecordedRequest& request) {
//       return FixtureResponse::json(200, {{"access_token", "a"}});
//   });
//   CurlHttpTransport transport;
//   auto response = transport.send({.method = "POST", .url = server.url("/auth/v1/token")}, {});
//   EXPECT_EQ(server.lastRequest().header("apikey"), "k");
//
// Streamed answers go out chunk by chunk; a FixtureGate lets the test release them one at a time,
// so nothing in a test has to sleep.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/http/http_transport.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// A turnstile between the test and a server thread. The server calls `pass` before each step it
// was told to hold (sending the head or a chunk); the test lets steps through with `release`.
class FixtureGate {
  public:
    static constexpr std::chrono::milliseconds kDefaultWait{10'000};

    // Lets `count` more steps through.
    void release(std::size_t count = 1);
    // Lets every step through from now on.
    void open();
    // Fails every waiting and future step (the server then cuts the connection).
    void shut();

    // Server side: true once a step may go on; false when shut or after `limit`.
    bool pass(std::chrono::milliseconds limit = kDefaultWait);
    // Test side: waits until `count` steps in total have arrived at the gate (passed or waiting).
    bool waitForArrivals(std::size_t count, std::chrono::milliseconds limit = kDefaultWait);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t permits_ = 0;
    std::size_t arrivals_ = 0;
    bool open_ = false;
    bool shut_ = false;
};

struct FixtureResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    std::string contentType = "text/plain";

    // When set, the body is these chunks, each written (and flushed) on its own with chunked
    // transfer encoding. Empty chunks are skipped: an empty chunk would end the body.
    std::optional<std::vector<std::string>> chunks;
    // Declare the total length of the chunks instead of using chunked encoding.
    bool declaresLength = false;
    // Neither a length nor chunked encoding: "Connection: close", and the body ends when the
    // server shuts the connection (after the last chunk, or where cutAfter says).
    bool endsAtClose = false;
    // Chunked encoding written out by hand, and the connection shut halfway through the data of
    // chunk number `cutAfter` (0-based): the body ends inside a chunk.
    bool cutsInsideChunk = false;
    // Close the connection after this many chunks instead of ending the body properly.
    std::optional<std::size_t> cutAfter;
    // Each chunk waits for one pass of this gate.
    std::shared_ptr<FixtureGate> chunkGate;
    // The head (status and headers) waits for one pass of this gate.
    std::shared_ptr<FixtureGate> headGate;

    static FixtureResponse json(int status, const Json& body);
    static FixtureResponse text(int status, std::string body,
                                std::string contentType = "text/plain");
    static FixtureResponse empty(int status);
    static FixtureResponse redirect(int status, std::string location);
    static FixtureResponse stream(std::vector<std::string> chunks,
                                  std::string contentType = "text/event-stream");
    // Server-sent events, one chunk each: "data: <payload>\n\n".
    static FixtureResponse sse(const std::vector<std::string>& payloads);

    FixtureResponse& withHeader(std::string name, std::string value);
    FixtureResponse& retryAfter(std::string value) { return withHeader("Retry-After", value); }
    FixtureResponse& gatedBy(std::shared_ptr<FixtureGate> gate);
    FixtureResponse& headHeldBy(std::shared_ptr<FixtureGate> gate);
    FixtureResponse& cutAfterChunks(std::size_t count);
    FixtureResponse& withDeclaredLength();
    FixtureResponse& endingAtClose();
    FixtureResponse& cutInsideChunk(std::size_t chunk);
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;                                            // the raw query, without "?"
    std::vector<std::pair<std::string, std::string>> queryItems;  // decoded, in order
    HttpHeaders headers;
    std::string body;
    int remotePort = 0;  // tells connections apart

    std::optional<std::string> header(std::string_view name) const { return headers.value(name); }
    std::optional<std::string> queryValue(std::string_view name) const;
    // The body as JSON; throws when it is not.
    Json json() const;
};

class FixtureHttpServer {
  public:
    using Handler = std::function<FixtureResponse(const RecordedRequest&)>;

    enum class Scheme {
        http,
        // TLS with a freshly made self-signed certificate that no client trusts: for checking
        // that clients verify certificates.
        httpsUntrusted,
    };

    // Listens on 127.0.0.1 on a free port at once.
    explicit FixtureHttpServer(Scheme scheme = Scheme::http);
    // Shuts every gate in use and stops.
    ~FixtureHttpServer();

    FixtureHttpServer(const FixtureHttpServer&) = delete;
    FixtureHttpServer& operator=(const FixtureHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" (https for a TLS server)
    std::string baseUrl() const;
    // baseUrl() + pathAndQuery
    std::string url(std::string_view pathAndQuery) const;

    // Routes by method and exact path (the query is not part of the match). A later route for the
    // same method and path replaces the earlier one. Unrouted requests get 404 (and are recorded).
    // Methods: GET (which also answers HEAD), POST, PUT, PATCH, DELETE and OPTIONS.
    void on(std::string method, std::string path, Handler handler);
    void on(std::string method, std::string path, FixtureResponse response);
    // Answers in this order; the last one repeats.
    void onSequence(std::string method, std::string path, std::vector<FixtureResponse> responses);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    RecordedRequest lastRequest() const;
    // Waits until `count` requests have been received (before their answers are sent).
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds limit = FixtureGate::kDefaultWait) const;
    // How many distinct client connections the recorded requests came over.
    std::size_t connectionCount() const;

    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace velnor
