#pragma once

// Feature keys of a workspace and the snapshot that says, per key, whether the feature is
// offered. A snapshot fails closed: a key without an entry takes the default, which is
// unavailable(notLaunched) in every snapshot built here.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/models/tenant_id.h"
#include "core/platform/concurrency/async_channel.h"
#include "core/services/release/feature_state.h"

namespace velnor {

enum class FeatureKey {
    peopleDirectory,
    peopleRoleManagement,
    invitations,
    fileList,
    fileUpload,
    fileFolderCreate,
    filePreview,
    fileDownload,
    googleDrive,
    connectors,
    credentialVault,
    memory,
    agentRuntime,
    agentCatalog,
    agentBuilder,
    agentAnalytics,
    billingPlan,
    usageMetering,
    apiTokens,
    deviceSessions,
    unreadCounts,
    messageReactions,
    channelEvents,
    boardTasks,
    boardListMode,
    boardFilters,
    calendar,
    signals,
    shipIt,
    voiceCapture,
    syncHealth,
};

// The dotted keys are the names (stored and matched exactly).
constexpr auto enumNames(FeatureKey) {
    using K = FeatureKey;
    return std::array{std::pair{K::peopleDirectory, "people.directory"},
                      std::pair{K::peopleRoleManagement, "people.roles"},
                      std::pair{K::invitations, "people.invitations"},
                      std::pair{K::fileList, "files.list"},
                      std::pair{K::fileUpload, "files.upload"},
                      std::pair{K::fileFolderCreate, "files.folders"},
                      std::pair{K::filePreview, "files.preview"},
                      std::pair{K::fileDownload, "files.download"},
                      std::pair{K::googleDrive, "integrations.googleDrive"},
                      std::pair{K::connectors, "integrations.connectors"},
                      std::pair{K::credentialVault, "integrations.vault"},
                      std::pair{K::memory, "memory.policy"},
                      std::pair{K::agentRuntime, "agents.runtime"},
                      std::pair{K::agentCatalog, "agents.catalog"},
                      std::pair{K::agentBuilder, "agents.builder"},
                      std::pair{K::agentAnalytics, "agents.analytics"},
                      std::pair{K::billingPlan, "billing.plan"},
                      std::pair{K::usageMetering, "billing.usage"},
                      std::pair{K::apiTokens, "security.apiTokens"},
                      std::pair{K::deviceSessions, "security.deviceSessions"},
                      std::pair{K::unreadCounts, "messages.unreadCounts"},
                      std::pair{K::messageReactions, "messages.reactions"},
                      std::pair{K::channelEvents, "messages.channelEvents"},
                      std::pair{K::boardTasks, "board.tasks"},
                      std::pair{K::boardListMode, "board.listMode"},
                      std::pair{K::boardFilters, "board.filters"},
                      std::pair{K::calendar, "calendar.events"},
                      std::pair{K::signals, "signals.feed"},
                      std::pair{K::shipIt, "workflow.shipIt"},
                      std::pair{K::voiceCapture, "composer.voice"},
                      std::pair{K::syncHealth, "sync.health"}};
}

inline constexpr std::size_t featureKeyCount = enumNames(FeatureKey{}).size();

std::string_view displayName(FeatureKey key);

// The features the operator has switched off.
struct OperatorKillSwitch {
    std::set<FeatureKey> disabled;

    static const OperatorKillSwitch& none();
    bool disables(FeatureKey key) const { return disabled.contains(key); }

    // VELNOR_DISABLED_FEATURES: comma-separated dotted keys, spaces and tabs around each ignored;
    // unknown keys and wrong letter case are skipped.
    static OperatorKillSwitch fromEnvironment(const EnvironmentPolicy::Environment& environment);

    bool operator==(const OperatorKillSwitch&) const = default;
};

namespace client_version {
// Dotted integer versions, missing positions counting as 0; false when either does not parse.
bool isAtLeast(std::string_view version, std::string_view minimum);
}  // namespace client_version

struct CapabilitySnapshot {
    std::optional<TenantID<WorkspaceScope>> workspaceID;
    std::int64_t revision = 0;
    std::optional<Timestamp> verifiedAt;
    std::map<FeatureKey, FeatureAvailability> entries;
    FeatureAvailability defaultAvailability =
        FeatureAvailability::unavailable(AvailabilityReason::notLaunched);

    static CapabilitySnapshot failClosed(std::optional<TenantID<WorkspaceScope>> workspaceID);

    // The whole rule: kill switch, launch policy, minimum client version, plan, permission.
    static CapabilitySnapshot make(std::optional<TenantID<WorkspaceScope>> workspaceID,
                                   std::int64_t revision, Timestamp verifiedAt,
                                   const std::map<FeatureKey, bool>& launchPolicy,
                                   const std::set<FeatureKey>& entitlements,
                                   const std::set<FeatureKey>& permissions,
                                   const std::map<FeatureKey, std::string>& minimumClientVersions,
                                   std::string_view clientVersion,
                                   const OperatorKillSwitch& killSwitch);

    FeatureAvailability availability(FeatureKey key) const;
    bool isAvailable(FeatureKey key) const { return availability(key).isAvailable(); }
    // The state a gated feature starts from.
    FeatureState<std::monostate> gate(FeatureKey key) const;

    bool operator==(const CapabilitySnapshot&) const = default;
};

// Where snapshots come from. Blocking; called on a worker.
class CapabilityRepository {
  public:
    virtual ~CapabilityRepository() = default;
    virtual CapabilitySnapshot snapshot(const TenantID<WorkspaceScope>& workspaceID,
                                        std::stop_token stop) = 0;
    // The workspace's snapshots as they change; the stream ends (or fails) when the source has
    // no more to say.
    virtual AsyncChannel<CapabilitySnapshot> updates(
        const TenantID<WorkspaceScope>& workspaceID) = 0;
};

// The only source there is: every workspace reads fail-closed. Holds the operator's kill switch.
class UnlaunchedCapabilityRepository final : public CapabilityRepository {
  public:
    explicit UnlaunchedCapabilityRepository(OperatorKillSwitch killSwitch = {})
        : killSwitch_(std::move(killSwitch)) {}

    CapabilitySnapshot snapshot(const TenantID<WorkspaceScope>& workspaceID,
                                std::stop_token stop) override;
    // One fail-closed snapshot, then the end: nothing here ever changes.
    AsyncChannel<CapabilitySnapshot> updates(const TenantID<WorkspaceScope>& workspaceID) override;
    const OperatorKillSwitch& killSwitch() const { return killSwitch_; }

  private:
    OperatorKillSwitch killSwitch_;
};

}  // namespace velnor
