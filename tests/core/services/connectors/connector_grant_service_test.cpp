#include "core/services/connectors/connector_grant_service.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/composio_proxy_fixture.h"

namespace velnor {
namespace {

using Proxy = ComposioProxyFixture;
using State = FeatureState<WorkspaceConnectorGrants>;
const auto kNow = timestampFromMillis(1'700'000'000'000);
constexpr std::string_view kRequestID = "0F8FAD5B-D9CB-469F-A165-70867728950E";

class ConnectorGrantServiceTest : public ::testing::Test {
  protected:
    Proxy proxy;
    std::shared_ptr<HttpTransport> transport = std::make_shared<CurlHttpTransport>();

    State grants(std::optional<std::string> token = "user-token") {
        return ConnectorGrantService(proxy.config(std::move(token)), transport).grants(kNow, {});
    }
    State answered(FixtureResponse response) {
        proxy.answer(Proxy::grants, std::move(response));
        return grants();
    }
};

const UserFacingError* failure(const State& state) {
    const auto* f = std::get_if<feature_state::Failed>(&state.variant());
    return f ? &f->error : nullptr;
}

TEST_F(ConnectorGrantServiceTest, AListIsReadySortedAndTheRequestIsAsAgreed) {
    const auto state =
        answered(FixtureResponse::json(200, {{"connectors", {"slack", "gmail", "box"}}}));
    ASSERT_TRUE(state.readyValue());
    EXPECT_EQ(state.readyValue()->connectorIDs,
              (std::vector<std::string>{"box", "gmail", "slack"}));
    EXPECT_EQ(state.readyValue()->workspaceID.description(), std::string(Proxy::workspace));
    EXPECT_EQ(state, State::ready(*state.readyValue(), Freshness::live(kNow, std::nullopt)));
    const auto request = proxy.requests(Proxy::grants).at(0);
    EXPECT_EQ(request.header("Authorization"), "Bearer user-token");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("X-Velnor-Workspace-ID"), std::string(Proxy::workspace));
    EXPECT_EQ(ConnectorGrantService::makeRequest("t", proxy.config()).timeout,
              std::chrono::seconds(8));

