#pragma once

#include <memory>
#include <mutex>

#include "core/services/auth/access_token_provider.h"
#include "core/services/auth/auth_session_controller.h"
#include "core/services/auth/supabase_config.h"
#include "core/services/team_access/access_token_providers.h"

namespace velnor {

// Hands the signed-in session's tokens to the backend repositories: one provider for the whole
// process, shared by every repository. The auth store points it at the session controller of the
// configuration in force (a new one per configuration) through follow(). Holds the controller
// weakly: once the session is torn down, every call fails (notAuthenticated) instead of keeping
// the controller alive. Thread-safe.
class AuthSessionTokenProvider final : public AccessTokenProviding {
  public:
    // Follows no session yet: every call fails until follow() gives it one.
    AuthSessionTokenProvider() = default;
    explicit AuthSessionTokenProvider(std::weak_ptr<AuthSessionController> controller)
        : controller_(std::move(controller)) {}

    // From now on hands out the tokens of `controller` (none: every call fails).
    void follow(std::weak_ptr<AuthSessionController> controller) {
        std::lock_guard lock(mutex_);
        controller_ = std::move(controller);
    }

    SecretString validAccessToken(std::chrono::seconds minimumTTL, std::stop_token stop) override {
        return lock()->validAccessToken(minimumTTL, std::move(stop));
    }
    SecretString forceRefreshedAccessToken(std::stop_token stop) override {
        return lock()->forceRefreshedAccessToken(std::move(stop));
    }

  private:
    std::shared_ptr<AuthSessionController> lock() const {
        std::shared_ptr<AuthSessionController> controller;
        {
            std::lock_guard lock(mutex_);
            controller = controller_.lock();
        }
        if (!controller)
            throw AuthSessionError(AuthSessionErrorKind::notAuthenticated);
        return controller;
    }

    mutable std::mutex mutex_;
    std::weak_ptr<AuthSessionController> controller_;
};

// The edge functions live in the same backend project the user signed in against.
inline BackendEndpoint backendEndpoint(const SupabaseConfig& config) {
    return BackendEndpoint{config.url, config.anonKey};
}

}  // namespace velnor
