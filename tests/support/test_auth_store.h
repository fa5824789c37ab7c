#pragma once

// A sign-in store for view tests: in-memory keychain, a token transport that answers only when
// told, virtual time, and the authorize URLs it opened collected in `opened` when given.
//
//   ManualMainExecutor executor;
//   auto auth = makeTestAuthStore(executor, AuthConfigurationUnconfigured{});

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/auth_store.h"
#include "tests/core/services/auth/scripted_auth_transport.h"
#include "tests/support/fake_http_transport.h"

namespace velnor::testing {

// A default-browser opener that records each URL in `opened` (when given) and answers `*opens`
// (true when not given).
inline AuthStore::UrlOpener recordingOpener(std::vector<std::string>* opened,
                                            const bool* opens = nullptr) {
    return [opened, opens](const std::string& url) {
        if (opened)
            opened->push_back(url);
        return !opens || *opens;
    };
}

inline std::shared_ptr<AuthStore> makeTestAuthStore(
    ManualMainExecutor& executor, std::function<AuthConfigurationResult()> resolveConfiguration,
    std::vector<std::string>* opened = nullptr,
    std::shared_ptr<ScriptedAuthTransport> transport = std::make_shared<ScriptedAuthTransport>()) {
    // View tests read no tokens: one provider, alive for the whole process, serves every store.
    static auto* const tokens = new AuthSessionTokenProvider();
    return AuthStore::create({
        .resolveConfiguration = std::move(resolveConfiguration),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<FakeHttpTransport>(),
        .webAuth = AuthStore::defaultBrowser(recordingOpener(opened)),
        .tokenTransport = [transport](const auto&) { return transport; },
        .sessionTokens = *tokens,
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
    });
}

inline std::shared_ptr<AuthStore> makeTestAuthStore(ManualMainExecutor& executor,
                                                    AuthConfigurationResult configuration) {
    return makeTestAuthStore(executor, [configuration] { return configuration; });
}

}  // namespace velnor::testing
