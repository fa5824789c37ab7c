#include "tests/support/composio_proxy_fixture.h"

namespace velnor {

ComposioProxyFixture::ComposioProxyFixture() {
    answer(consent, FixtureResponse::json(200, {{"consentToken", "consent-1"}}));
    answer(execute, FixtureResponse::json(200, {{"ok", true}}));
    answer(connections, FixtureResponse::json(200, {{"items", Json::array()}}));
    answer(initiate,
           FixtureResponse::json(200, {{"redirectUrl", "https://accounts.example/connect"}}));
    answer(toolkits, FixtureResponse::json(200, {{"toolkits", Json::array()}}));
    answer(grants, FixtureResponse::json(200, {{"connectors", Json::array()}}));
}

std::string ComposioProxyFixture::fullPath(Endpoint endpoint) {
    return std::string(basePath) + "/" + std::string(endpoint.path);
}

void ComposioProxyFixture::answer(Endpoint endpoint, FixtureResponse response) {
    server_.on(std::string(endpoint.method), fullPath(endpoint), std::move(response));
}

void ComposioProxyFixture::answerInOrder(Endpoint endpoint,
                                         std::vector<FixtureResponse> responses) {
    server_.onSequence(std::string(endpoint.method), fullPath(endpoint), std::move(responses));
}

std::string ComposioProxyFixture::baseURL() const {
    return server_.url(basePath);
}

ComposioConfig ComposioProxyFixture::config(std::optional<std::string> token) const {
    return ComposioConfig{baseURL(), *TenantID<WorkspaceScope>::parse(workspace),
                          [token](std::stop_token) { return token; }};
}

std::vector<RecordedRequest> ComposioProxyFixture::requests(Endpoint endpoint) const {
    std::vector<RecordedRequest> matching;
    const auto path = fullPath(endpoint);
    for (auto& request : server_.requests())
        if (request.method == endpoint.method && request.path == path)
            matching.push_back(std::move(request));
    return matching;
}

std::vector<std::string> ComposioProxyFixture::log() const {
    std::vector<std::string> lines;
    for (const auto& request : server_.requests())
        lines.push_back(request.method + " " + request.path);
    return lines;
}

}  // namespace velnor
