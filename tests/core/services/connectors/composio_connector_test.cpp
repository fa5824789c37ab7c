#include "core/services/connectors/composio_connector.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/composio_proxy_fixture.h"

namespace velnor {
namespace {

using Proxy = ComposioProxyFixture;
constexpr auto confirmed = ConnectorApproval::confirmedByUser;
constexpr auto notAsked = ConnectorApproval::notAsked;

class ComposioConnectorTest : public ::testing::Test {
  protected:
    Proxy proxy;
    std::shared_ptr<HttpTransport> transport = std::make_shared<CurlHttpTransport>();

    ComposioConnector connector(std::optional<std::string> token = "user-token",
                                ComposioConnector::CapabilityOverrides overrides = {}) {
        return ComposioConnector(proxy.config(std::move(token)), transport, std::move(overrides));
    }
};

TEST_F(ComposioConnectorTest, AReadRunsWithoutConsentAndCarriesTheHeaders) {
    auto c = connector();
    const auto outcome = c.execute("web_search", {{"query", "q"}}, notAsked, {});
    EXPECT_EQ(outcome, (ConnectorOutcome{R"({"ok":true})", true}));
    ASSERT_EQ(proxy.log(), (std::vector<std::string>{"POST /proxy/tools/execute"}));
    const auto request = proxy.requests(Proxy::execute)[0];
    EXPECT_EQ(request.header("Authorization"), "Bearer user-token");
    EXPECT_EQ(request.header("X-Velnor-Workspace-ID"), std::string(Proxy::workspace));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.json(), (Json{{"tool", "search.web"}, {"arguments", {{"query", "q"}}}}));
}

TEST_F(ComposioConnectorTest, AnActionOnTheUsersBehalfAsksConsentOnlyAfterTheUserConfirmed) {
    auto c = connector();
    // Not confirmed: nothing reaches the proxy, not even the consent request.
    const auto refused = c.execute("send_email", {{"to", "a@b.example"}}, notAsked, {});
    EXPECT_FALSE(refused.ran);
    EXPECT_EQ(refused.text,
              "Not executed: 'email.send' acts on the user's behalf and was not confirmed by the "
              "user.");
    EXPECT_EQ(proxy.log().size(), 0u);

    const auto ran = c.execute("send_email", {{"to", "a@b.example"}}, confirmed, {});
    EXPECT_TRUE(ran.ran);
    EXPECT_EQ(proxy.log(), (std::vector<std::string>{"POST /proxy/consent/request",
                                                     "POST /proxy/tools/execute"}));
    EXPECT_EQ(proxy.requests(Proxy::consent)[0].json(),
              (Json{{"tool", "email.send"}, {"arguments", {{"to", "a@b.example"}}}}));
    const auto body = proxy.requests(Proxy::execute)[0].json();
    EXPECT_EQ(body["confirm"], true);
    EXPECT_EQ(body["consentToken"], "consent-1");

    // An override that maps a read tool elsewhere makes it need confirmation and consent.
    auto overridden = connector("user-token", {{"web_search", "search.deep"}});
    EXPECT_FALSE(overridden.execute("web_search", {}, notAsked, {}).ran);
}

TEST_F(ComposioConnectorTest, RefusedConsentStopsTheActionWithItsText) {
    struct Case {
        FixtureResponse answer;
        std::string text;
    };
    const std::string body500(500, 'x');
    const std::vector<Case> cases{
        {FixtureResponse::json(200, {{"consentToken", ""}}),
         "Not executed: the connector service returned no consent token for 'email.send'."},
        {FixtureResponse::text(200, "not json"),
         "Not executed: the connector service returned no consent token for 'email.send'."},
        {FixtureResponse::text(403, body500),
         "Not executed: 'email.send' was not approved by the connector service (HTTP 403): " +
             std::string(200, 'x')},
    };
    for (const auto& [answer, text] : cases) {
        proxy.answer(Proxy::consent, answer);
        const auto outcome = connector().execute("send_email", {}, confirmed, {});
        EXPECT_EQ(outcome, (ConnectorOutcome{text, false}));
    }
    EXPECT_EQ(proxy.count(Proxy::execute), 0u);
}

TEST_F(ComposioConnectorTest, FailuresAreTextsAndBodiesAreCutByCharacters) {
    // 250 characters of two bytes each: a byte cut would split one.
    std::string accented;
    for (int i = 0; i < 250; ++i)
        accented += "\xC3\xA9";
    proxy.answer(Proxy::execute, FixtureResponse::text(502, accented));
    const auto failed = connector().execute("web_search", {}, notAsked, {});
    EXPECT_EQ(failed.text, "Connector 'search.web' failed (HTTP 502): " + accented.substr(0, 400));
    EXPECT_FALSE(failed.ran);

    proxy.answer(Proxy::execute, FixtureResponse::text(200, "\xFF\xFE"));
    EXPECT_EQ(connector().execute("web_search", {}, notAsked, {}), (ConnectorOutcome{"{}", true}));

    EXPECT_EQ(connector().execute("read_minds", {}, confirmed, {}).text,
              "Tool 'read_minds' has no connector mapping configured.");
    const auto before = proxy.log().size();
    EXPECT_EQ(connector(std::nullopt).execute("web_search", {}, notAsked, {}).text,
              "Connector 'search.web' error: not signed in.");
    EXPECT_EQ(connector(std::nullopt).execute("connect_google", {}, notAsked, {}).text,
              "Connector error: not signed in.");
    EXPECT_EQ(proxy.log().size(), before);

    ComposioConfig unreachable = proxy.config();
    unreachable.baseURL = "http://127.0.0.1:1/proxy";
    const auto lost =
        ComposioConnector(unreachable, transport).execute("web_search", {}, notAsked, {});
    EXPECT_TRUE(lost.text.starts_with("Connector 'search.web' error: ")) << lost.text;
}

TEST_F(ComposioConnectorTest, TheRequestBuilderChecksConsentAgainstTheCapability) {
    const auto c = connector();
    const ConnectorConsent token{ConnectorConsent::Token{"t"}};
    const ConnectorConsent none{ConnectorConsent::NotRequired{}};
    EXPECT_THROW(c.makeRequest("search.web", {}, std::nullopt, token, "x"), ConnectorConsentError);
    EXPECT_THROW(c.makeRequest("email.send", {}, std::nullopt, none, "x"), ConnectorConsentError);
    const auto request = c.makeRequest("email.send", {}, "a-1", token, "x");
    EXPECT_EQ(Json::parse(request.body)["actionId"], "a-1");
    EXPECT_EQ(request.url, proxy.baseURL() + "/tools/execute");
    EXPECT_EQ(request.timeout, std::chrono::seconds(60));
}

TEST_F(ComposioConnectorTest, ConnectGoogleLinksOnlyWhenNotAlreadyConnected) {
    proxy.answer(Proxy::connections,
                 FixtureResponse::json(
                     200, {{"items", {{{"toolkit", "googlecalendar"}, {"status", "ACTIVE"}}}}}));
    auto outcome = connector().execute("connect_google", {}, notAsked, {});
    EXPECT_TRUE(outcome.text.starts_with("Google Calendar is already connected")) << outcome.text;
    EXPECT_EQ(proxy.count(Proxy::initiate), 0u);

    for (const auto& listing :
         {FixtureResponse::json(
              200, {{"items", {{{"toolkit", "googlecalendar"}, {"status", "INITIATED"}}}}}),
          FixtureResponse::text(500, "down")}) {
        proxy.answer(Proxy::connections, listing);
        outcome = connector().execute("connect_google", {}, notAsked, {});
        EXPECT_TRUE(outcome.text.ends_with(": https://accounts.example/connect")) << outcome.text;
    }
    EXPECT_EQ(proxy.requests(Proxy::initiate).back().json(), (Json{{"toolkit", "googlecalendar"}}));

    proxy.answer(Proxy::initiate,
                 FixtureResponse::json(200, {{"result", {{"redirectUrl", "https://in.example"}}}}));
    EXPECT_TRUE(connector()
                    .execute("connect_google", {}, notAsked, {})
                    .text.ends_with("https://in.example"));
    proxy.answer(Proxy::initiate, FixtureResponse::text(400, "bad"));
    EXPECT_EQ(connector().execute("connect_google", {}, notAsked, {}),
              (ConnectorOutcome{"Could not create a Google connect link (HTTP 400): bad", false}));
}

}  // namespace
}  // namespace velnor
