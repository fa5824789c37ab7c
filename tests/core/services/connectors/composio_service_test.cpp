#include "core/services/connectors/composio_service.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

const auto kWorkspace =
    TenantID<WorkspaceScope>(Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F01"));

ComposioConfig::AccessTokenProvider token(std::optional<std::string> value) {
    return [value](std::stop_token) { return value; };
}

class ComposioServiceTest : public ::testing::Test {
  protected:
    FixtureHttpServer server;
    std::shared_ptr<HttpTransport> transport = std::make_shared<CurlHttpTransport>();

    ComposioService service(std::string base, std::optional<std::string> bearer = "tok") {
        return *ComposioService::make(kWorkspace, ComposioService::Config{std::move(base)},
                                      token(std::move(bearer)), transport);
    }
};

TEST_F(ComposioServiceTest, TheConfigurationFileAcceptsOnlyAddressesATokenMayTravelTo) {
    testing::TempDir dir;
    EXPECT_EQ(ComposioService::Config::resolve(dir.path()), std::nullopt);
    const auto write = [&](const std::string& text) {
        std::ofstream(dir / "composio.json", std::ios::trunc) << text;
        return ComposioService::Config::resolve(dir.path());
    };
    EXPECT_EQ(write(R"({"proxyURL":"https://proxy.velnor.example/v1"})"),
              ComposioService::Config{"https://proxy.velnor.example/v1"});
    EXPECT_TRUE(write(R"({"proxyURL":"http://127.0.0.1:9000"})"));
    EXPECT_FALSE(write(R"({"proxyURL":"http://proxy.velnor.example"})"));
    EXPECT_FALSE(write(R"({"proxyURL":42})"));
    EXPECT_FALSE(write("{"));
    // However large the file grows (a long comment member, say), it is read whole.
    EXPECT_EQ(write(R"({"notes":")" + std::string(70 * 1024, 'n') +
                    R"(","proxyURL":"https://proxy.velnor.example/v2"})"),
              ComposioService::Config{"https://proxy.velnor.example/v2"});
    EXPECT_FALSE(ComposioService::make(std::nullopt, ComposioService::Config{"https://a.example"},
                                       token("t"), transport));
    EXPECT_FALSE(ComposioService::make(kWorkspace, std::nullopt, token("t"), transport));
}

TEST_F(ComposioServiceTest, RequestURLsKeepOneSlash) {
    EXPECT_EQ(service("https://p.example/api").makeURL("toolkits"),
              "https://p.example/api/toolkits");
    EXPECT_EQ(service("https://p.example/api/").makeURL("toolkits"),
              "https://p.example/api/toolkits");
    EXPECT_EQ(service("https://p.example").makeURL("connections/initiate"),
              "https://p.example/connections/initiate");
}

TEST_F(ComposioServiceTest, TheThreeOperationsOverRealHttp) {
    server.on(
        "GET", "/proxy/connections",
        FixtureResponse::json(200, {{"items",
                                     {{{"id", "c1"}, {"toolkit", "gmail"}, {"status", "ACTIVE"}},
                                      {{"id", "c2"}, {"status", "INITIATED"}}}},
                                    {"ignored", true}}));
    server.on("POST", "/proxy/connections/initiate",
              FixtureResponse::json(200, {{"redirectUrl", "https://accounts.example/auth?x=1"}}));
    server.on("GET", "/proxy/toolkits",
              FixtureResponse::json(200, {{"toolkits", {"gmail", "googlecalendar"}}}));
    const auto client = service(server.url("/proxy"));

    const auto connections = client.listConnections({});
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].toolkit, "gmail");
    EXPECT_EQ(connections[1].toolkit, std::nullopt);
    const auto request = server.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_EQ(request.header("X-Velnor-Workspace-ID"), kWorkspace.description());
    EXPECT_FALSE(request.header("Content-Type"));

    EXPECT_EQ(client.initiateConnection("gmail", {}), "https://accounts.example/auth?x=1");
    EXPECT_EQ(server.lastRequest().json(), Json({{"toolkit", "gmail"}}));
    EXPECT_EQ(server.lastRequest().header("Content-Type"), "application/json");
    EXPECT_EQ(client.listEnabledToolkits({}),
              (std::vector<std::string>{"gmail", "googlecalendar"}));
}

TEST_F(ComposioServiceTest, FailuresAreTypedAndNothingIsSentWithoutAToken) {
    server.on("GET", "/connections", FixtureResponse::text(401, "expired token"));
    try {
        service(server.url("")).listConnections({});
        ADD_FAILURE();
    } catch (const ComposioServiceError& e) {
        EXPECT_EQ(e.kind(), ComposioServiceError::Kind::http);
        EXPECT_EQ(e.description(), "Composio proxy error 401: expired token");
    }

    server.on("GET", "/connections", FixtureResponse::json(200, {{"items", {{{"id", "c1"}}}}}));
    EXPECT_THROW(service(server.url("")).listConnections({}), DecodingError);  // no "status"

    const auto before = server.requestCount();
    try {
        service(server.url(""), std::nullopt).listEnabledToolkits({});
        ADD_FAILURE();
    } catch (const ComposioServiceError& e) {
        EXPECT_EQ(e.description(), "Sign in to manage connectors.");
    }
    EXPECT_EQ(server.requestCount(), before);
}

}  // namespace
}  // namespace velnor
