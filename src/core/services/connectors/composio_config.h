#pragma once

// Where the connector proxy is and on whose behalf it is called, and the consent vocabulary of
// actions that act for the user. The proxy is sent the user's access token, so only an https
// address, or http to this machine, is ever accepted; the environment may point it elsewhere only
// in development and test data modes.

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "core/foundation/error.h"
#include "core/models/environment_policy.h"
#include "core/models/tenant_id.h"
#include "core/platform/storage/property_list.h"

namespace velnor {

struct ComposioConfig {
    static constexpr std::string_view workspaceHeaderField = "X-Velnor-Workspace-ID";
    static constexpr std::string_view infoPlistKey = "VelnorComposioProxyURL";
    static constexpr std::string_view environmentKey = "COMPOSIO_PROXY_URL";

    // The bearer token of the next request; none when nobody is signed in. Thread-safe.
    using AccessTokenProvider = std::function<std::optional<std::string>(std::stop_token)>;

    std::string baseURL;
    TenantID<WorkspaceScope> workspaceID;
    AccessTokenProvider accessTokenProvider;

    // The environment's COMPOSIO_PROXY_URL first (development and test data modes only), else
    // the property list's VelnorComposioProxyURL; a value that is no URL counts as absent, and a
    // URL that is neither https nor http to a loopback host gives nothing. Nothing without a
    // workspace or a token provider.
    static std::optional<ComposioConfig> resolve(
        std::optional<TenantID<WorkspaceScope>> workspaceID,
        AccessTokenProvider accessTokenProvider,
        const std::map<std::string, std::string, std::less<>>& environment,
        const PropertyListDict* infoDictionary, const EnvironmentPolicy& policy);
};

// The consent an action is sent with: a token for one action, or none for a read.
struct ConnectorConsent {
    struct Token {
        std::string value;
        bool operator==(const Token&) const = default;
    };
    struct NotRequired {
        bool operator==(const NotRequired&) const = default;
    };
    std::variant<Token, NotRequired> value;
    bool operator==(const ConnectorConsent&) const = default;
};

struct ConnectorConsentOutcome {
    struct Granted {
        ConnectorConsent consent;
        bool operator==(const Granted&) const = default;
    };
    struct Refused {
        std::string text;  // handed to the model as the tool result
        bool operator==(const Refused&) const = default;
    };
    std::variant<Granted, Refused> value;
    bool operator==(const ConnectorConsentOutcome&) const = default;
};

class ConnectorConsentError : public Error {
  public:
    enum class Kind { consentRequired, consentNotApplicable };
    ConnectorConsentError(Kind kind, std::string capabilityID);
    Kind kind() const noexcept { return kind_; }
    const std::string& capabilityID() const noexcept { return capabilityID_; }
    const std::string& description() const noexcept { return description_; }
    bool operator==(const ConnectorConsentError& other) const {
        return kind_ == other.kind_ && capabilityID_ == other.capabilityID_;
    }

  private:
    Kind kind_;
    std::string capabilityID_;
    std::string description_;
};

}  // namespace velnor
