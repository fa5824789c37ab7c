#pragma once

// Where the minimum-client-version policy comes from: one narrow POST to the backend's remote
// procedure with the public key and no user token (the check runs before sign-in), no redirects,
// a response size cap, a content-type check and the strict decoder. Every failure is one of the
// policy errors, whose support codes the user sees.

#include <chrono>
#include <memory>
#include <stop_token>
#include <string_view>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/auth/supabase_config.h"
#include "core/services/release/client_version_policy.h"

namespace velnor {

class HttpTransport;

class ClientVersionPolicyFetching {
  public:
    virtual ~ClientVersionPolicyFetching() = default;
    // Blocking; throws ClientVersionPolicyError only (cancellation is `unavailable`).
    virtual ClientVersionPolicy fetchPolicy(ClientVersionPlatform platform,
                                            std::stop_token stop) const = 0;
};

class ClientVersionPolicyRepository final : public ClientVersionPolicyFetching {
  public:
    static constexpr std::string_view rpcPath = "rest/v1/rpc/get_client_version_policy";
    // Both the transport's idle limit and the limit on the whole exchange: a server that trickles
    // its answer must not hold the launch gate on "checking".
    static constexpr std::chrono::seconds timeout{10};

    // `sleeper` measures the whole-exchange limit (virtual time in tests).
    ClientVersionPolicyRepository(SupabaseConfig config, std::shared_ptr<HttpTransport> http,
                                  Sleeper& sleeper = SystemSleeper::shared());

    ClientVersionPolicy fetchPolicy(ClientVersionPlatform platform,
                                    std::stop_token stop) const override;

  private:
    SupabaseConfig config_;
    std::shared_ptr<HttpTransport> http_;
    Sleeper* sleeper_;
};

// For a build without a backend configuration: never asks anyone.
class UnavailableClientVersionPolicyRepository final : public ClientVersionPolicyFetching {
  public:
    ClientVersionPolicy fetchPolicy(ClientVersionPlatform platform,
                                    std::stop_token stop) const override;
};

}  // namespace velnor
