#include <cstdint>
#include <string>

#include "core/services/agents/agent_bulk_install_service.h"

namespace {

const velnor::Uuid requestID = velnor::Uuid::fromLiteral("6A2F7C1E-8B4D-4E5F-9A0B-1C2D3E4F5A6B");

// Answers every request with the fuzzed bytes as a 200 body.
struct RelayAnswer final : velnor::AgentBulkInstallTransport {
    std::string body;
    velnor::AgentBulkInstallResponse send(const velnor::AgentBulkInstallRequest&,
                                          std::stop_token) override {
        return {200, body};
    }
};

struct FixedToken final : velnor::AccessTokenProviding {
    velnor::SecretString validAccessToken(std::chrono::seconds, std::stop_token) override {
        return velnor::SecretString("token");
    }
    velnor::SecretString forceRefreshedAccessToken(std::stop_token) override {
        return velnor::SecretString("token");
    }
};

}  // namespace

// The relay's summary is outside input: any body either gives a summary whose counts add up and
// that echoes the key sent, or an AgentBulkInstallError; nothing else may escape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto transport = std::make_shared<RelayAnswer>();
    transport->body.assign(reinterpret_cast<const char*>(data), size);
    const velnor::InferenceRelayConfig config{
        "https://relay.example/v1", velnor::TenantID<velnor::WorkspaceScope>(requestID), {}};
    const velnor::AgentBulkInstallService service(config, std::make_shared<FixedToken>(), transport,
                                                  [] { return requestID; });
    try {
        const auto summary = service.installAll();
        if (summary.requestID != requestID.lowercaseString() || summary.failed < 0 ||
            static_cast<std::int64_t>(summary.failureIDs.size()) != summary.failed ||
            summary.installed + summary.alreadyInstalled + summary.failed != summary.total)
            __builtin_trap();
    } catch (const velnor::AgentBulkInstallError&) {
    }
    return 0;
}
