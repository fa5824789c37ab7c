#pragma once

// A composition root against a loopback backend at the server's own address (a test build: no
// tenancy gate, unless a test asks for one), with the auth service's token and logout answers
// routed; a test routes the rest, then makes the root. Sign-in goes through the browser road: the
// opened authorize URL's redirect comes back with a code.

// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "tests/support/fixture_http_server.h"
#include "tests/workspace/session_mount_root.h"
#include "workspace/viewmodels/entry/auth_view_model.h"

namespace velnor {

struct SignedInRootTest : ::testing::Test {
    using P = AuthPhase::Kind;

    FixtureHttpServer server;
    ManualMainExecutor executor;
    std::vector<std::string> opened;
    std::unique_ptr<CompositionRoot> root;

    void playAuthService() {
        server.on("POST", "/auth/v1/token", [](const RecordedRequest&) {
            return FixtureResponse::json(200, {{"access_token", "access-1"},
                                               {"refresh_token", "refresh-1"},
                                               {"expires_in", 3600},
                                               {"user",
                                                {{"id", "user-1"},
                                                 {"email", "ada@example.com"},
                                                 {"user_metadata", {{"full_name", "Ada"}}}}}});
        });
        server.on("POST", "/auth/v1/logout", FixtureResponse::empty(204));
    }

    // `flavor` and `environment` as the launch's; an internal-QA build with
    // {"VELNOR_WORKSPACE_TENANCY", "1"} runs the session mount without a version check.
    void makeRoot(AuthBuildFlavor flavor = AuthBuildFlavor::test,
                  EnvironmentPolicy::Environment environment = {}) {
        root = std::make_unique<CompositionRoot>(CompositionRoot::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .sleeper = executor.clock(),
            .keychain = std::make_shared<InMemoryKeychainStore>(),
            .http = std::make_shared<CurlHttpTransport>(),
            .resolveConfiguration =
                [this] {
                    return ValidatedAuthConfiguration::development({server.baseUrl(), "anon-key"});
                },
            .openURL = [this](const std::string& url) { opened.push_back(url); return true; },
            .flavor = flavor,
            .environment = std::move(environment),
        });
    }

    bool settle(P kind) {
        return QTest::qWaitFor([&] {
            executor.runUntilIdle();
            return root->authStore()->phase().kind == kind;
        });
    }

    void signIn() {
        ASSERT_TRUE(settle(P::signedOut));
        const auto before = opened.size();
        root->authViewModel().signIn();
        ASSERT_EQ(opened.size(), before + 1);
        root->authStore()->handleCallback(session_mount_root::signInCallback(opened.back()));
        ASSERT_TRUE(settle(P::signedIn));
    }
};

}  // namespace velnor
