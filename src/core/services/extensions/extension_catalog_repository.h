#pragma once

// The client of the backend's plugin and skill catalog. Every call is one POST with a JSON body,
// runs on the caller's worker thread and never throws: reads end in an ExtensionReadOutcome and
// commands in an ExtensionCommandOutcome. Every exchange is fenced by the tenant the repository was
// made for: an answer that arrives after the user left or remounted the workspace is discarded.

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/http/http_transport.h"
#include "core/services/extensions/extension_catalog_queries.h"
#include "core/services/extensions/extension_catalog_records.h"

namespace velnor {

struct ExtensionEndpointConfiguration {
    std::string baseURL;  // absolute; each route is appended as a path
    TenantID<WorkspaceScope> workspaceID;
    // The current access token; nothing means the user must sign in again. Any thread.
    std::function<std::optional<std::string>()> accessTokenProvider;
};

using ExtensionPageOutcome = ExtensionReadOutcome<ExtensionCatalogPage<PluginPackageSummary>>;
using SkillPageOutcome = ExtensionReadOutcome<ExtensionCatalogPage<SkillDefinitionSummary>>;

class ExtensionCatalogReading {
  public:
    virtual ~ExtensionCatalogReading() = default;
    virtual ExtensionPageOutcome plugins(const ExtensionCatalogQueryScope& scope, Timestamp now,
                                         std::stop_token stop) = 0;
    virtual SkillPageOutcome skills(const ExtensionCatalogQueryScope& scope, Timestamp now,
                                    std::stop_token stop) = 0;
    virtual ExtensionReadOutcome<PluginVersionDetail> pluginVersion(const PluginID& id,
                                                                    const SemanticVersion& version,
                                                                    Timestamp now,
                                                                    std::stop_token stop) = 0;
    virtual ExtensionReadOutcome<SkillVersionDetail> skillVersion(const SkillID& id,
                                                                  const SemanticVersion& version,
                                                                  Timestamp now,
                                                                  std::stop_token stop) = 0;
    virtual ExtensionReadOutcome<ExtensionReadinessProjection> readiness(
        const ExtensionSelection& subject, Timestamp now, std::stop_token stop) = 0;

    // The page reads counted from the current time.
    ExtensionPageOutcome plugins(const ExtensionCatalogQueryScope& scope,
                                 std::stop_token stop = {}) {
        return plugins(scope, SystemClock::shared().now(), std::move(stop));
    }
    SkillPageOutcome skills(const ExtensionCatalogQueryScope& scope, std::stop_token stop = {}) {
        return skills(scope, SystemClock::shared().now(), std::move(stop));
    }
};

class ExtensionOperating {
  public:
    virtual ~ExtensionOperating() = default;
    virtual ExtensionCommandOutcome submit(const ExtensionCommand& command, Timestamp now,
                                           std::stop_token stop) = 0;
};

// What the repository needs. The transport must outlive the repository.
struct ExtensionCatalogRepositoryDependencies {
    ExtensionEndpointConfiguration config;
    SecondaryNavigationTenant tenant;
    // The tenant mounted right now, or nothing. Any thread.
    std::function<std::optional<SecondaryNavigationTenant>()> liveTenant;
    HttpTransport& transport;
};

class ExtensionCatalogRepository final : public ExtensionCatalogReading, public ExtensionOperating {
  public:
    static constexpr std::chrono::milliseconds requestTimeout{8000};
    // The most of an answer's body that is read. Above the catalog's 256 KiB bound, so an
    // oversized body is still an answer, mapped by its status and carrying its request ID, and
    // not a lost connection.
    static constexpr std::size_t readByteCap = 1024 * 1024;

    struct Route {
        static constexpr std::string_view plugins = "capabilities/plugins";
        static constexpr std::string_view skills = "capabilities/skills";
        static constexpr std::string_view pluginVersion = "capabilities/plugin-version";
        static constexpr std::string_view skillVersion = "capabilities/skill-version";
        static constexpr std::string_view readiness = "capabilities/readiness";
        static constexpr std::string_view commands = "capabilities/commands";
    };

    explicit ExtensionCatalogRepository(ExtensionCatalogRepositoryDependencies deps)
        : deps_(std::move(deps)) {}

