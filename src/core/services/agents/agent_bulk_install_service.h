#pragma once

// Asks the inference relay to install every published catalogue agent into one workspace in a
// single call and returns its checked summary. Holds no state beyond its configuration.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"
#include "core/services/auth/access_token_provider.h"
#include "core/services/providers/relay/inference_relay_config.h"

namespace velnor {

enum class AgentBulkInstallErrorKind {
    notConfigured,
    unauthenticated,
    forbidden,
    invalidResponse,
    temporarilyUnavailable
};
constexpr auto enumNames(AgentBulkInstallErrorKind) {
    using K = AgentBulkInstallErrorKind;
    return std::array{std::pair{K::notConfigured, "notConfigured"},
                      std::pair{K::unauthenticated, "unauthenticated"},
                      std::pair{K::forbidden, "forbidden"},
                      std::pair{K::invalidResponse, "invalidResponse"},
                      std::pair{K::temporarilyUnavailable, "temporarilyUnavailable"}};
}

// Carries no user-facing wording of its own: callers and their views word the outcome.
class AgentBulkInstallError : public Error {
  public:
    explicit AgentBulkInstallError(AgentBulkInstallErrorKind kind)
        : Error(std::string(enumName(kind)), std::string(enumName(kind))), kind_(kind) {}
    AgentBulkInstallErrorKind kind() const { return kind_; }

  private:
    AgentBulkInstallErrorKind kind_;
};

struct AgentBulkInstallSummary {
    std::int64_t total = 0;
    std::int64_t installed = 0;
    std::int64_t alreadyInstalled = 0;
    std::int64_t failed = 0;
    std::vector<std::string> failureIDs;
    std::string requestID;

    // Every agent ended up installed, none failed.
    bool isComplete() const;
    bool operator==(const AgentBulkInstallSummary&) const = default;
};
void to_json(Json& j, const AgentBulkInstallSummary& v);
void from_json(const Json& j, AgentBulkInstallSummary& v);

struct AgentBulkInstallRequest {
    std::string url;
    std::string method;
    SecretString accessToken;  // the transport writes it into the Authorization header
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::seconds timeout{30};
};

struct AgentBulkInstallResponse {
    int status = 0;
    std::string body;
};

// Sends one request; an HTTP status is returned, never thrown.
class AgentBulkInstallTransport {
  public:
    virtual ~AgentBulkInstallTransport() = default;
    virtual AgentBulkInstallResponse send(const AgentBulkInstallRequest& request,
                                          std::stop_token stop) = 0;
};

class AgentBulkInstallService {
  public:
    static constexpr std::string_view endpointPath = "agents/install-all";
    static constexpr std::size_t maximumResponseBytes = 65536;

    // The bearer token comes from `tokens`; the relay's address and workspace from `config`.
    AgentBulkInstallService(InferenceRelayConfig config,
                            std::shared_ptr<AccessTokenProviding> tokens,
                            std::shared_ptr<AgentBulkInstallTransport> transport,
                            std::function<Uuid()> requestIDProvider);

    // One call, never resent. Throws AgentBulkInstallError.
    AgentBulkInstallSummary installAll(std::stop_token stop = {}) const;

  private:
    InferenceRelayConfig config_;
    std::shared_ptr<AccessTokenProviding> tokens_;
    std::shared_ptr<AgentBulkInstallTransport> transport_;
    std::function<Uuid()> requestIDProvider_;
};

}  // namespace velnor
