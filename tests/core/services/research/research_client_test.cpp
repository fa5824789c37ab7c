/*
 * Exercises ResearchClient against a loopback HTTP server, from building a request to reading the
 * answer into a typed value or a typed error. Create, status and cancel calls take a token, build
 * a validated request, send it without following redirects, and parse the body strictly. Readiness
 * goes out without credentials and reports each failure as an absent value. The tests register a
 * response, make the call, then inspect what the server recorded. Pure helpers for questions,
 * error codes and operation ids are tested without any exchange.
 */
#include "core/services/research/research_client.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/research/research_create_request.h"
#include "core/services/research/research_inputs.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using Kind = ResearchClientError::Kind;
using Client = ResearchClient;

// A well-formed id: the fixed prefix, 16 hex digits, an underscore and 64 hex digits. Tests derive
// their malformed ids from it by changing one thing.
const std::string kOperation = "research_v2_0123456789abcdef_" + std::string(64, 'a');
// Written in upper case on purpose: the workspace header is later expected in lower case.
const TenantID<WorkspaceScope> kWorkspace(
    Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
const Uuid kThread = Uuid::fromLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
const Uuid kMessage = Uuid::fromLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3302");

// Builds a valid operation record around a status. Result and error are left out unless given, not
// written as null, so a test that wants an explicit null has to add it itself.
Json operation(std::string status, std::optional<Json> result = std::nullopt,
               std::optional<Json> error = std::nullopt) {
    Json j{{"version", 1},
           {"operationId", kOperation},
           {"capability", "search.research"},
           {"surface", "direct_jwt"},
           {"status", std::move(status)},
           {"createdAt", "2024-03-05T07:08:09.123Z"},
           {"updatedAt", "2024-03-05T07:08:09.123Z"},
           {"resultPageCount", 0}};
    if (result)
        j["result"] = *result;
    if (error)
        j["error"] = *error;
    return j;
}

// The smallest result used here as valid. The same object without deliveryText is refused as
// malformed.
const Json kDocument{{"kind", "deep_research"}, {"deliveryText", "Tides follow the moon."}};
const Json kFailure{{"code", "provider_unavailable"}};

struct ResearchClientTest : ::testing::Test {
    FixtureHttpServer server;
    // Read by the client's token callback at the time of each call, so a test can sign out by
    // resetting it, before or after building the client.
    std::optional<std::string> token = "access-token";
    std::shared_ptr<HttpTransport> transport = std::make_shared<CurlHttpTransport>();

    // The token callback captures the fixture, so the client must not outlive the test. An empty
    // origin means the loopback server, and tests pass one only to vary its spelling.
    Client client(std::string origin = {}) {
        // A loopback fixture has a port, which no configured origin may have: build the record
        // directly, as only a test would.
        return Client(
            ResearchRuntimeConfiguration{1, "nonproduction",
                                         origin.empty() ? server.baseUrl() : origin},
            kWorkspace, [this](std::stop_token) { return token; }, transport);
    }

    Client::DeepResearchRequest request() {
        // The dereference relies on these inputs being valid. The question carries a double space
        // and a line break so that every use also goes through whitespace normalisation.
        return *Client::makeDeepResearchRequest("why  do tides\r\nhappen", kWorkspace, kThread,
                                                kMessage, 1'700'000'000);
    }

    // EXPECT_TRUE records an unexpected success but lets the test go on, so a placeholder error is
    // returned to keep std::get from throwing. A test that expects transportFailure still fails in
    // that case, through the first check.
    template <typename T>
    static ResearchClientError errorOf(const Client::Result<T>& result) {
        EXPECT_TRUE(std::holds_alternative<ResearchClientError>(result));
        return std::holds_alternative<ResearchClientError>(result)
                   ? std::get<ResearchClientError>(result)
                   : ResearchClientError(Kind::transportFailure);
    }
};

TEST_F(ResearchClientTest, ReadinessIsAskedWithoutCredentialsAndReadStrictly) {
    const Json ready{{"ok", true},
                     {"service", "research-runtime"},
                     {"version", 1},
                     {"components", Json::array({{{"name", "db"}, {"status", "ok"}}})},
                     {"availableDirectJwtCapabilities", {"search.fetch_url", "search.research"}}};
    server.on("GET", "/health/ready", FixtureResponse::json(200, ready));
    // The origin is given a trailing slash here, and the recorded path shows that joining does not
    // double it.
    const auto readiness = client(server.baseUrl() + "/").fetchReadiness();
    ASSERT_TRUE(readiness);
    EXPECT_TRUE(readiness->offersDeepResearch());
    EXPECT_EQ(readiness->availableDirectJwtCapabilities,
              (std::vector{ResearchCapability::fetchURL, ResearchCapability::research}));
    EXPECT_EQ(server.lastRequest().path, "/health/ready");  // one solidus, not two
    EXPECT_FALSE(server.lastRequest().header("Authorization"));
    EXPECT_FALSE(server.lastRequest().header("X-Velnor-Workspace-ID"));

    // The body is still a valid readiness document, so the status alone causes the refusal: 201 is
    // a success in HTTP but not accepted here.
    server.on("GET", "/health/ready", FixtureResponse::json(201, ready));
    EXPECT_EQ(client().fetchReadiness(), std::nullopt);
    server.on("GET", "/health/ready", FixtureResponse::text(200, std::string(4097, ' ')));
    EXPECT_EQ(client().fetchReadiness(), std::nullopt);
    server.on("GET", "/health/ready", FixtureResponse::redirect(302, "/elsewhere"));
    EXPECT_EQ(client().fetchReadiness(), std::nullopt);

    // Changes one key of a valid document, so each refusal below can be put down to that key.
    const auto variant = [&](const char* key, Json value) {
        Json j = ready;
        j[key] = std::move(value);
        return j.dump();
    };
    // The capability list has to be in its fixed order, without repeats or unknown names. Types
    // are strict as well, so the string "true" does not pass for a boolean. A component that is
    // down also contradicts an overall ok of true.
    for (const auto& body : {
             variant("availableDirectJwtCapabilities", {"search.research", "search.fetch_url"}),
             variant("availableDirectJwtCapabilities", {"search.research", "search.research"}),
             variant("availableDirectJwtCapabilities", {"search.images"}),
             variant("ok", false),
             variant("ok", "true"),
             variant("service", "other"),
             variant("version", 2),
             variant("components", Json::array({{{"name", "db"}, {"status", "down"}}})),
             std::string("[]"),
         })
        EXPECT_EQ(Client::parseReadiness(body), std::nullopt) << body;
    // Not being ready is a valid answer when no capability is offered. Above, ok set to false with
    // capabilities still listed was refused, so the two fields must agree.
    Json idle = ready;
    idle["ok"] = false;
    idle["availableDirectJwtCapabilities"] = Json::array();
    const auto notReady = Client::parseReadiness(idle.dump());
    ASSERT_TRUE(notReady);
    EXPECT_FALSE(notReady->offersDeepResearch());
}

TEST_F(ResearchClientTest, CreatesADeepResearchOperationWithItsHeadersAndExactBody) {
    server.on("POST", "/v1/research/operations",
              FixtureResponse::json(202, operation("provider_in_flight")));
    const auto deep = request();
    EXPECT_EQ(deep.question, "why do tides happen");
    // The input is built from the normalised question, not from the text the person typed. Two
    // spellings that differ only in spacing therefore give the same canonical input.
    EXPECT_EQ(deep.canonicalInput,
              ResearchDeepResearchInput::make(deep.question, 6, 4, 180).canonicalJSON());
    // The key is derived from the workspace, thread, message and time alone, so repeating the same
    // request reproduces the same key.
    EXPECT_EQ(deep.idempotencyKey, *ResearchIdempotencyKey::deepResearch(
                                       kWorkspace.rawValue, kThread, kMessage, 1'700'000'000));

    const auto result = client().createDeepResearch(deep);
    ASSERT_TRUE(std::holds_alternative<Client::OperationSnapshot>(result));
    const auto& snapshot = std::get<Client::OperationSnapshot>(result);
    EXPECT_EQ(snapshot.operationID, kOperation);
    EXPECT_EQ(snapshot.status, ResearchOperationStatus::providerInFlight);
    // An operation still in flight has no result yet, and its absence is not an error.
    EXPECT_EQ(snapshot.resultKind, std::nullopt);

    const RecordedRequest sent = server.lastRequest();
    EXPECT_EQ(sent.header("Authorization"), "Bearer access-token");
    EXPECT_EQ(sent.header("X-Velnor-Workspace-ID"), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(sent.header("Idempotency-Key"), deep.idempotencyKey);
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_FALSE(sent.header("Cookie"));
    // The body is compared as text, so member order and the lack of spaces count. The canonical
    // input has to be embedded byte for byte, because the digest sent beside it would not describe
    // a reformatted copy.
    EXPECT_EQ(sent.body, R"({"version":1,"capability":"search.research","input":)" +
                             deep.canonicalInput +
                             R"(,"intent":{"class":"explicit_public_query","disclosureVersion":)"
                             R"("public-research-egress-v1","canonicalInputSha256":")" +
                             deep.canonicalInputSHA256 + "\"}}");
    // The body is a create request the wire model accepts.
    Json::parse(sent.body).get<ResearchCreateRequest>().validate();
}

TEST_F(ResearchClientTest, WithoutATokenNothingIsSent) {
    // Resetting the token before the calls makes the callback return nothing. The client has to
    // stop there with notSignedIn, which the request count of zero confirms.
    token.reset();
    EXPECT_EQ(errorOf(client().createDeepResearch(request())).kind(), Kind::notSignedIn);
    EXPECT_EQ(errorOf(client().fetchOperation(kOperation)).kind(), Kind::notSignedIn);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ResearchClientTest, AnswersBecomeTypedFailuresBeforeAnythingIsGuessed) {
    const std::string path = "/v1/research/operations/" + kOperation;
    struct Case {
        FixtureResponse response;
        // A whole error and not just its kind, because a refusal also carries the HTTP status and
        // the code from the body, if there was one.
        ResearchClientError expected;
    };
    Json tooManyPages = operation("succeeded", kDocument);
    // Result pages are requested by an index from 0 to 9, so a record that claims 11 pages
    // announces pages that could not be asked for.
    tooManyPages["resultPageCount"] = 11;
    Json upperCase = operation("succeeded", kDocument);
    // The same id in upper case: ids are matched by case, so this is neither well formed nor the
    // operation that was asked for.
    upperCase["operationId"] = "RESEARCH_V2_0123456789ABCDEF_" + std::string(64, 'A');
    Json padded = operation("succeeded", kDocument);
    // The padding alone is as long as the whole allowed body, so the JSON around it pushes the
    // response over the cap although the record is otherwise valid.
    padded["padding"] = std::string(Client::operationResponseBytes, 'x');
    // Status is judged before content. A redirect is reported as such even with a valid record in
    // its body, and other refusals keep their status with an optional code. A 200 must then hold a
    // record whose status, result and error agree.
    const std::vector<Case> cases{
        {FixtureResponse::json(302, operation("succeeded", kDocument))
             .withHeader("Location", "/v1/research/operations/other"),
         ResearchClientError(Kind::redirected)},
        {FixtureResponse::json(500, {{"error", {{"code", "internal_error"}}}}),
         ResearchClientError::refused(500, "internal_error")},
        {FixtureResponse::empty(404), ResearchClientError::refused(404, std::nullopt)},
        {FixtureResponse::json(200, tooManyPages), ResearchClientError(Kind::malformedResponse)},
        {FixtureResponse::json(200, operation("done")),
         ResearchClientError(Kind::malformedResponse)},
        {FixtureResponse::json(200, upperCase), ResearchClientError(Kind::malformedResponse)},
        {FixtureResponse::json(200, padded), ResearchClientError(Kind::malformedResponse)},
        {FixtureResponse::json(200, operation("succeeded", Json{{"kind", "deep_research"}})),
         ResearchClientError(Kind::malformedResponse)},
        // A failure never reads as a success, nor a success as a failure.
        {FixtureResponse::json(200, operation("failed", kDocument)),
         ResearchClientError(Kind::malformedResponse)},
        {FixtureResponse::json(200, operation("succeeded", std::nullopt, kFailure)),
         ResearchClientError(Kind::malformedResponse)},
        {FixtureResponse::json(200, operation("failed", kDocument, kFailure)),
         ResearchClientError(Kind::malformedResponse)},
        {FixtureResponse::text(200, "not json"), ResearchClientError(Kind::malformedResponse)},
    };
    for (const auto& c : cases) {
        // Each round registers a new answer for the same path, replacing the one before, and a
        // fresh client asks for it.
        server.on("GET", path, c.response);
        EXPECT_EQ(errorOf(client().fetchOperation(kOperation)), c.expected) << c.response.body;
    }
    // The redirect was reported, not followed.
    for (const auto& recorded : server.requests())
        EXPECT_EQ(recorded.path, path);

    // The consistent counterpart to the contradictions above: a failed operation with an error and
    // no result is a successful fetch. The failure travels inside the snapshot and not as a client
    // error.
    server.on("GET", path, FixtureResponse::json(200, operation("failed", std::nullopt, kFailure)));
    const auto failed = client().fetchOperation(kOperation);
    ASSERT_TRUE(std::holds_alternative<Client::OperationSnapshot>(failed));
    EXPECT_EQ(std::get<Client::OperationSnapshot>(failed).errorCode, "provider_unavailable");
    EXPECT_EQ(std::get<Client::OperationSnapshot>(failed).deliveryText, std::nullopt);

    Json nullResult = operation("polling");
    // An explicit null reads the same as a missing result, so a runtime that writes empty members
    // is still understood.
    nullResult["result"] = nullptr;
    const auto polling = Client::parseOperation(nullResult.dump());
    ASSERT_TRUE(polling);
    EXPECT_EQ(polling->resultKind, std::nullopt);
    const auto done = Client::parseOperation(operation("succeeded", kDocument).dump());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->deliveryText, "Tides follow the moon.");
}

TEST_F(ResearchClientTest, CancelReturnsTheRuntimesRecordForThisOperationOnly) {
    const std::string path = "/v1/research/operations/" + kOperation + "/cancel";
    // The key depends on the operation, the thread and the time, and the client passes it on
    // unchanged as the Idempotency-Key header.
    const auto key = *ResearchIdempotencyKey::cancel(kOperation, kThread, 1'700'000'000);
    Json answer{{"version", 1},
                {"operationId", kOperation},
                {"disposition", "cancel_requested"},
                {"status", "cancel_requested"},
                {"updatedAt", "2024-03-05T07:08:09.123Z"}};
    server.on("POST", path, FixtureResponse::json(202, answer));
    const auto cancelled = client().cancelOperation(kOperation, key);
    ASSERT_TRUE(std::holds_alternative<ResearchCancelResponse>(cancelled));
    EXPECT_EQ(std::get<ResearchCancelResponse>(cancelled).disposition,
              ResearchCancelResponse::Disposition::cancelRequested);
    // The operation is named by the path alone, so the body holds nothing but the version.
    EXPECT_EQ(server.lastRequest().body, R"({"version":1})");
    EXPECT_EQ(server.lastRequest().header("Idempotency-Key"), key);

    // This id is well formed but belongs to another operation, so only a comparison with the
    // requested id can refuse it.
    Json other = answer;
    other["operationId"] = "research_v2_0123456789abcdef_" + std::string(64, 'b');
    Json inconsistent = answer;
    // The disposition still says cancel_requested, so a status of succeeded contradicts it.
    inconsistent["status"] = "succeeded";
    for (const Json& body : {other, inconsistent, Json{{"ok", true}}}) {
        server.on("POST", path, FixtureResponse::json(200, body));
        EXPECT_EQ(errorOf(client().cancelOperation(kOperation, key)).kind(),
                  Kind::malformedResponse)
            << body.dump();
    }
    server.on("POST", path, FixtureResponse::text(200, std::string(16385, ' ')));
    EXPECT_EQ(errorOf(client().cancelOperation(kOperation, key)).kind(), Kind::malformedResponse);
    // A refusal keeps its status and code, so a caller can tell an operation that is already
    // cancelled from an unreadable answer.
    server.on("POST", path, FixtureResponse::json(409, {{"error", {{"code", "cancelled"}}}}));
    EXPECT_EQ(errorOf(client().cancelOperation(kOperation, key)),
              ResearchClientError::refused(409, "cancelled"));
}

TEST_F(ResearchClientTest, AStopRequestIsReturnedNeverThrown) {
    std::stop_source stop;
    // The stop is requested before the first call, so each call starts with a stopped token and
    // none may reach the server.
    stop.request_stop();
    const auto key = *ResearchIdempotencyKey::cancel(kOperation, kThread, 1'700'000'000);
    const auto c = client();
    // Readiness has no error value to return, so a stop looks the same as an unavailable service.
    EXPECT_EQ(c.fetchReadiness(stop.get_token()), std::nullopt);
    EXPECT_EQ(errorOf(c.createDeepResearch(request(), stop.get_token())).kind(),
              Kind::transportFailure);
    EXPECT_EQ(errorOf(c.fetchOperation(kOperation, stop.get_token())).kind(),
              Kind::transportFailure);
    EXPECT_EQ(errorOf(c.cancelOperation(kOperation, key, stop.get_token())).kind(),
              Kind::transportFailure);
    // Nor when the token provider is the one that gives up.
    const Client stopping(
        ResearchRuntimeConfiguration{1, "nonproduction", server.baseUrl()}, kWorkspace,
        [](std::stop_token s) -> std::optional<std::string> {
            // A provider may throw CancelledError when it sees the stop. The client must turn that
            // into transportFailure, and not into notSignedIn, which would tell a signed-in person
            // to sign in again.
            if (s.stop_requested())
                throw CancelledError();
            return "t";
        },
        transport);
    EXPECT_EQ(errorOf(stopping.fetchOperation(kOperation, stop.get_token())).kind(),
              Kind::transportFailure);
    // Counts the requests of both clients, since they share this server.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ResearchClientTest, ARedirectIsReportedWhateverLengthItDeclares) {
    const std::string path = "/v1/research/operations/" + kOperation;
    const auto key = *ResearchIdempotencyKey::cancel(kOperation, kThread, 1'700'000'000);
    // Declared lengths past the cap, which the transport refuses before handing over the head.
    server.on("GET", path,
              FixtureResponse::text(302, std::string(Client::operationResponseBytes + 2, ' '))
                  .withHeader("Location", "/elsewhere"));
    server.on("POST", path + "/cancel",
              FixtureResponse::text(307, std::string(Client::cancelResponseBytes + 2, ' '))
                  .withHeader("Location", "/elsewhere"));
    // The redirect status outranks the size limit, for a 302 on a GET and for a 307 on a POST
    // alike. Reporting malformedResponse here would hide the reason for the failure.
    EXPECT_EQ(errorOf(client().fetchOperation(kOperation)).kind(), Kind::redirected);
    EXPECT_EQ(errorOf(client().cancelOperation(kOperation, key)).kind(), Kind::redirected);
    // The same length on a success is still too large.
    server.on("GET", path,
              FixtureResponse::text(200, std::string(Client::operationResponseBytes + 2, ' ')));
    EXPECT_EQ(errorOf(client().fetchOperation(kOperation)).kind(), Kind::malformedResponse);
}

TEST_F(ResearchClientTest, BuildersRefuseWhatMayNotBeSent) {
    const auto c = client();
    // Returns the message of the refusal, or "built" when nothing was thrown, which matches no
    // expected text and so fails the comparison. Exceptions of another type are not caught and
    // fail the test directly.
    const auto message = [](auto&& build) {
        try {
            build();
        } catch (const ResearchClientError& e) {
            EXPECT_EQ(e.kind(), Kind::invalidRequest);
            return e.userMessage();
        }
        return std::string("built");
    };
    // A valid key to start from, so that the prefix can be altered below while the rest stays
    // correct.
    const std::string key(request().idempotencyKey);
    // 10 and -1 are the nearest indexes outside the range on either side. Index 9 is built
    // successfully further down.
    EXPECT_EQ(message([&] { c.makeResultPageRequest(kOperation, 10, "t"); }),
              "result page is outside 0...9");
    EXPECT_EQ(message([&] { c.makeResultPageRequest(kOperation, -1, "t"); }),
              "result page is outside 0...9");
    EXPECT_EQ(message([&] { c.makeResultPageRequest("research_v2__x", 1, "t"); }),
              "operation id fails the contract regex");
    // A valid id with one extra character: the pattern has to match the whole string, not just its
    // beginning.
    EXPECT_EQ(message([&] { c.makeStatusRequest(kOperation + "_", "t"); }),
              "operation id fails the contract regex");
    // 32769 is 32 × 1024 + 1, one byte too many. The key is invalid as well, yet the size message
    // is expected, so the body is checked before the key.
    EXPECT_EQ(message([&] { c.makeCreateRequest(std::string(32769, ' '), "bad", "t"); }),
              "create body exceeds 32 KiB");
    // Only the fourth character differs from a valid key, so the version in the prefix is what
    // gets refused.
    EXPECT_EQ(message([&] { c.makeCreateRequest("{}", "rsh1" + key.substr(4), "t"); }),
              "idempotency key is not rsh2_<10-digit>_<64hex>");
    EXPECT_EQ(message([&] { c.makeCancelRequest(kOperation, "k", "t"); }),
              "idempotency key is not rsh2_<10-digit>_<64hex>");

    const HttpRequest page = c.makeResultPageRequest(kOperation, 9, "t");
    EXPECT_EQ(page.url, server.baseUrl() + "/v1/research/operations/" + kOperation + "/result/9");
    EXPECT_EQ(page.timeout, std::chrono::seconds(60));
    // Redirects have to stay off in the request itself, because a transport that followed them
    // would hide the 3xx status that the client reports as redirected.
    EXPECT_FALSE(page.followRedirects);
}

TEST(ResearchClientQuestion, IsComposedJoinedAndBoundedInCharacters) {
    // Leading and trailing whitespace goes, and each inner run of spaces, tabs or line breaks
    // becomes a single space.
    EXPECT_EQ(Client::normalizedQuestion("  why\tdo \r\n tides   happen "), "why do tides happen");
    // An e followed by the combining accent U+0301 is composed into the single character U+00E9,
    // so both spellings give the same question.
    EXPECT_EQ(Client::normalizedQuestion("caf\x65\xCC\x81?"), "caf\xC3\xA9?");
    // Three characters are too few. Below, a flag and three letters pass as four, which puts the
    // lower limit at 4, and 1000 is the upper limit.
    EXPECT_EQ(Client::normalizedQuestion("why"), std::nullopt);
    EXPECT_EQ(Client::normalizedQuestion(std::string(1001, 'a')), std::nullopt);
    EXPECT_TRUE(Client::normalizedQuestion(std::string(1000, 'a')));
    // The zero-width space is refused, not removed, so invisible text is never silently dropped
    // from a question. The next input holds an encoded surrogate, which is not valid UTF-8, and is
    // refused too.
    EXPECT_EQ(Client::normalizedQuestion("why\xE2\x80\x8B is it"), std::nullopt);
    EXPECT_EQ(Client::normalizedQuestion("why \xED\xA0\x80 is it"), std::nullopt);
    // Four characters made of more scalars: the bound counts what a person sees.
    EXPECT_TRUE(
        Client::normalizedQuestion("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
                                   "abc"));
    // The question is valid here. The time has nine digits while the idempotency key needs ten, so
    // no key can be formed and no request is made.
    EXPECT_EQ(
        Client::makeDeepResearchRequest("why is it", kWorkspace, kThread, kMessage, 999'999'999),
        std::nullopt);
}

TEST(ResearchClientReaders, ReadTheErrorCodeOfARefusalOnlyFromItsPlace) {
    // The code must be a string inside an error object. A bare string, a number or an empty body
    // yields nothing, and the refusal is then reported by its status alone.
    EXPECT_EQ(Client::errorCode(R"({"error":{"code":"busy"}})"), "busy");
    EXPECT_EQ(Client::errorCode(R"({"error":"busy"})"), std::nullopt);
    EXPECT_EQ(Client::errorCode(R"({"error":{"code":7}})"), std::nullopt);
    EXPECT_EQ(Client::errorCode(""), std::nullopt);
    // A body over the operation size limit gives no code either, so the reader applies the same
    // cap to refusals as to records.
    EXPECT_EQ(Client::errorCode(std::string(Client::operationResponseBytes + 1, ' ')),
              std::nullopt);
}

TEST(ResearchClientTransport, AFailedExchangeIsATransportFailure) {
    std::string origin;
    {
        // The server lives only inside this block. Once it is destroyed its port no longer
        // answers, so the saved origin gives a connection that fails without reaching any outside
        // host.
        FixtureHttpServer gone;
        origin = gone.baseUrl();
    }
    const Client client(
        ResearchRuntimeConfiguration{1, "nonproduction", origin}, kWorkspace,
        [](std::stop_token) { return std::optional<std::string>("t"); },
        std::make_shared<CurlHttpTransport>());
    // No HTTP status is ever received, so the error is transportFailure and not a refusal.
    // Readiness reports the same condition as an absent value.
    const auto result = client.fetchOperation(kOperation);
    ASSERT_TRUE(std::holds_alternative<ResearchClientError>(result));
    EXPECT_EQ(std::get<ResearchClientError>(result).kind(), Kind::transportFailure);
    EXPECT_EQ(client.fetchReadiness(), std::nullopt);
}

TEST(ResearchClientResolution, OnlyAProductionBuildWithWorkspaceAndTokenGetsAClient) {
    const auto provider = [](std::stop_token) { return std::optional<std::string>("t"); };
    // Each call withholds one of the three conditions while the other two are met: the production
    // flavour, the workspace, and a token provider that is not null.
    EXPECT_FALSE(Client::resolveForApplication(AuthBuildFlavor::development, kWorkspace, provider));
    EXPECT_FALSE(
        Client::resolveForApplication(AuthBuildFlavor::production, std::nullopt, provider));
    EXPECT_FALSE(Client::resolveForApplication(AuthBuildFlavor::production, kWorkspace, nullptr));
}

}  // namespace
}  // namespace velnor
