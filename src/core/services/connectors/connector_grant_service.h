#pragma once

// Which connectors the signed-in user has been granted in the mounted workspace, as the view
// state of that list. Every outcome (not configured, signed out, unreachable, refused, rate
// limited, malformed, empty, a list) is a feature state with a stable code; a refused or
// unreadable answer is never turned into an empty list. Nothing is cached.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/tenant_id.h"
#include "core/platform/http/http_transport.h"
#include "core/services/connectors/composio_config.h"
#include "core/services/release/feature_state.h"

namespace velnor {

struct WorkspaceConnectorGrants {
    TenantID<WorkspaceScope> workspaceID;
    std::vector<std::string> connectorIDs;  // canonical, unique, ascending
    Timestamp verifiedAt{};

    bool isEmpty() const { return connectorIDs.empty(); }
    bool includesConnector(std::string_view id) const;
    bool operator==(const WorkspaceConnectorGrants&) const = default;
};

namespace ConnectorGrantWire {
inline constexpr std::size_t maximumRows = 128;
inline constexpr std::size_t maximumResponseBytes = 32768;
// 1 to 64 characters: a-z first, then a-z, 0-9 or "_".
bool isCanonicalConnectorID(std::string_view id);
}  // namespace ConnectorGrantWire

class ConnectorGrantService {
  public:
    static constexpr std::string_view endpointPath = "connector-grants";
    static constexpr std::chrono::seconds requestTimeout{8};

    ConnectorGrantService(std::optional<ComposioConfig> config,
                          std::shared_ptr<HttpTransport> transport);

    // Never throws; cancellation ends as the unreachable state.
    FeatureState<WorkspaceConnectorGrants> grants(Timestamp now, std::stop_token stop) const;

    static HttpRequest makeRequest(std::string_view token, const ComposioConfig& config);
    // The state of an answer outside 200-299.
    static FeatureState<WorkspaceConnectorGrants> failureState(int status,
                                                               const HttpHeaders& headers,
                                                               std::string correlationID,
                                                               Timestamp now);
    // The "x-request-id" header, else the body's "requestId" (or "error"."requestId"), when it
    // is a UUID; else a fresh 16-digit reference.
    static std::string correlationID(std::string_view body, const HttpHeaders& headers);
    // The granted identifiers sorted, or nothing when the body breaks any wire rule.
    static std::optional<std::vector<std::string>> parse(std::string_view body);
    // Retry-After in whole seconds from `now`; nothing for a missing or unreadable value.
    static std::optional<Timestamp> earliestRetry(const HttpHeaders& headers, Timestamp now);

  private:
    std::optional<ComposioConfig> config_;
    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace velnor
