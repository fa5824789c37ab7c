/*
 * Runs the catalog repository over the real curl transport against a local fixture server, and
 * checks both the request that goes out and the state that comes back. A harness holds the server,
 * the transport, the token and the live tenant; the repository reads the last two through
 * callbacks, so a test can change them between or during calls. Reads end in a published feature
 * state or a discard, commands in a command outcome. The tests fix the mapping from HTTP status
 * and body to those results, including which rule wins when an answer breaks several.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/extensions/extension_catalog_repository.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {
namespace {

using Repo = ExtensionCatalogRepository;
using PluginPage = ExtensionCatalogPage<PluginPackageSummary>;

// The repository under test is built for this workspace; the other one serves as a workspace the
// user has moved to.
const Uuid kWorkspace = Uuid::fromLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const Uuid kOther = Uuid::fromLiteral("11111111-2222-3333-4444-555555555555");
// Passed in as the current time, so retry times can be compared exactly instead of within a
// tolerance.
const Timestamp kNow = timestampFromMillis(1'800'000'000'000);
// Mixed case on purpose: the identifier must be reported as received, not normalized like the
// workspace UUID.
const std::string kRequestID = "AbCdEf01-2345-6789-abcd-ef0123456789";

// The argument is a JSON array of names. A non-empty one marks the answer as partial.
std::string provenance(const std::string& missing = "[]") {
    return R"({"verified_at":"2026-01-02T03:04:05Z","revision":11,"missing":)" + missing + "}";
}

// The index goes into the plugin ID, so the rows of one page are distinct: p0, p1 and so on.
std::string packageRow(int i) {
    return R"({"plugin_id":"p)" + std::to_string(i) +
           R"(","display_name":"P","summary":"S","package_kind":"declarative_manifest","lifecycle":"active","source":"system","provenance":)" +
           provenance() + "}";
}

// Zero rows give a valid page with an empty array, which the repository reports differently from a
// page with content.
std::string pageBody(int rows, const std::string& missing = "[]") {
    std::string list;
    for (int i = 0; i < rows; ++i)
        list += (i ? "," : "") + packageRow(i);
    return R"({"rows":[)" + list + R"(],"provenance":)" + provenance(missing) + "}";
}

// A complete, valid detail, so a read of it can end in a ready state.
const std::string kDetailBody =
    R"({"plugin_id":"writer","version":"1.0.0","lifecycle":"published","package_kind":"declarative_manifest","evidence":{"digest_prefix":"0123456789ab","state":"verified","trust_root":"first_party_in_tree","trust_root_freshness":"x","publisher_label":"Velnor","file_count":1,"total_bytes":2},"declared_effects":["read"],"declared_egress":"none","declared_data_classes":["D0"],"min_runtime_version":"1.0.0","max_runtime_version":"2.0.0","provenance":)" +
    provenance() + "}";

// The callbacks and the server's handlers capture this object, so it must outlive every repository
// it hands out and must not be moved or copied while in use.
struct Harness {
    FixtureHttpServer server;
    CurlHttpTransport transport;
    // The server thread changes it in `leaveDuringExchange` cases.
    std::mutex liveMutex;
    // Starts out equal to the tenant that repository() passes in, workspace and generation 4, so
    // calls go through until a test changes it.
    std::optional<SecondaryNavigationTenant> live =
        SecondaryNavigationTenant{TenantID<WorkspaceScope>(kWorkspace), 4};
    // Takes the lock because a test thread and the server thread can both get here.
    void setLive(std::optional<SecondaryNavigationTenant> tenant) {
        std::lock_guard lock(liveMutex);
        live = tenant;
    }
    // Returns a copy made under the lock, so the caller never looks at a value that is being
    // replaced.
    std::optional<SecondaryNavigationTenant> currentLive() {
        std::lock_guard lock(liveMutex);
        return live;
    }
    // Looked up through a callback, so resetting it also affects repositories that already exist.
    std::optional<std::string> token = "tok";
    // Atomic because the test thread sets it while the server thread reads it.
    std::atomic<bool> leaveDuringExchange{false};

    // Builds a new repository on each call, with the tenant fixed at generation 4. The live tenant
    // is supplied as a function, so it can drift away from that fixed value.
    Repo repository() {
        return Repo({.config = {server.baseUrl() + "/functions/v1/",
                                TenantID<WorkspaceScope>(kWorkspace), [this] { return token; }},
                     .tenant = {TenantID<WorkspaceScope>(kWorkspace), 4},
                     .liveTenant = [this] { return currentLive(); },
                     .transport = transport});
    }
    // The handler moves the live tenant to generation 5 before it returns the response. By the
    // time the client sees an answer the change has happened, which makes the case of leaving
    // during an exchange repeatable without timing.
    void answer(std::string_view path, FixtureResponse response) {
        server.on(
            "POST", "/functions/v1/" + std::string(path), [this, response](const RecordedRequest&) {
                if (leaveDuringExchange)
                    setLive(SecondaryNavigationTenant{TenantID<WorkspaceScope>(kWorkspace), 5});
                return response;
            });
    }
};

FixtureResponse jsonText(int status, std::string body) {
    return FixtureResponse::text(status, std::move(body), "application/json");
}

// An empty search and page 1, so the request body shows that an empty search is sent and not
// omitted.
const ExtensionCatalogQueryScope kScope(ExtensionsTab::plugins, "", 1);

// Checks the full request once, so the later tests can concentrate on the answers.
TEST(ExtensionCatalogRepository, PageReadSendsTheContractAndReadsTheAnswer) {
    Harness h;
    h.answer(Repo::Route::plugins,
             jsonText(200, pageBody(2)).withHeader("X-Request-Id", "  " + kRequestID + " "));
    auto repo = h.repository();
    const auto outcome = repo.plugins(kScope, kNow, {});
    ASSERT_TRUE(outcome.publishedState());
    const auto* page = outcome.publishedState()->readyValue();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->rows.size(), 2u);
    EXPECT_EQ(page->scope, kScope);

    // Header names are looked up in lower case. The workspace goes out as a lower-case UUID, and
    // the generation is the one the repository was built with.
    const auto request = h.server.requests().at(0);
    EXPECT_EQ(request.path, "/functions/v1/capabilities/plugins");
    EXPECT_EQ(request.header("authorization"), "Bearer tok");
    EXPECT_EQ(request.header("x-velnor-workspace"), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_EQ(request.header("x-velnor-mount-generation"), "4");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "application/json");
    // Compared as parsed JSON, so differences in spacing do not matter.
    EXPECT_EQ(request.json(), Json::parse(R"({"tab":"plugins","search":"","page":1})"));

    // A partial answer is degraded with the request identifier, case kept, as incident.
    Harness partial;
    // The list of missing names is what turns a page with rows into a degraded one; the status is
    // still 200.
    partial.answer(
        Repo::Route::plugins,
        jsonText(200, pageBody(1, R"(["counts"])")).withHeader("x-request-id", kRequestID));
    const auto degraded = partial.repository().plugins(kScope, kNow, {});
    // The pointer refers into the outcome, which is therefore kept in a named variable.
    const auto* d =
        std::get_if<feature_state::Degraded<PluginPage>>(&degraded.publishedState()->variant());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->incidentID, kRequestID);
}

// One table covers statuses, size and row limits, broken bodies and the Retry-After forms. A wait
// too long for the clock ends at the last representable time that is a whole number of seconds
// after the given now, which is what the remainder in that expected value removes.
TEST(ExtensionCatalogRepository, PageStatusesAndBodiesMapToStates) {
    const auto verified = timestampFromMillis(1767323045000);  // 2026-01-02T03:04:05Z
    struct Case {
        std::string name;
        FixtureResponse response;
        std::function<void(const FeatureState<PluginPage>&)> check;
    };
    // A retry descriptor must be present exactly when the error is retryable. Leaving out the last
    // argument expects a descriptor without an earliest time, which is the result for a 429 whose
    // header is absent or unreadable.
    auto failedWith = [](std::string code, bool retryable,
                         std::optional<Timestamp> retry = std::nullopt) {
        // Captures by copy, because the returned check runs long after the arguments are gone.
        return [=](const FeatureState<PluginPage>& s) {
            const auto* f = std::get_if<feature_state::Failed>(&s.variant());
            ASSERT_TRUE(f) << code;
            EXPECT_EQ(f->error.code, code);
            EXPECT_EQ(f->error.isRetryable, retryable);
            if (retryable) {
                ASSERT_TRUE(f->retry);
                EXPECT_EQ(f->retry->attempt, 1);
                EXPECT_EQ(f->retry->earliestRetry, retry);
            } else {
                EXPECT_FALSE(f->retry);
            }
        };
    };
    auto unavailable = [](AvailabilityReason reason) {
        return
            [=](const FeatureState<PluginPage>& s) { EXPECT_EQ(s.availabilityReason(), reason); };
    };
    auto denied = [](DenialReason reason) {
        return [=](const FeatureState<PluginPage>& s) { EXPECT_EQ(s.denialReason(), reason); };
    };
    // Pads a one-row page to exactly 262144 bytes by inserting a field before the closing brace.
    // The field costs 9 bytes beside its filling: 8 for the comma, the key, the colon and the
    // opening quote, and 1 for the closing quote. The decoder ignores the unknown key.
    const std::string exactly = [] {
        std::string body = pageBody(1);
        body.insert(body.size() - 1,
                    std::string(R"(,"pad":")") + std::string(262144 - body.size() - 9, 'x') + "\"");
        return body;
    }();
    // The limit tests mean nothing if the padding is off by a byte, so the length is confirmed
    // before use.
    ASSERT_EQ(exactly.size(), 262144u);
    std::vector<Case> cases;
    // No rows is a success with its own state. Its verification time comes from the provenance in
    // the answer, not from the time passed in.
    cases.push_back({"empty", jsonText(200, pageBody(0)), [&](const FeatureState<PluginPage>& s) {
                         const auto* e = std::get_if<feature_state::Empty>(&s.variant());
                         ASSERT_TRUE(e);
                         EXPECT_EQ(e->state.title, "Nothing here yet");
                         EXPECT_EQ(e->state.message,
                                   "The catalog returned no plugins for this view.");
                         EXPECT_EQ(e->state.verifiedAt, verified);
                     }});
    // 128 rows is the largest page accepted, and the revision of the provenance reaches the
    // freshness.
    cases.push_back(
        {"128 rows", jsonText(200, pageBody(128)), [](const FeatureState<PluginPage>& s) {
             ASSERT_TRUE(s.readyValue());
             EXPECT_EQ(s.readyValue()->rows.size(), 128u);
             EXPECT_EQ(std::get<feature_state::Ready<PluginPage>>(s.variant()).freshness.revision,
                       11);
         }});
    cases.push_back({"exact bound", jsonText(200, exactly),
                     [](const FeatureState<PluginPage>& s) { EXPECT_TRUE(s.readyValue()); }});
    // The one extra byte is a space after valid JSON, so nothing but the size can cause this
    // failure.
    cases.push_back({"over bound", jsonText(200, exactly + " "),
                     failedWith("extension_catalog_malformed", false)});
    // One row too many refuses the page as a whole; it is not cut to 128.
    cases.push_back({"129 rows", jsonText(200, pageBody(129)),
                     failedWith("extension_catalog_malformed", false)});
    cases.push_back({"row is a number",
                     jsonText(200, R"({"rows":[1],"provenance":)" + provenance() + "}"),
                     failedWith("extension_catalog_malformed", false)});
    // The first row is good and the second is not. The page fails instead of appearing with the
    // bad row dropped.
    cases.push_back({"bad row",
                     jsonText(200, R"({"rows":[)" + packageRow(1) +
                                       R"(,{"plugin_id":""}],"provenance":)" + provenance() + "}"),
                     failedWith("extension_catalog_malformed", false)});
    // Without the forbidden key this would be an ordinary empty page, so the failure shows that
    // the key scan covers page answers too.
    cases.push_back(
        {"authority key",
         jsonText(200, R"({"rows":[],"role":"owner","provenance":)" + provenance() + "}"),
         failedWith("extension_catalog_malformed", false)});
    // A 401 asks for a new sign-in, while a 403 names the capability that is lacking. Both are
    // denials, not failures, and carry no retry.
    cases.push_back({"401", FixtureResponse::empty(401),
                     denied({DenialReason::Code::requiresReauthentication, std::nullopt})});
    cases.push_back({"403", FixtureResponse::empty(403),
                     denied({DenialReason::Code::missingCapability, "extensions.read"})});
    // A missing route and an unimplemented one mean the same to the user, that the feature is not
    // there; a 503 is kept apart as a provider that is not set up.
    cases.push_back(
        {"404", FixtureResponse::empty(404), unavailable(AvailabilityReason::notLaunched)});
    cases.push_back(
        {"501", FixtureResponse::empty(501), unavailable(AvailabilityReason::notLaunched)});
    cases.push_back({"503", FixtureResponse::empty(503),
                     unavailable(AvailabilityReason::providerNotConfigured)});
    // Spaces around the number are trimmed before it is read.
    cases.push_back(
        {"429 seconds", FixtureResponse::empty(429).retryAfter(" 120 "),
         failedWith("extension_catalog_rate_limited", true, kNow + std::chrono::seconds(120))});
    // A negative wait does not put the retry into the past: the earliest time is now.
    cases.push_back({"429 negative", FixtureResponse::empty(429).retryAfter("-5"),
                     failedWith("extension_catalog_rate_limited", true, kNow)});
    // Two hundred years is a long wait, not a wrong one: taken as given.
    constexpr std::int64_t kTwoCenturies = 200LL * 365 * 24 * 3600;
    // The wait is 6307200000 seconds, which does not fit in 32 bits, so this also shows that the
    // number is read at a wider size.
    cases.push_back({"429 two centuries",
                     FixtureResponse::empty(429).retryAfter(std::to_string(kTwoCenturies)),
                     failedWith("extension_catalog_rate_limited", true,
                                kNow + std::chrono::seconds(kTwoCenturies))});
    // Past the last representable time the wait is held there.
    cases.push_back(
        {"429 past the end", FixtureResponse::empty(429).retryAfter("9223372036854775807"),
         failedWith("extension_catalog_rate_limited", true,
                    Timestamp::max() - (Timestamp::max() - kNow) % std::chrono::seconds(1))});
    // One leading plus sign is accepted.
    cases.push_back(
        {"429 plus", FixtureResponse::empty(429).retryAfter("+7"),
         failedWith("extension_catalog_rate_limited", true, kNow + std::chrono::seconds(7))});
    // With two signs the number is unreadable. The failure stays retryable, but no earliest time
    // is given.
    cases.push_back({"429 two signs", FixtureResponse::empty(429).retryAfter("+-5"),
                     failedWith("extension_catalog_rate_limited", true)});
    // The escape takes exactly four hex digits, so the text between the two wide spaces is 30.
    cases.push_back(
        {"429 wide spaces", FixtureResponse::empty(429).retryAfter("\u00a030\u3000"),
         failedWith("extension_catalog_rate_limited", true, kNow + std::chrono::seconds(30))});
    // The date form of the header is not read, and the result is the same as for an absent header.
    cases.push_back({"429 date",
                     FixtureResponse::empty(429).retryAfter("Wed, 21 Oct 2015 07:28:00 GMT"),
                     failedWith("extension_catalog_rate_limited", true)});
    cases.push_back({"429 none", FixtureResponse::empty(429),
                     failedWith("extension_catalog_rate_limited", true)});
    // Server errors without a meaning of their own can be tried again; 501 and 503 are handled
    // above and are not in this list.
    for (int status : {500, 502, 504, 599})
        cases.push_back({std::to_string(status), FixtureResponse::empty(status),
                         failedWith("extension_catalog_unavailable", true)});
    // Other client errors are final. 428 and 430 stand on either side of 429 and must not be taken
    // for rate limiting.
    for (int status : {400, 402, 405, 428, 430})
        cases.push_back({std::to_string(status), FixtureResponse::empty(status),
                         failedWith("extension_catalog_refused", false)});
    // Each case gets its own server and repository, so no handler or recorded request carries
    // over.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.answer(Repo::Route::plugins, c.response);
        const auto outcome = h.repository().plugins(kScope, kNow, {});
        ASSERT_TRUE(outcome.publishedState());
        c.check(*outcome.publishedState());
    }
}

// A usable header value is returned as it came, without its outer spaces. Anything else is
// replaced by a new identifier, so a failure has one to show in either case.
TEST(ExtensionCatalogRepository, CorrelationIDIsTheRequestIDOnlyWhenItIsAUuid) {
    // The header name is in capitals here, so the lookup must ignore case. A trailing tab is
    // trimmed like a space.
    HttpResponse response{500, {{"X-REQUEST-ID", " " + kRequestID + "\t"}}, ""};
    EXPECT_EQ(Repo::correlationID(response), kRequestID);
    // Every space separator is trimmed; line breaks are not.
    response.headers = {{"x-request-id", "\u00a0\u2009" + kRequestID + "\u3000"}};
    EXPECT_EQ(Repo::correlationID(response), kRequestID);
    // The long text has the 36 characters of a UUID, so the length alone is not enough. The last
    // three hold a valid identifier next to a vertical tab, a form feed or a line separator, which
    // are not trimmed and so spoil it.
    for (const std::string& bad :
         {std::string(), std::string("abc"), std::string("not-a-uuid-at-all-not-a-uuid-at-all!"),
          "\v" + kRequestID, kRequestID + "\f", "\u2028" + kRequestID}) {
        response.headers = {{"x-request-id", bad}};
        // The replacement is 16 characters with no lower-case letters, so it cannot be mistaken
        // for a UUID from the server.
        const auto fresh = Repo::correlationID(response);
        EXPECT_EQ(fresh.size(), 16u);
        EXPECT_EQ(fresh, [&] {
            std::string upper = fresh;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return upper;
        }());
    }
}

// For a page, 404 means the feature is not launched. For one exact version or its readiness, it
// means that this item is not in the catalog, which is an empty state.
TEST(ExtensionCatalogRepository, DetailReadsAnswerNotFoundAsEmptyAndReadProvenance) {
    Harness h;
    h.answer(Repo::Route::pluginVersion, jsonText(200, kDetailBody));
    h.answer(Repo::Route::skillVersion, FixtureResponse::empty(404));
    h.answer(Repo::Route::readiness, FixtureResponse::empty(404));
    auto repo = h.repository();
    const auto id = *PluginID::parse("writer");
    const auto version = *SemanticVersion::parse("1.0.0");
    // The calls below run in a fixed order, since the recorded requests are looked up by position:
    // plugin detail first, skill detail second, readiness third.
    const auto detail = repo.pluginVersion(id, version, kNow, {});
    ASSERT_TRUE(detail.publishedState()->readyValue());
    EXPECT_EQ(h.server.requests().at(0).json(),
              Json::parse(R"({"kind":"plugin","id":"writer","version":"1.0.0"})"));

    const auto missing = repo.skillVersion(*SkillID::parse("notes"), version, kNow, {});
    const auto* e = std::get_if<feature_state::Empty>(&missing.publishedState()->variant());
    ASSERT_TRUE(e);
    // A 404 without a body has no provenance, so the state carries the time that was passed in.
    EXPECT_EQ(e->state,
              (EmptyState{"Not in the catalog", "That exact version is not published.", kNow}));
    const auto readiness =
        repo.readiness(ExtensionSelection::skill(*SkillID::parse("notes"), version), kNow, {});
    EXPECT_TRUE(
        std::holds_alternative<feature_state::Empty>(readiness.publishedState()->variant()));
    EXPECT_EQ(h.server.requests().at(2).json()["kind"], "skill");
}

// The tenant is compared both before sending and after the answer. The request count tells the two
// apart: 0 when the first check stops the call, 1 when the second does.
TEST(ExtensionCatalogRepository, FenceTokenCancellationAndTransportFailures) {
    {
        Harness h;  // another mount: nothing is sent
        h.answer(Repo::Route::plugins, jsonText(200, pageBody(1)));
        // Same workspace, older generation: 3 instead of 4 is enough to discard the read.
        h.setLive(SecondaryNavigationTenant{TenantID<WorkspaceScope>(kWorkspace), 3});
        EXPECT_EQ(h.repository().plugins(kScope, kNow, {}).discardReason(),
                  ExtensionDiscardReason::staleTenantFence);
        // No live tenant at all is treated like a different one.
        h.setLive(std::nullopt);
        EXPECT_EQ(h.repository().plugins(kScope, kNow, {}).discardReason(),
                  ExtensionDiscardReason::staleTenantFence);
        // Covers both reads above, neither of which may reach the server.
        EXPECT_EQ(h.server.requestCount(), 0u);
    }
    {
        Harness h;  // left during the exchange: the answer is dropped
        h.answer(Repo::Route::plugins, jsonText(200, pageBody(1)));
        // The first check passes at generation 4; the handler then sets 5, so a good answer is
        // dropped on arrival.
        h.leaveDuringExchange = true;
        EXPECT_EQ(h.repository().plugins(kScope, kNow, {}).discardReason(),
                  ExtensionDiscardReason::staleTenantFence);
        EXPECT_EQ(h.server.requestCount(), 1u);
    }
    {
        Harness h;
        h.answer(Repo::Route::plugins, jsonText(200, pageBody(1)));
        std::stop_source stop;
        // Stopped before the read begins, so the result does not depend on timing.
        stop.request_stop();
        EXPECT_EQ(h.repository().plugins(kScope, kNow, stop.get_token()).discardReason(),
                  ExtensionDiscardReason::cancelled);
        // Without a token the read is denied locally, with the same reason as a 401 from the
        // server. The count below covers this read and the cancelled one.
        h.token.reset();
        EXPECT_EQ(h.repository().plugins(kScope, kNow, {}).publishedState()->denialReason(),
                  (DenialReason{DenialReason::Code::requiresReauthentication, std::nullopt}));
        EXPECT_EQ(h.server.requestCount(), 0u);
    }
    {
        Harness h;
        // No server answers at this base URL, so the call ends without any HTTP status. The tenant
        // still matches, which leaves the transport as the sole cause.
        auto repo = Repo({.config = {"http://127.0.0.1:1", TenantID<WorkspaceScope>(kWorkspace),
                                     [] { return std::optional<std::string>("t"); }},
                          .tenant = {TenantID<WorkspaceScope>(kWorkspace), 4},
                          .liveTenant = [&] { return h.currentLive(); },
                          .transport = h.transport});
        const auto offline = repo.plugins(kScope, kNow, {});
        EXPECT_TRUE(std::holds_alternative<feature_state::Offline<PluginPage>>(
            offline.publishedState()->variant()));
        const ExtensionCommand command{ExtensionCommandKind::install,
                                       ExtensionSelection::plugin(*PluginID::parse("writer"),
                                                                  *SemanticVersion::parse("1.0.0")),
                                       ExtensionClientMutationID::fresh(), 3};
        // A lost connection does not tell whether a command was carried out, so it is pending and
        // not failed. The outcome returns the command's own mutation ID, so the caller can keep
        // track of it.
        EXPECT_EQ(
            repo.submit(command, kNow, {}),
            ExtensionCommandOutcome(ExtensionCommandOutcome::Pending{command.clientMutationID}));
    }
}

// Runs one command against each answer, then checks that the request was the same whatever came
// back.
TEST(ExtensionCatalogRepository, CommandsCarryTheirMutationIDAndMapEveryStatus) {
    const ExtensionCommand command{
        ExtensionCommandKind::enable,
        ExtensionSelection::skill(*SkillID::parse("notes"), *SemanticVersion::parse("2.1.0")),
        ExtensionClientMutationID::fresh(), 6};
    using O = ExtensionCommandOutcome;
    struct Case {
        FixtureResponse response;
        // Failures are compared by code, because they also carry an identifier and retry data that
        // are checked separately.
        std::variant<O, std::string> expected;  // an outcome, or a failure code
    };
    // A body is read for 200, 201, 202 and 409. The revision must be a number, so "7" in quotes is
    // malformed, and a valid revision in an oversized body is malformed too. A 204 is refused
    // although it is a success status. A 429 is a plain refusal here, not the rate limit failure
    // of a page read.
    std::vector<Case> cases = {
        {jsonText(200, R"({"revision":7})"), O(O::Accepted{7})},
        {jsonText(202, R"({"revision":8})"), O(O::Accepted{8})},
        {jsonText(200, R"({"revision":"7"})"), std::string("extension_command_malformed")},
        {jsonText(201, "[]"), std::string("extension_command_malformed")},
        {jsonText(200, R"({"revision":7,"pad":")" + std::string(262144, 'x') + "\"}"),
         std::string("extension_command_malformed")},
        {jsonText(409, R"({"current_revision":9})"), O(O::Conflict{9})},
        {FixtureResponse::empty(409), std::string("extension_command_conflict_unreadable")},
        {FixtureResponse::empty(401),
         O(O::Refused{{DenialReason::Code::requiresReauthentication, std::nullopt}})},
        {FixtureResponse::empty(403),
         O(O::Refused{{DenialReason::Code::missingCapability, "extensions.manage"}})},
        {FixtureResponse::empty(404), O(O::Unavailable{AvailabilityReason::notLaunched})},
        {FixtureResponse::empty(501), O(O::Unavailable{AvailabilityReason::notLaunched})},
        {FixtureResponse::empty(503), O(O::Unavailable{AvailabilityReason::providerNotConfigured})},
        {FixtureResponse::empty(500), std::string("extension_command_unavailable")},
        {FixtureResponse::empty(504), std::string("extension_command_unavailable")},
        {FixtureResponse::empty(429).retryAfter("5"), std::string("extension_command_refused")},
        {FixtureResponse::empty(204), std::string("extension_command_refused")},
        {FixtureResponse::empty(400), std::string("extension_command_refused")},
    };
    for (auto& c : cases) {
        Harness h;
        // The identifier is put on every answer, so each failure can be checked for carrying it.
        h.answer(Repo::Route::commands, c.response.withHeader("x-request-id", kRequestID));
        const auto outcome = h.repository().submit(command, kNow, {});
        if (const auto* o = std::get_if<O>(&c.expected)) {
            EXPECT_EQ(outcome, *o) << c.response.status;
        } else {
            const auto* f = outcome.as<O::Failed>();
            ASSERT_TRUE(f) << c.response.status;
            EXPECT_EQ(f->error.code, std::get<std::string>(c.expected));
            EXPECT_EQ(f->error.correlationID, kRequestID);
            // A retry is offered if and only if the error says it is retryable.
            EXPECT_EQ(f->retry.has_value(), f->error.isRetryable);
        }
        const auto request = h.server.requests().at(0);
        // The mutation ID goes out twice, as the idempotency header and in the body, and the two
        // must agree. The expected revision of 6 is sent as a number.
        EXPECT_EQ(request.header("Idempotency-Key"), command.clientMutationID.wireForm());
        EXPECT_EQ(
            request.json(),
            Json::parse(
                R"({"kind":"enable","client_mutation_id":")" + command.clientMutationID.wireForm() +
                R"(","expected_revision":6,"subject_kind":"skill","subject_id":"notes","subject_version":"2.1.0"})"));
    }
}

TEST(ExtensionCatalogRepository, AnswersLongerThanIsReadAreMappedByTheirStatusFirst) {
    // A JSON object past the read cap, its length declared: the head comes first, with the
    // status and the request identifier that the failure must carry.
    auto longAnswer = [](int status, std::size_t padding = Repo::readByteCap) {
        // The filling alone is as long as the read cap, so the keys and quotes around it push the
        // body past the cap. The revisions inside would be usable if the body were read.
        return jsonText(status, R"({"revision":7,"current_revision":9,"rows":[],"pad":")" +
                                    std::string(padding, 'x') + "\"}")
            .withHeader("x-request-id", kRequestID);
    };
    using State = FeatureState<PluginPage>;
    struct ReadCase {
        FixtureResponse response;
        std::variant<State, std::string> expected;  // a state, or a failure code
    };
    // Only the 200 fails because of its size. The others get the result they would have with an
    // empty body, so a long error page cannot hide a denial or an unavailable feature.
    std::vector<ReadCase> reads = {
        {longAnswer(200), std::string("extension_catalog_malformed")},
        {longAnswer(401), State::denied({DenialReason::Code::requiresReauthentication, {}})},
        {longAnswer(404), State::unavailable(AvailabilityReason::notLaunched)},
        {longAnswer(503), State::unavailable(AvailabilityReason::providerNotConfigured)},
        {longAnswer(429).retryAfter("30"), std::string("extension_catalog_rate_limited")},
        {longAnswer(500), std::string("extension_catalog_unavailable")},
        {longAnswer(400), std::string("extension_catalog_refused")},
    };
    for (auto& c : reads) {
        SCOPED_TRACE(c.response.status);
        Harness h;
        h.answer(Repo::Route::plugins, c.response);
        const auto outcome = h.repository().plugins(kScope, kNow, {});
        ASSERT_TRUE(outcome.publishedState());
        const State& state = *outcome.publishedState();
        if (const auto* expected = std::get_if<State>(&c.expected)) {
            // Denied and unavailable states hold nothing that varies from run to run, so they are
            // compared whole.
            EXPECT_EQ(state, *expected);
            continue;
        }
        const auto* f = std::get_if<feature_state::Failed>(&state.variant());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->error.code, std::get<std::string>(c.expected));
        EXPECT_EQ(f->error.correlationID, kRequestID);
        // The Retry-After header still counts when the body is too long: 30 seconds after the
        // given time, on attempt 1.
        if (c.response.status == 429) {
            EXPECT_EQ(f->retry, (RetryDescriptor{1, kNow + std::chrono::seconds(30)}));
        }
    }
    {
        Harness h;  // a detail's "not published" comes before its size too
        h.answer(Repo::Route::pluginVersion, longAnswer(404));
        const auto missing = h.repository().pluginVersion(
            *PluginID::parse("writer"), *SemanticVersion::parse("1.0.0"), kNow, {});
        EXPECT_EQ(*missing.publishedState(),
                  FeatureState<PluginVersionDetail>::empty(
                      {"Not in the catalog", "That exact version is not published.", kNow}));
    }

    const ExtensionCommand command{
        ExtensionCommandKind::install,
        ExtensionSelection::plugin(*PluginID::parse("writer"), *SemanticVersion::parse("1.0.0")),
        ExtensionClientMutationID::fresh(), 1};
    using O = ExtensionCommandOutcome;
    struct CommandCase {
        FixtureResponse response;
        std::variant<O, std::string> expected;
    };
    // The filling of 300000 is more than 262144 but stays under the read cap, so the conflict
    // still yields revision 9. Past the cap the same answer is unreadable.
    std::vector<CommandCase> commands = {
        {longAnswer(200), std::string("extension_command_malformed")},
        // A conflict is read past the 256 KiB bound of the other answers, up to the read cap.
        {longAnswer(409, 300'000), O(O::Conflict{9})},
        {longAnswer(409), std::string("extension_command_conflict_unreadable")},
        {longAnswer(401), O(O::Refused{{DenialReason::Code::requiresReauthentication, {}}})},
        {longAnswer(503), O(O::Unavailable{AvailabilityReason::providerNotConfigured})},
        {longAnswer(500), std::string("extension_command_unavailable")},
        {longAnswer(429), std::string("extension_command_refused")},
    };
    for (auto& c : commands) {
        SCOPED_TRACE(c.response.status);
        Harness h;
        h.answer(Repo::Route::commands, c.response);
        const auto outcome = h.repository().submit(command, kNow, {});
        if (const auto* o = std::get_if<O>(&c.expected)) {
            EXPECT_EQ(outcome, *o);
            continue;
        }
        const auto* f = outcome.as<O::Failed>();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->error.code, std::get<std::string>(c.expected));
        // Even when the body was given up, the header's identifier must reach the error.
        EXPECT_EQ(f->error.correlationID, kRequestID);
    }
}

// One harness is used throughout, so the steps build on each other: the request count is taken
// before the first command that is really sent.
TEST(ExtensionCatalogRepository, CommandsAreNotSentForALeftWorkspaceOrACancelledTask) {
    const ExtensionCommand command{
        ExtensionCommandKind::install,
        ExtensionSelection::plugin(*PluginID::parse("writer"), *SemanticVersion::parse("1.0.0")),
        ExtensionClientMutationID::fresh(), 1};
    using O = ExtensionCommandOutcome;
    Harness h;
    h.answer(Repo::Route::commands, jsonText(200, R"({"revision":2})"));
    // The generation is still 4 and the workspace differs, so comparing generations alone would
    // let this command through.
    h.setLive(SecondaryNavigationTenant{TenantID<WorkspaceScope>(kOther), 4});
    EXPECT_EQ(h.repository().submit(command, kNow, {}),
              O(O::Discarded{ExtensionDiscardReason::staleTenantFence}));
    // Puts the original tenant back, so that the cancellation is the only reason left to discard.
    h.setLive(SecondaryNavigationTenant{TenantID<WorkspaceScope>(kWorkspace), 4});
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(h.repository().submit(command, kNow, stop.get_token()),
              O(O::Discarded{ExtensionDiscardReason::cancelled}));
    EXPECT_EQ(h.server.requestCount(), 0u);
    // Left while the command was out: the answer is dropped.
    h.leaveDuringExchange = true;
    EXPECT_EQ(h.repository().submit(command, kNow, {}),
              O(O::Discarded{ExtensionDiscardReason::staleTenantFence}));
    h.token.reset();
    // The exchange before this left the live tenant at generation 5. Setting 4 again makes the
    // missing token the sole reason for the refusal.
    h.setLive(SecondaryNavigationTenant{TenantID<WorkspaceScope>(kWorkspace), 4});
    EXPECT_EQ(h.repository().submit(command, kNow, {}),
              O(O::Refused{{DenialReason::Code::requiresReauthentication, std::nullopt}}));
}

// The calls without a time read the clock themselves, so the exact retry time is unknown and is
// checked against a range.
TEST(ExtensionCatalogRepository, PageReadsWithoutATimeCountFromTheCurrentTime) {
    Harness h;
    h.answer(Repo::Route::plugins, FixtureResponse::empty(429).retryAfter("60"));
    h.answer(Repo::Route::skills, FixtureResponse::empty(429).retryAfter("60"));
    auto repo = h.repository();
    // The short calls are made through the reading interface, as a caller that knows only that
    // type would make them.
    ExtensionCatalogReading& reading = repo;
    // The clock is read before and after both calls. The time used inside lies between the two, so
    // the retry must fall from 60 seconds after the first to 60 seconds after the second.
    const Timestamp before = SystemClock::shared().now();
    const auto plugins = reading.plugins(kScope);
    const auto skills = reading.skills(ExtensionCatalogQueryScope(ExtensionsTab::skills, "", 1));
    const Timestamp after = SystemClock::shared().now();
    // Gives nullopt both for a state that is not a failure and for a failure without a retry time,
    // so the assertion in the loop catches either.
    auto retryOf = [](const auto& outcome) {
        const auto* f = std::get_if<feature_state::Failed>(&outcome.publishedState()->variant());
        return f && f->retry ? f->retry->earliestRetry : std::nullopt;
    };
    for (const auto retry : {retryOf(plugins), retryOf(skills)}) {
        ASSERT_TRUE(retry);
        EXPECT_GE(*retry, before + std::chrono::seconds(60));
        EXPECT_LE(*retry, after + std::chrono::seconds(60));
    }
    UnavailableExtensionRepository unavailable;
    EXPECT_EQ(unavailable.plugins(kScope).publishedState()->availabilityReason(),
              AvailabilityReason::notLaunched);
}

// This repository takes the same calls as the real one and answers with a fixed state, without a
// tenant, token or transport.
TEST(ExtensionCatalogRepository, UnavailableRepositoryIsNotLaunchedEverywhere) {
    UnavailableExtensionRepository repo;
    const auto version = *SemanticVersion::parse("1.0.0");
    EXPECT_EQ(repo.plugins(kScope, kNow, {}).publishedState()->availabilityReason(),
              AvailabilityReason::notLaunched);
    EXPECT_EQ(repo.skills(kScope, kNow, {}).publishedState()->availabilityReason(),
              AvailabilityReason::notLaunched);
    EXPECT_EQ(repo.pluginVersion(*PluginID::parse("a"), version, kNow, {})
                  .publishedState()
                  ->availabilityReason(),
              AvailabilityReason::notLaunched);
    EXPECT_EQ(repo.readiness(ExtensionSelection::plugin(*PluginID::parse("a"), version), kNow, {})
                  .publishedState()
                  ->availabilityReason(),
              AvailabilityReason::notLaunched);
    // A command reports the same reason, but as a command outcome and not as a feature state.
    EXPECT_EQ(repo.submit({ExtensionCommandKind::revoke,
                           ExtensionSelection::plugin(*PluginID::parse("a"), version),
                           ExtensionClientMutationID::fresh(), 0},
                          kNow, {}),
              ExtensionCommandOutcome(
                  ExtensionCommandOutcome::Unavailable{AvailabilityReason::notLaunched}));
}

}  // namespace
}  // namespace velnor
