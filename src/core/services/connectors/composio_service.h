#pragma once

// The connector pages' client of the connector proxy: which toolkits the workspace may use, which
// connections exist, and starting a new one (the answer is the provider's sign-in page). Its
// proxy address comes from composio.json in the application's data folder and, like every place
// the user's token is sent, must be https or http to this machine. Failures are typed errors.

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/foundation/error.h"
#include "core/models/tenant_id.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/json/json_support.h"
#include "core/services/connectors/composio_config.h"

namespace velnor {

class ComposioServiceError : public Error {
  public:
    enum class Kind { http, notConfigured, notSignedIn };
    static ComposioServiceError http(int status, std::string text);
    static ComposioServiceError notConfigured();
    static ComposioServiceError notSignedIn();

    Kind kind() const noexcept { return kind_; }
    int status() const noexcept { return status_; }
    const std::string& text() const noexcept { return text_; }
    // "Composio proxy error 401: …", "Composio proxy is not configured yet.", "Sign in to manage
    // connectors."
    const std::string& description() const noexcept { return userMessage(); }

  private:
    ComposioServiceError(Kind kind, int status, std::string text, std::string description);
    Kind kind_;
    int status_;
    std::string text_;
};

class ComposioService {
  public:
    struct Config {
        std::string proxyURL;
        // "<data folder>/composio.json": {"proxyURL": "..."}; nothing for a missing or unreadable
        // file, bad JSON, or an address the token may not travel to. Read anew on every call.
        static std::optional<Config> resolve(const std::filesystem::path& applicationSupportFolder);
        bool operator==(const Config&) const = default;
    };

    struct Connection {
        std::string id;
        std::optional<std::string> toolkit;
        std::string status;  // "ACTIVE" marks a live connection
        bool operator==(const Connection&) const = default;
    };

    // Nothing without a workspace or a configuration.
    static std::optional<ComposioService> make(
        std::optional<TenantID<WorkspaceScope>> workspaceID, std::optional<Config> config,
        ComposioConfig::AccessTokenProvider accessTokenProvider,
        std::shared_ptr<HttpTransport> transport);

    // Each throws ComposioServiceError (notSignedIn before any network use; http for a refusal),
    // HttpError or CancelledError from the transport, or DecodingError for an unreadable answer.
    std::vector<Connection> listConnections(std::stop_token stop) const;
    std::string initiateConnection(std::string_view toolkit, std::stop_token stop) const;
    std::vector<std::string> listEnabledToolkits(std::stop_token stop) const;

    const TenantID<WorkspaceScope>& workspaceID() const { return workspaceID_; }

    // The proxy address with one "/" and the relative path appended to its path.
    std::string makeURL(std::string_view path) const;

  private:
    ComposioService(Config config, TenantID<WorkspaceScope> workspaceID,
                    ComposioConfig::AccessTokenProvider accessTokenProvider,
                    std::shared_ptr<HttpTransport> transport);
    std::string send(std::string_view path, std::string_view method, const Json* body,
                     std::stop_token stop) const;

    Config config_;
    TenantID<WorkspaceScope> workspaceID_;
    ComposioConfig::AccessTokenProvider accessTokenProvider_;
    std::shared_ptr<HttpTransport> transport_;
};

void from_json(const Json& j, ComposioService::Connection& connection);

}  // namespace velnor
