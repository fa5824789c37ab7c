#include "tests/support/fixture_http_server.h"

#include <cstdio>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "workspace/services/httplib_request_table.h"

namespace velnor {

// ---- FixtureGate ------------------------------------------------------------------------------

void FixtureGate::release(std::size_t count) {
    {
        std::lock_guard guard(mutex_);
        permits_ += count;
    }
    changed_.notify_all();
}

void FixtureGate::open() {
    {
        std::lock_guard guard(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

void FixtureGate::shut() {
    {
        std::lock_guard guard(mutex_);
        shut_ = true;
    }
    changed_.notify_all();
}

bool FixtureGate::pass(std::chrono::milliseconds limit) {
    std::unique_lock guard(mutex_);
    ++arrivals_;
    changed_.notify_all();
    const bool woke =
        changed_.wait_for(guard, limit, [&] { return shut_ || open_ || permits_ > 0; });
    if (!woke || shut_)
        return false;
    if (!open_)
        --permits_;
    return true;
}

bool FixtureGate::waitForArrivals(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, limit, [&] { return arrivals_ >= count; });
}

// ---- FixtureResponse --------------------------------------------------------------------------

FixtureResponse FixtureResponse::json(int status, const Json& body) {
    FixtureResponse response;
    response.status = status;
    response.body = body.dump();
    response.contentType = "application/json";
    return response;
}

FixtureResponse FixtureResponse::text(int status, std::string body, std::string contentType) {
    FixtureResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

FixtureResponse FixtureResponse::empty(int status) {
    return text(status, "");
}

FixtureResponse FixtureResponse::redirect(int status, std::string location) {
    FixtureResponse response = empty(status);
    response.headers.add("Location", std::move(location));
    return response;
}

FixtureResponse FixtureResponse::stream(std::vector<std::string> chunks, std::string contentType) {
    FixtureResponse response;
    response.chunks = std::move(chunks);
    response.contentType = std::move(contentType);
    return response;
}

FixtureResponse FixtureResponse::sse(const std::vector<std::string>& payloads) {
    std::vector<std::string> chunks;
    for (const auto& payload : payloads)
        chunks.push_back("data: " + payload + "\n\n");
    return stream(std::move(chunks));
}

FixtureResponse& FixtureResponse::withHeader(std::string name, std::string value) {
    headers.add(std::move(name), std::move(value));
    return *this;
}

FixtureResponse& FixtureResponse::gatedBy(std::shared_ptr<FixtureGate> gate) {
    chunkGate = std::move(gate);
    return *this;
}

FixtureResponse& FixtureResponse::headHeldBy(std::shared_ptr<FixtureGate> gate) {
    headGate = std::move(gate);
    return *this;
}

FixtureResponse& FixtureResponse::cutAfterChunks(std::size_t count) {
    cutAfter = count;
    return *this;
}

FixtureResponse& FixtureResponse::withDeclaredLength() {
    declaresLength = true;
    return *this;
}

FixtureResponse& FixtureResponse::endingAtClose() {
    endsAtClose = true;
    return *this;
}

FixtureResponse& FixtureResponse::cutInsideChunk(std::size_t chunk) {
    cutsInsideChunk = true;
    cutAfter = chunk;
    return *this;
}

// ---- RecordedRequest --------------------------------------------------------------------------

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const {
    for (const auto& [n, v] : queryItems)
        if (n == name)
            return v;
    return std::nullopt;
}

Json RecordedRequest::json() const {
    return Json::parse(body);
}

// ---- FixtureHttpServer ------------------------------------------------------------------------

namespace {

// A TLS server with a self-signed certificate for 127.0.0.1, made on the spot.
std::unique_ptr<httplib::Server> makeUntrustedTlsServer() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert)
        throw std::runtime_error("could not make a test certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    char altName[] = "IP:127.0.0.1";
    if (X509_EXTENSION* ext =
            X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, altName)) {
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("could not sign a test certificate");
    auto server = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
    if (!server->is_valid())
        throw std::runtime_error("could not start a TLS test server");
    return server;
}

}  // namespace

struct FixtureHttpServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    mutable std::mutex mutex;
    mutable std::condition_variable received;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::vector<RecordedRequest> recorded;
    std::vector<std::shared_ptr<FixtureGate>> gates;
    bool stopped = false;

    void handle(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record = recordOf(request);
        Handler handler;
        {
            std::lock_guard guard(mutex);
            recorded.push_back(record);
            if (auto it = routes.find({record.method, record.path}); it != routes.end())
                handler = it->second;
        }
        received.notify_all();

        FixtureResponse answer =
            handler ? handler(record) : FixtureResponse::json(404, {{"error", "no route"}});
        {
            std::lock_guard guard(mutex);
            for (const auto& gate : {answer.headGate, answer.chunkGate}) {
                if (!gate)
                    continue;
                if (stopped)
                    gate->shut();
                gates.push_back(gate);
            }
        }
        if (answer.headGate && !answer.headGate->pass()) {
            // The test never let the head go: drop the connection without an answer.
            response.status = 500;
            response.set_header("Connection", "close");
            return;
        }
        write(std::move(answer), response);
    }

    static RecordedRequest recordOf(const httplib::Request& request) {
        RecordedRequest record;
        record.method = request.method;
        record.path = request.path;
        if (const auto q = request.target.find('?'); q != std::string::npos)
            record.query = request.target.substr(q + 1);
        for (const auto& [name, value] : request.params)
            record.queryItems.emplace_back(name, value);
        static const std::set<std::string> synthetic = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR",
                                                        "LOCAL_PORT"};
        for (const auto& [name, value] : request.headers)
            if (!synthetic.contains(name))
                record.headers.add(name, value);
        record.body = request.body;
        record.remotePort = request.remote_port;
        return record;
    }

    static void write(FixtureResponse answer, httplib::Response& response) {
        response.status = answer.status;
        std::string contentType = answer.contentType;
        for (const auto& [name, value] : answer.headers) {
            if (HttpHeaders::namesEqual(name, "Content-Type"))
                contentType = value;
            else
                response.set_header(name, value);
        }
        if (!answer.chunks) {
            if (!answer.body.empty() || answer.status != 204)
                response.set_content(answer.body, contentType);
            return;
        }

        struct Progress {
            std::vector<std::string> chunks;
            std::shared_ptr<FixtureGate> gate;
            std::optional<std::size_t> cutAfter;
            std::size_t next = 0;
        };
        auto progress = std::make_shared<Progress>();
        for (auto& chunk : *answer.chunks)
            if (!chunk.empty())
                progress->chunks.push_back(std::move(chunk));
        if (answer.cutsInsideChunk) {
            // The framing by hand: each chunk's size line, its data and CRLF; the cut chunk
            // declares its whole size and sends half its data.
            const std::size_t cut = answer.cutAfter.value_or(0);
            std::vector<std::string> framed;
            for (std::size_t i = 0; i < progress->chunks.size() && i <= cut; ++i) {
                const auto& data = progress->chunks[i];
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", data.size());
                framed.push_back(size +
                                 (i == cut ? data.substr(0, data.size() / 2) : data + "\r\n"));
            }
            progress->chunks = std::move(framed);
            answer.cutAfter = progress->chunks.size();
            answer.endsAtClose = true;
            response.set_header("Transfer-Encoding", "chunked");
        }
        progress->cutAfter = answer.cutAfter;
        progress->gate = answer.chunkGate;

        // Writes the next chunk; false closes the connection mid-body.
        auto step = [progress](httplib::DataSink& sink) {
            if (progress->cutAfter && progress->next >= *progress->cutAfter)
                return false;
            if (progress->next == progress->chunks.size()) {
                sink.done();
                return true;
            }
            if (progress->gate && !progress->gate->pass())
                return false;
            const std::string& chunk = progress->chunks[progress->next++];
            return sink.write(chunk.data(), chunk.size());
        };
        if (answer.endsAtClose) {
            // The body ends where the server shuts the connection.
            response.set_header("Connection", "close");
            response.set_content_provider(
                contentType, [step](std::size_t, httplib::DataSink& sink) { return step(sink); });
        } else if (answer.declaresLength) {
            std::size_t total = 0;
            for (const auto& chunk : progress->chunks)
                total += chunk.size();
            response.set_content_provider(
                total, contentType,
                [step](std::size_t, std::size_t, httplib::DataSink& sink) { return step(sink); });
        } else {
            response.set_chunked_content_provider(
                contentType, [step](std::size_t, httplib::DataSink& sink) { return step(sink); });
        }
    }
};

FixtureHttpServer::FixtureHttpServer(Scheme scheme) : impl_(std::make_unique<Impl>()) {
    httplib_request_table::buildOnce();
    impl_->tls = scheme == Scheme::httpsUntrusted;
    impl_->server = impl_->tls ? makeUntrustedTlsServer() : std::make_unique<httplib::Server>();
    auto& server = *impl_->server;
    // Enough workers that kept-alive connections and held answers never starve a test.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_keep_alive_max_count(1000);
    // Head and body go out in separate writes; without this, Nagle's algorithm holds the second.
    server.set_tcp_nodelay(true);
    auto handler = [impl = impl_.get()](const httplib::Request& request,
                                        httplib::Response& response) {
        impl->handle(request, response);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        throw std::runtime_error("the fixture server could not bind a port");
    // The socket already listens; connections wait in its backlog until the loop accepts them.
    impl_->thread = std::thread([impl = impl_.get()] { impl->server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost, so wait for the loop (microseconds).
    while (!server.is_running())
        std::this_thread::yield();
}

FixtureHttpServer::~FixtureHttpServer() {
    stop();
}

void FixtureHttpServer::stop() {
    std::vector<std::shared_ptr<FixtureGate>> gates;
    {
        std::lock_guard guard(impl_->mutex);
        if (impl_->stopped)
            return;
        impl_->stopped = true;
        gates = impl_->gates;
    }
    for (const auto& gate : gates)
        gate->shut();
    impl_->server->stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

int FixtureHttpServer::port() const {
    return impl_->port;
}

std::string FixtureHttpServer::baseUrl() const {
    return (impl_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(impl_->port);
}

std::string FixtureHttpServer::url(std::string_view pathAndQuery) const {
    return baseUrl() + std::string(pathAndQuery);
}

void FixtureHttpServer::on(std::string method, std::string path, Handler handler) {
    std::lock_guard guard(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void FixtureHttpServer::on(std::string method, std::string path, FixtureResponse response) {
    on(std::move(method), std::move(path),
       [response = std::move(response)](const RecordedRequest&) { return response; });
}

void FixtureHttpServer::onSequence(std::string method, std::string path,
                                   std::vector<FixtureResponse> responses) {
    if (responses.empty())
        throw std::invalid_argument("onSequence needs at least one response");
    struct Cursor {
        std::mutex mutex;
        std::vector<FixtureResponse> responses;
        std::size_t next = 0;
    };
    auto cursor = std::make_shared<Cursor>();
    cursor->responses = std::move(responses);
    on(std::move(method), std::move(path), [cursor](const RecordedRequest&) {
        std::lock_guard guard(cursor->mutex);
        const std::size_t index = std::min(cursor->next++, cursor->responses.size() - 1);
        return cursor->responses[index];
    });
}

std::vector<RecordedRequest> FixtureHttpServer::requests() const {
    std::lock_guard guard(impl_->mutex);
    return impl_->recorded;
}

std::size_t FixtureHttpServer::requestCount() const {
    std::lock_guard guard(impl_->mutex);
    return impl_->recorded.size();
}

RecordedRequest FixtureHttpServer::lastRequest() const {
    std::lock_guard guard(impl_->mutex);
    if (impl_->recorded.empty())
        throw std::logic_error("the fixture server received no request");
    return impl_->recorded.back();
}

bool FixtureHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock guard(impl_->mutex);
    return impl_->received.wait_for(guard, limit, [&] { return impl_->recorded.size() >= count; });
}

std::size_t FixtureHttpServer::connectionCount() const {
    std::lock_guard guard(impl_->mutex);
    std::set<int> ports;
    for (const auto& request : impl_->recorded)
        ports.insert(request.remotePort);
    return ports.size();
}

}  // namespace velnor
