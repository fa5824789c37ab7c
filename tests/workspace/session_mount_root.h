#pragma once

// A development build's composition root on the session mount (the tenancy gate on), reaching the
// loopback backend at `server` under the backend's own https origin; the browser the sign-in
// opens records each URL in `opened`. And the callback that browser comes back with.

#include <memory>
#include <string>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/http/url.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "tests/support/fixture_http_server.h"
#include "workspace/app/composition_root.h"
#include "workspace/app/loopback_test_backend.h"

namespace velnor::session_mount_root {

inline CompositionRoot::Dependencies dependencies(ManualMainExecutor& executor,
                                                  const FixtureHttpServer& server,
                                                  std::vector<std::string>& opened) {
    return {
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = loopback_test_backend::transport(server.baseUrl(),
                                                 std::make_shared<CurlHttpTransport>()),
        .resolveConfiguration =
            [] {
                return ValidatedAuthConfiguration::development(
                    loopback_test_backend::configuration());
            },
        .openURL = [&opened](const std::string& url) { opened.push_back(url); return true; },
        .flavor = AuthBuildFlavor::development,
        .environment = {{"VELNOR_WORKSPACE_TENANCY", "1"}, {"VELNOR_DEVELOPER_ID", "ada"}},
    };
}

// The link the browser opens once the person has signed in at `authorizeURL`; "" when the URL
// names no way back.
inline std::string signInCallback(const std::string& authorizeURL) {
    const auto url = Url::parse(authorizeURL);
    if (url && url->queryItems)
        for (const auto& item : *url->queryItems)
            if (item.name == "redirect_to" && item.value)
                return *item.value + "&code=the-code";
    return {};
}

}  // namespace velnor::session_mount_root
