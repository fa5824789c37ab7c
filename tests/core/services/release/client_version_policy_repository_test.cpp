// The policy fetch over real HTTP against a loopback server. The repository only talks to https
// backends; the test transport carries its requests to the loopback server unchanged otherwise.
#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/services/release/client_version_policy_repository.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using Code = ClientVersionPolicyErrorCode;
constexpr auto kLinux = ClientVersionPlatform::linuxDesktop;
constexpr const char* kBackend = "https://proj.example.co";
const std::string kPath = "/rest/v1/rpc/get_client_version_policy";

// Sends what is addressed to kBackend to the loopback server instead.
class LoopbackTransport final : public HttpTransport {
  public:
    explicit LoopbackTransport(std::string loopbackBase) : loopbackBase_(std::move(loopbackBase)) {}

    // Works on a copy in which the URL alone may change, so timeout, redirect setting, size cap
    // and headers reach curl as the repository set them. For example, kBackend followed by kPath
    // becomes the loopback base followed by kPath.
    std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token stop) override {
        HttpRequest rebased = request;
        const std::string_view backend = kBackend;
        // A URL with any other beginning goes to curl as it stands.
        if (rebased.url.starts_with(backend))
            rebased.url = loopbackBase_ + rebased.url.substr(backend.size());
        return curl_.open(rebased, stop);
    }

  private:
    std::string loopbackBase_;
    CurlHttpTransport curl_;
};

// A complete, valid policy. Tests that expect a refusal send it too, so that the refusal must come
// from the status, media type or redirect and not from the record.
std::string policyBody() {
    return R"({"schema_version":1,"revision":3,"platform":"linux","mode":"enforce",)"
           R"("minimum_short_version":"0.1.0","minimum_build":1,"update_url":null,)"
           R"("updated_at":"2026-05-01T12:30:00Z"})";
}

// The server must stay declared before the repository: members are initialized in that order, and
// the repository's transport is built from the address of the running server.
struct Harness {
    FixtureHttpServer server;
    ClientVersionPolicyRepository repository{{kBackend, "anon-key"},
                                             std::make_shared<LoopbackTransport>(server.baseUrl())};

    // Returns nullopt when the fetch succeeds and drops the policy itself. An exception of another
    // type is not caught here and fails the calling test.
    std::optional<Code> fetchError(std::stop_token stop = {}) {
        try {
            repository.fetchPolicy(kLinux, stop);
        } catch (const ClientVersionPolicyError& error) {
            return error.kind();
        }
        return std::nullopt;
    }
};

TEST(ClientVersionPolicyRepository, PostsThePlatformWithThePublicKeyAndDecodesThePolicy) {
    Harness h;
    h.server.on("POST", kPath, FixtureResponse::text(200, policyBody(), "application/json"));
    const auto policy = h.repository.fetchPolicy(kLinux, {});
    EXPECT_EQ(policy.revision, 3u);
    EXPECT_EQ(policy.minimumShortVersion, "0.1.0");

    ASSERT_EQ(h.server.requestCount(), 1u);
    const auto request = h.server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kPath);
    // The platform goes out under the parameter name p_platform, with the value "linux" that the
    // policy record also uses.
    EXPECT_EQ(request.body, R"({"p_platform":"linux"})");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Cache-Control"), "no-store");
    EXPECT_EQ(request.header("Pragma"), "no-cache");
    EXPECT_EQ(request.header("apikey"), "anon-key");
    // The key travels in the apikey header alone; it is not repeated as a bearer token.
    EXPECT_EQ(request.header("Authorization"), std::nullopt);
    EXPECT_EQ(request.header("Cookie"), std::nullopt);
}

TEST(ClientVersionPolicyRepository, TheRequestRefusesRedirectsCapsTheBodyAndTimesOutInTenSeconds) {
    // A fake transport records the request itself, because limits such as the timeout and the body
    // cap are settings of the client that a server would never see.
    auto fake = std::make_shared<FakeHttpTransport>([](const HttpRequest&) {
        return FakeHttpReply::text(200, policyBody())
            .withHeader("Content-Type", "application/json");
    });
    // A base URL with a path keeps it in front of the procedure's path.
    ClientVersionPolicyRepository repository({"https://proj.example.co/api/", "k"}, fake);
    repository.fetchPolicy(kLinux, {});
    ASSERT_EQ(fake->requestCount(), 1u);
    const HttpRequest request = fake->requests().front();
    // The base ends in a slash and the procedure's path begins with one, yet the joined URL has a
    // single slash between them.
    EXPECT_EQ(request.url, "https://proj.example.co/api/rest/v1/rpc/get_client_version_policy");
    EXPECT_EQ(request.timeout, std::chrono::seconds(10));
    EXPECT_FALSE(request.followRedirects);
    // One byte over the wire limit is allowed for, which is enough to tell a body of exactly the
    // limit from a longer one.
    EXPECT_LE(request.maxResponseBytes, ClientVersionPolicy::maximumWireBytes + 1);
    EXPECT_EQ(request.headers.size(), 5u);
}