    using ExtensionCatalogReading::plugins;
    using ExtensionCatalogReading::skills;

    ExtensionPageOutcome plugins(const ExtensionCatalogQueryScope& scope, Timestamp now,
                                 std::stop_token stop) override;
    SkillPageOutcome skills(const ExtensionCatalogQueryScope& scope, Timestamp now,
                            std::stop_token stop) override;
    ExtensionReadOutcome<PluginVersionDetail> pluginVersion(const PluginID& id,
                                                            const SemanticVersion& version,
                                                            Timestamp now,
                                                            std::stop_token stop) override;
    ExtensionReadOutcome<SkillVersionDetail> skillVersion(const SkillID& id,
                                                          const SemanticVersion& version,
                                                          Timestamp now,
                                                          std::stop_token stop) override;
    ExtensionReadOutcome<ExtensionReadinessProjection> readiness(const ExtensionSelection& subject,
                                                                 Timestamp now,
                                                                 std::stop_token stop) override;
    ExtensionCommandOutcome submit(const ExtensionCommand& command, Timestamp now,
                                   std::stop_token stop) override;

    // The pure answer readers, for tests and fuzzing.
    template <typename Row>
    static FeatureState<ExtensionCatalogPage<Row>> parsePage(
        const HttpResponse& response, const ExtensionCatalogQueryScope& scope, Timestamp now);
    template <typename Value>
    static FeatureState<Value> parseDetail(const HttpResponse& response, Timestamp now);
    // `bodyCut`: the answer's body was longer than `readByteCap`, and only its start is held.
    static ExtensionCommandOutcome parseCommandAnswer(const HttpResponse& response,
                                                      bool bodyCut = false);
    // The backend's "x-request-id" when it is a UUID (trimmed, case kept), else a fresh one.
    static std::string correlationID(const HttpResponse& response);

  private:
    // One guarded exchange: an answer under a fence that still holds, a state without an answer
    // (denied, or offline when `denied` is empty), or a discard.
    struct Hop {
        std::optional<HttpResponse> response;
        std::optional<ExtensionDiscardReason> discarded;
        std::optional<DenialReason> denied;
    };
    // An answer's head and at most one byte past `readByteCap` of its body.
    struct Answer {
        HttpResponse response;
        bool bodyCut = false;  // the body went on past readByteCap
    };
    bool isFenceStillValid() const;
    std::optional<ExtensionDiscardReason> fenceOrCancellation(const std::stop_token& stop) const;
    HttpRequest makeRequest(std::string_view path, const std::string& token,
                            std::string body) const;
    // Throws as the transport does.
    Answer exchange(const HttpRequest& request, const std::stop_token& stop) const;
    Hop send(std::string_view path, std::string body, const std::stop_token& stop) const;
    template <typename Value, typename Parse>
    ExtensionReadOutcome<Value> read(std::string_view path, std::string body,
                                     const std::stop_token& stop, Parse&& parse) const;

    ExtensionCatalogRepositoryDependencies deps_;
};

// Reports the catalog as not launched to every call, with no I/O.
class UnavailableExtensionRepository final : public ExtensionCatalogReading,
                                             public ExtensionOperating {
  public:
    using ExtensionCatalogReading::plugins;
    using ExtensionCatalogReading::skills;
    ExtensionPageOutcome plugins(const ExtensionCatalogQueryScope&, Timestamp,
                                 std::stop_token) override;
    SkillPageOutcome skills(const ExtensionCatalogQueryScope&, Timestamp, std::stop_token) override;
    ExtensionReadOutcome<PluginVersionDetail> pluginVersion(const PluginID&, const SemanticVersion&,
                                                            Timestamp, std::stop_token) override;
    ExtensionReadOutcome<SkillVersionDetail> skillVersion(const SkillID&, const SemanticVersion&,
                                                          Timestamp, std::stop_token) override;
    ExtensionReadOutcome<ExtensionReadinessProjection> readiness(const ExtensionSelection&,
                                                                 Timestamp,
                                                                 std::stop_token) override;
    ExtensionCommandOutcome submit(const ExtensionCommand&, Timestamp, std::stop_token) override;
};

}  // namespace velnor
