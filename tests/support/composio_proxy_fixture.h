#pragma once

// The connector proxy played on 127.0.0.1 for tests: consent, execute, connections, initiate,
// toolkits and connector-grants under one base path, each with a well-formed default answer that a
// test replaces where it wants another. Every request is recorded by the underlying server.
//
//   ComposioProxyFixture proxy;
//   proxy.answer(ComposioProxyFixture::consent, FixtureResponse::json(403, {{"error", "no"}}));
//   ComposioConnector connector(proxy.config(), transport);
//   EXPECT_EQ(proxy.count(ComposioProxyFixture::execute), 0u);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/connectors/composio_config.h"
#include "tests/support/fixture_http_server.h"

namespace velnor {

class ComposioProxyFixture {
  public:
    struct Endpoint {
        std::string_view method;
        std::string_view path;  // relative to the base path
    };
    static constexpr Endpoint consent{"POST", "consent/request"};
    static constexpr Endpoint execute{"POST", "tools/execute"};
    static constexpr Endpoint connections{"GET", "connections"};
    static constexpr Endpoint initiate{"POST", "connections/initiate"};
    static constexpr Endpoint toolkits{"GET", "toolkits"};
    static constexpr Endpoint grants{"GET", "connector-grants"};

    static constexpr std::string_view basePath = "/proxy";
    static constexpr std::string_view workspace = "6f1c2b64-1d55-4a9e-9e8c-3c1a0b7e2f01";

    ComposioProxyFixture();

    void answer(Endpoint endpoint, FixtureResponse response);
    void answerInOrder(Endpoint endpoint, std::vector<FixtureResponse> responses);

    // The proxy's base URL ("http://127.0.0.1:<port>/proxy").
    std::string baseURL() const;
    // A configuration for this proxy and the fixed workspace, with the given token.
    ComposioConfig config(std::optional<std::string> token = "user-token") const;

    // Requests received for one endpoint, in order.
    std::vector<RecordedRequest> requests(Endpoint endpoint) const;
    std::size_t count(Endpoint endpoint) const { return requests(endpoint).size(); }
    // Every request the proxy received, in order, as "METHOD path".
    std::vector<std::string> log() const;

    FixtureHttpServer& server() { return server_; }

  private:
    static std::string fullPath(Endpoint endpoint);
    FixtureHttpServer server_;
};

}  // namespace velnor
