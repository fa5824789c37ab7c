#pragma once

// The texting road at start-up: the bridge channel, the approval registry and gate, the sender
// directory, the thread store, the turn runner, the router, the signed webhook handler and its
// listener, built once from the environment (and the keyring, for the webhook secret) and only
// when every condition holds. The listener is
// built stopped; the shell's admission handling starts and stops it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/models/environment_policy.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/platform/storage/property_list.h"
#include "core/services/connectors/composio_config.h"
#include "workspace/services/inbound_webhook_receiver.h"

namespace velnor {

class ApprovalRegistry;
class ToolApprovalPresenting;

struct InboundMessagingWiring {
    // The secret inbound requests are signed with, distinct from the bridge's bearer token: the
    // environment variable, else the keyring item.
    static constexpr const char* kWebhookSecretVariable = "VELNOR_INBOUND_WEBHOOK_SECRET";
    static constexpr const char* kWebhookSecretService = "ai.velnor.inbound-webhook";
    static constexpr const char* kWebhookSecretAccount = "signing-secret";

    struct Inputs {
        std::map<std::string, std::string> environment;
        EnvironmentPolicy policy;
        std::shared_ptr<KeychainStoring> keychain;  // never null
        std::shared_ptr<HttpTransport> http;        // never null
        const Clock& clock;
        Sleeper& sleeper;
        // Where the road's files live; none: the product folder in the user's data folder, as
        // the environment names it.
        std::optional<std::filesystem::path> dataFolder;
        // The desktop's own confirmation, for calls outside an inbound turn; none: refused.
        std::shared_ptr<ToolApprovalPresenting> desktopApproval;
        InboundWebhookReceiver::Options listener{};
        // The application's information dictionary: where a production build finds its
        // connector proxy (VelnorComposioProxyURL).
        std::optional<PropertyListDict> infoDictionary;
        // Reads the process environment at the moment of the call (the connectors' development
        // token); none: `environment` above.
        std::function<std::optional<std::string>(std::string_view name)> readEnvironment;
    };

    // What was built; the listener keeps the rest alive.
    struct Road {
        std::unique_ptr<InboundWebhookReceiver> receiver;
        std::shared_ptr<ApprovalRegistry> approvals;
    };

    // The road, or nothing with the reason in `whyNot` (for the log; it names no secret).
    static std::optional<Road> build(const Inputs& inputs, std::string& whyNot);

    // The connector configuration of the road's connectors (each turn's and deep research's),
    // on `tokens`: for the owner's workspace (VELNOR_OWNER_WORKSPACE_ID), at the proxy the
    // environment (where the data mode honours it) or the information dictionary names.
    static std::optional<ComposioConfig> connectorConfig(
        const Inputs& inputs, ComposioConfig::AccessTokenProvider tokens);
};

}  // namespace velnor