TEST(ClientVersionPolicyRepository, AnUnusableConfigurationSendsNothing) {
    FixtureHttpServer server;
    // In turn: a scheme without TLS, a scheme in capitals, a URL without a host and an empty key.
    // The scheme must be lower-case https exactly.
    for (const SupabaseConfig& config :
         {SupabaseConfig{"http://proj.example.co", "k"},
          SupabaseConfig{"HTTPS://proj.example.co", "k"}, SupabaseConfig{"https://", "k"},
          SupabaseConfig{"https://proj.example.co", ""}}) {
        ClientVersionPolicyRepository repository(
            config, std::make_shared<LoopbackTransport>(server.baseUrl()));
        try {
            repository.fetchPolicy(kLinux, {});
            ADD_FAILURE() << config.url << " was accepted";
        } catch (const ClientVersionPolicyError& error) {
            // The kind matters: a request that was tried and got no answer would give unavailable,
            // as NoAnswerIsUnavailable shows.
            EXPECT_EQ(error.kind(), Code::invalidResponse) << config.url;
        }
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(ClientVersionPolicyRepository, StatusAndMediaTypeDecideBeforeTheBodyIsRead) {
    struct Case {
        const char* name;
        FixtureResponse response;
        // Empty means that the fetch must succeed.
        std::optional<Code> expected;
    };
    // Parameters, letter case and outer spaces of the media type don't matter, and 201 is accepted
    // like 200. A type that merely ends in json, such as application/problem+json, is refused, as
    // is a missing one.
    const std::vector<Case> cases = {
        {"charset parameter",
         FixtureResponse::text(200, policyBody(), "application/json; charset=utf-8"),
         {}},
        {"capitals and spaces", FixtureResponse::text(200, policyBody(), " APPLICATION/JSON "), {}},
        {"201", FixtureResponse::text(201, policyBody(), "application/json"), {}},
        {"a text type", FixtureResponse::text(200, policyBody(), "text/plain"),
         Code::invalidResponse},
        {"problem details", FixtureResponse::text(200, policyBody(), "application/problem+json"),
         Code::invalidResponse},
        {"no content type", FixtureResponse::text(200, policyBody(), ""), Code::invalidResponse},
        {"500 with a valid policy", FixtureResponse::text(500, policyBody(), "application/json"),
         Code::invalidResponse},
        {"404", FixtureResponse::text(404, "{}", "application/json"), Code::invalidResponse},
        {"a broken record", FixtureResponse::text(200, "{\"revision\":3}", "application/json"),
         Code::invalidResponse},
    };
    for (const auto& c : cases) {
        // A new server and repository for each case keep one case's response from serving the
        // next.
        Harness h;
        h.server.on("POST", kPath, c.response);
        EXPECT_EQ(h.fetchError(), c.expected) << c.name;
    }
}

TEST(ClientVersionPolicyRepository, ARedirectIsNotFollowed) {
    Harness h;
    h.server.on("POST", kPath, FixtureResponse::redirect(302, h.server.url("/elsewhere")));
    // The target answers both POST and GET with a valid policy, since a client may turn a POST
    // into a GET after a 302. Had the redirect been followed either way, the fetch would succeed
    // and the server would count two requests.
    h.server.on("POST", "/elsewhere", FixtureResponse::text(200, policyBody(), "application/json"));
    h.server.on("GET", "/elsewhere", FixtureResponse::text(200, policyBody(), "application/json"));
    EXPECT_EQ(h.fetchError(), Code::invalidResponse);
    EXPECT_EQ(h.server.requestCount(), 1u);
}

TEST(ClientVersionPolicyRepository, TheBodyIsCappedAtTheWireLimit) {
    const std::string body = policyBody();
    {
        // Exactly the cap reaches the decoder (trailing white space is still JSON).
        Harness h;
        // The padding fills the body to 16384 bytes, so the limit is inclusive. The subtraction is
        // unsigned and relies on the policy being shorter than that.
        h.server.on("POST", kPath,
                    FixtureResponse::text(200, body + std::string(16384 - body.size(), ' '),
                                          "application/json"));
        EXPECT_EQ(h.fetchError(), std::nullopt);
    }
    {
        // An announced length past the cap fails on the head: the held body never goes out, and
        // reading it would end in a cut connection instead.
        Harness h;
        // The gate stays shut until the result is checked, so the 20000 bytes can't be what ends
        // the fetch.
        auto held = std::make_shared<FixtureGate>();
        h.server.on("POST", kPath,
                    FixtureResponse::stream({std::string(20000, ' ')}, "application/json")
                        .withDeclaredLength()
                        .gatedBy(held));
        EXPECT_EQ(h.fetchError(), Code::invalidResponse);
        held->open();
    }
    {
        // Without a length, the byte past the cap fails while the rest is still held back.
        Harness h;
        auto held = std::make_shared<FixtureGate>();
        // Two releases let out the 16384 spaces and then "x", byte 16385. "tail" stays behind the
        // gate, so the fetch has to fail by counting and not by reaching the end of the body.
        held->release(2);
        h.server.on(
            "POST", kPath,
            FixtureResponse::stream({std::string(16384, ' '), "x", "tail"}, "application/json")
                .gatedBy(held));
        EXPECT_EQ(h.fetchError(), Code::invalidResponse);
        held->open();
    }
}

TEST(ClientVersionPolicyRepository, NoAnswerIsUnavailable) {
    // The inner scope destroys the server and keeps its address, so nothing is listening when the
    // fetch connects.
    std::string deadBase;
    {
        FixtureHttpServer gone;
        deadBase = gone.baseUrl();
    }
    ClientVersionPolicyRepository refused({kBackend, "k"},
                                          std::make_shared<LoopbackTransport>(deadBase));
    try {
        refused.fetchPolicy(kLinux, {});
        ADD_FAILURE();
    } catch (const ClientVersionPolicyError& error) {
        EXPECT_EQ(error.kind(), Code::unavailable);
    }

    Harness cut;
    // Status and media type are fine, but the connection ends after the first piece. The result is
    // unavailable, not invalidResponse: a partial body counts as a failed exchange and is not
    // judged as a bad record.
    cut.server.on("POST", kPath,
                  FixtureResponse::stream({"{\"schema", "_version\":1}"}, "application/json")
                      .cutAfterChunks(1));
    EXPECT_EQ(cut.fetchError(), Code::unavailable);

    Harness cancelled;
    cancelled.server.on("POST", kPath,
                        FixtureResponse::text(200, policyBody(), "application/json"));
    std::stop_source stop;
    // Stop is requested before the fetch begins. The server has a valid policy ready, so the token
    // is the sole cause of the error.
    stop.request_stop();
    EXPECT_EQ(cancelled.fetchError(stop.get_token()), Code::unavailable);
}

TEST(ClientVersionPolicyRepository, ATricklingAnswerEndsTenSecondsAfterTheRequestBegan) {
    // Each piece arrives well within the idle limit, so only a limit on the whole exchange ends
    // it; virtual time stands in for the ten seconds.
    FixtureHttpServer server;
    ManualClock clock;
    ClientVersionPolicyRepository repository(
        {kBackend, "k"}, std::make_shared<LoopbackTransport>(server.baseUrl()), clock);
    auto trickle = std::make_shared<FixtureGate>();
    server.on("POST", kPath,
              FixtureResponse::stream({"{", "\"schema_version\"", ":1", "}"}, "application/json")
                  .gatedBy(trickle));
    // Written on the fetch thread and read after join, which orders the two accesses without a
    // lock. It is declared before the thread so that it outlives it.
    std::optional<Code> error;
    std::jthread fetch([&] {
        try {
            repository.fetchPolicy(kLinux, {});
        } catch (const ClientVersionPolicyError& e) {
            error = e.kind();
        }
    });
    // Time may be advanced only once the fetch is waiting on the clock; moved earlier, the nine
    // seconds could pass before its ten-second limit had begun.
    ASSERT_TRUE(clock.waitForSleepers(1));
    trickle->release();
    // The second piece reaching the gate shows that the server is done with the first, so the
    // exchange is under way before time moves.
    ASSERT_TRUE(trickle->waitForArrivals(2));
    clock.advance(std::chrono::seconds(9));
    trickle->release();
    ASSERT_TRUE(trickle->waitForArrivals(3));
    // Nine seconds and one make exactly ten, which is enough to end the fetch.
    clock.advance(std::chrono::seconds(1));
    // Joining before the gate opens proves that the limit ended the fetch: ":1" and "}" are still
    // held, so the body can't have completed.
    fetch.join();
    trickle->open();
    EXPECT_EQ(error, Code::unavailable);
}

TEST(ClientVersionPolicyRepository, ErrorsOfTheTransportKeepTheirMeaning) {
    auto failing = [](HttpErrorKind kind) {
        return ClientVersionPolicyRepository(
            {kBackend, "k"}, std::make_shared<FakeHttpTransport>([kind](const HttpRequest&) {
                return FakeHttpReply::failing(kind);
            }));
    };
    // Takes the interface, so the real repository and the always unavailable one go through the
    // same check.
    auto errorOf = [](const ClientVersionPolicyFetching& repository) -> std::optional<Code> {
        try {
            repository.fetchPolicy(kLinux, {});
        } catch (const ClientVersionPolicyError& error) {
            return error.kind();
        }
        return std::nullopt;
    };
    EXPECT_EQ(errorOf(failing(HttpErrorKind::timedOut)), Code::unavailable);
    EXPECT_EQ(errorOf(failing(HttpErrorKind::tls)), Code::unavailable);
    // Too large a body means that a server did answer, but unusably, so it is grouped with bad
    // responses; a timeout or TLS failure yields no answer at all.
    EXPECT_EQ(errorOf(failing(HttpErrorKind::tooLarge)), Code::invalidResponse);
    EXPECT_EQ(errorOf(UnavailableClientVersionPolicyRepository()), Code::unavailable);
}

}  // namespace
}  // namespace velnor
