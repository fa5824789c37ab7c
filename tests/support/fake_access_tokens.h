#pragma once

// A token fake for the backend clients that take an AccessTokenProviding.

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/services/auth/access_token_provider.h"

namespace velnor::testing {

// Hands out a current token and, when forced, a refreshed one; can be told to fail.
class FakeTokens final : public AccessTokenProviding {
  public:
    std::string current = "token-1";
    std::optional<std::string> currentLater;  // what the current token is from the second call on
    std::string refreshed = "token-2";
    bool failCurrent = false;
    bool cancelCurrent = false;  // the fetch is stopped, as a cancelled caller's is
    bool failRefresh = false;
    std::atomic<int> currentCalls{0};
    std::atomic<int> refreshCalls{0};

    SecretString validAccessToken(std::chrono::seconds, std::stop_token) override {
        const int call = ++currentCalls;
        if (failCurrent)
            throw std::runtime_error("signed out");
        if (cancelCurrent)
            throw CancelledError();
        return SecretString(call > 1 && currentLater ? *currentLater : current);
    }
    SecretString forceRefreshedAccessToken(std::stop_token) override {
        ++refreshCalls;
        if (failRefresh)
            throw std::runtime_error("refresh refused");
        return SecretString(refreshed);
    }
};

}  // namespace velnor::testing
