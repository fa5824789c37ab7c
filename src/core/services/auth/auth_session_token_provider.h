#pragma once

#include <memory>

#include "core/services/auth/auth_session_controller.h"
#include "core/services/auth/supabase_config.h"
#include "core/services/team_access/access_token_providers.h"

namespace velnor {

// Hands the signed-in session's tokens to the backend repositories. Holds the controller weakly:
// once the session is torn down, every call fails instead of keeping the controller alive.
class AuthSessionTokenProvider final : public AccessTokenProviding {
  public:
    explicit AuthSessionTokenProvider(std::weak_ptr<AuthSessionController> controller)
        : controller_(std::move(controller)) {}

    std::string validAccessToken(std::chrono::seconds minimumTTL, std::stop_token stop) override {
        return lock()->validAccessToken(minimumTTL, std::move(stop)).reveal();
    }
    std::string forceRefreshedAccessToken(std::stop_token stop) override {
        return lock()->forceRefreshedAccessToken(std::move(stop)).reveal();
    }

  private:
    std::shared_ptr<AuthSessionController> lock() const {
        auto controller = controller_.lock();
        if (!controller) throw AuthSessionError(AuthSessionErrorKind::notAuthenticated);
        return controller;
    }

    std::weak_ptr<AuthSessionController> controller_;
};

// The edge functions live in the same backend project the user signed in against.
inline BackendEndpoint backendEndpoint(const SupabaseConfig& config) {
    return BackendEndpoint{config.url, config.anonKey};
}

}  // namespace velnor