    EXPECT_EQ(answered(FixtureResponse::json(200, {{"connectors", Json::array()}})),
              State::empty({"No connectors granted",
                            "This workspace has not granted you access to any connector.", kNow}));
}

TEST_F(ConnectorGrantServiceTest, NoConfigurationOrTokenAsksNobody) {
    EXPECT_EQ(ConnectorGrantService(std::nullopt, transport).grants(kNow, {}),
              State::unavailable(AvailabilityReason::providerNotConfigured));
    EXPECT_EQ(grants(std::nullopt),
              State::denied({DenialReason::Code::requiresReauthentication, std::nullopt}));
    EXPECT_EQ(proxy.count(Proxy::grants), 0u);
}

TEST_F(ConnectorGrantServiceTest, AMalformedAnswerIsNeverAShorterList) {
    std::vector<Json> lists{
        {"gmail", "gmail"},     {"1gmail"}, {"Gmail"},   {"g-mail"}, {"gm\xC3\xA4il"},
        {std::string(65, 'a')}, {""},       {"gmail", 3}};
    Json many = Json::array();
    for (int i = 0; i < 129; ++i)
        many.push_back("c" + std::to_string(i));
    lists.push_back(many);
    for (const auto& list : lists) {
        const auto state = answered(FixtureResponse::json(200, {{"connectors", list}}));
        ASSERT_TRUE(failure(state)) << list.dump();
        EXPECT_EQ(failure(state)->code, "connector_grants_malformed");
        EXPECT_FALSE(failure(state)->isRetryable);
    }
    for (const auto* body : {R"({"other":[]})", R"(["gmail"])", "{"})
        EXPECT_EQ(failure(answered(FixtureResponse::text(200, body, "application/json")))->code,
                  "connector_grants_malformed")
            << body;

    // 128 identifiers padded to exactly 32768 bytes pass; one byte more does not.
    Json rows = Json::array();
    for (int i = 0; i < 128; ++i)
        rows.push_back("c" + std::to_string(i));
    std::string body = Json{{"connectors", rows}}.dump();
    body.insert(body.size() - 1, std::string(32768 - body.size(), ' '));
    ASSERT_EQ(body.size(), 32768u);
    EXPECT_TRUE(answered(FixtureResponse::text(200, body, "application/json")).readyValue());
    body.insert(body.size() - 1, " ");
    EXPECT_EQ(failure(answered(FixtureResponse::text(200, body, "application/json")))->code,
              "connector_grants_malformed");
}

TEST_F(ConnectorGrantServiceTest, RefusalsMapToTheirStates) {
    EXPECT_EQ(answered(FixtureResponse::empty(401)),
              State::denied({DenialReason::Code::requiresReauthentication, std::nullopt}));
    EXPECT_EQ(answered(FixtureResponse::empty(403)),
              State::denied({DenialReason::Code::missingCapability, "connectors.read"}));
    EXPECT_EQ(answered(FixtureResponse::empty(404)),
              State::unavailable(AvailabilityReason::notLaunched));
    struct Case {
        int status;
        const char* code;
        bool retryable;
    };
    for (const auto& c : {Case{500, "connector_grants_unavailable", true},
                          Case{599, "connector_grants_unavailable", true},
                          Case{499, "connector_grants_refused", false},
                          Case{302, "connector_grants_refused", false}}) {
        const auto state = answered(FixtureResponse::empty(c.status));
        ASSERT_TRUE(failure(state)) << c.status;
        EXPECT_EQ(failure(state)->code, c.code);
        EXPECT_EQ(failure(state)->isRetryable, c.retryable);
    }
    HttpHeaders none;
    EXPECT_EQ(failure(ConnectorGrantService::failureState(600, none, "r", kNow))->code,
              "connector_grants_refused");

    const auto retry = [&](std::optional<std::string> header) {
        HttpHeaders headers;
        if (header)
            headers.set("Retry-After", *header);
        return ConnectorGrantService::earliestRetry(headers, kNow);
    };
    EXPECT_EQ(retry(" 30\t"), kNow + std::chrono::seconds(30));
    EXPECT_EQ(retry("+30"), kNow + std::chrono::seconds(30));
    EXPECT_EQ(retry("-5"), kNow);
    EXPECT_EQ(retry("63072000"), kNow + std::chrono::seconds(63'072'000));  // two years
    // Beyond what a time holds: the last time there is, not a wrapped one.
    EXPECT_EQ(retry("9223372036854775807"),
              kNow + std::chrono::seconds(
                         (millisSinceEpoch(Timestamp::max()) - millisSinceEpoch(kNow)) / 1000));
    for (const auto& bad :
         {"Wed, 21 Oct 2026 07:28:00 GMT", "", "1.5", "+-5", "99999999999999999999"})
        EXPECT_EQ(retry(bad), std::nullopt) << bad;
    EXPECT_EQ(retry(std::nullopt), std::nullopt);

    auto limited = FixtureResponse::empty(429);
    limited.retryAfter("30");
    const auto state = answered(limited);
    const auto& failed = std::get<feature_state::Failed>(state.variant());
    EXPECT_EQ(failed.error.code, "connector_grants_rate_limited");
    EXPECT_EQ(failed.retry, (RetryDescriptor{1, kNow + std::chrono::seconds(30)}));

    auto config = proxy.config();
    config.baseURL = "http://127.0.0.1:1/proxy";
    const auto lost = ConnectorGrantService(config, transport).grants(kNow, {});
    EXPECT_EQ(failure(lost)->code, "connector_grants_unreachable");
    EXPECT_EQ(failure(lost)->correlationID.size(), 16u);
}

TEST_F(ConnectorGrantServiceTest, TheCorrelationIDPrefersAUsableRequestID) {
    const std::string id(kRequestID);
    HttpHeaders headers;
    headers.set("X-Request-ID", "  " + id + " ");
    EXPECT_EQ(ConnectorGrantService::correlationID("", headers), id);
    headers.set("x-request-id", "not-a-uuid");
    EXPECT_EQ(ConnectorGrantService::correlationID(R"({"requestId":")" + id + R"("})", headers),
              id);
    EXPECT_EQ(
        ConnectorGrantService::correlationID(R"({"error":{"requestId":")" + id + R"("}})", headers),
        id);
    const auto fresh = ConnectorGrantService::correlationID(R"({"requestId":" x "})", headers);
    EXPECT_EQ(fresh.size(), 16u);
    EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(),
                            [](char c) { return std::isxdigit(c) && !std::islower(c); }));

    auto refused = FixtureResponse::json(500, {{"requestId", id}});
    EXPECT_EQ(failure(answered(refused))->correlationID, id);
}

}  // namespace
}  // namespace velnor
