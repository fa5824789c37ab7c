#pragma once

// Runs the connector tools of agent runs through the connector proxy: maps a tool to a proxy
// capability, obtains a consent token before any action on the user's behalf (and only once the
// person confirmed that very call), sends the action, and turns every outcome into a short text
// for the model. Nothing here throws.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/platform/http/http_transport.h"
#include "core/services/connectors/composio_config.h"
#include "core/services/runtime/agent_run_services.h"

namespace velnor {

class ComposioConnector final : public ConnectorExecuting {
  public:
    using CapabilityOverrides = std::map<std::string, std::string, std::less<>>;

    // Capabilities that only read; they never carry a consent token. Every other capability,
    // including one an override introduces, acts on the user's behalf.
    static const std::set<std::string, std::less<>>& readOnlyCapabilities();
    static bool isReadOnly(std::string_view capabilityID);

    ComposioConnector(ComposioConfig config, std::shared_ptr<HttpTransport> transport,
                      CapabilityOverrides capabilityOverrides = {});

    ConnectorOutcome execute(const std::string& toolName, const nlohmann::json& arguments,
                             ConnectorApproval approval, std::stop_token stop) override;

    // Throws ConnectorConsentError when the consent does not fit the capability.
    HttpRequest makeRequest(std::string_view capabilityID, const nlohmann::json& arguments,
                            const std::optional<std::string>& actionID,
                            const ConnectorConsent& consent, std::string_view token) const;
    HttpRequest makeConsentRequest(std::string_view capabilityID, const nlohmann::json& arguments,
                                   const std::optional<std::string>& actionID,
                                   std::string_view token) const;
    ConnectorConsentOutcome requestConsent(std::string_view capabilityID,
                                           const nlohmann::json& arguments,
                                           const std::optional<std::string>& actionID,
                                           std::string_view token, std::stop_token stop) const;
    HttpRequest makeInitiateRequest(std::string_view toolkit, std::string_view token) const;
    // The "connect_google" tool: already connected, or a sign-in link to text to the person.
    ConnectorOutcome connectGoogle(std::string_view token, std::stop_token stop) const;

    const CapabilityOverrides& capabilityOverrides() const { return capabilityOverrides_; }

  private:
    HttpRequest baseRequest(std::string_view method, std::string_view path,
                            std::string_view token) const;

    ComposioConfig config_;
    std::shared_ptr<HttpTransport> transport_;
    CapabilityOverrides capabilityOverrides_;
};

}  // namespace velnor
