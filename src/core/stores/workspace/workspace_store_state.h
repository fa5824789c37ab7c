#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/design/background_theme.h"
#include "core/design/motion_easing.h"
#include "core/foundation/flat_set.h"
#include "core/models/agent_usage_ledger.h"
#include "core/models/issue_board.h"
#include "core/models/milestone.h"
#include "core/models/persisted_workspace_state.h"
#include "core/models/sidebar_filter.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"
#include "core/models/workspace_signal.h"
#include "core/models/workspace_space.h"
#include "core/models/workspace_tab.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/json/json_support.h"

namespace velnor {

enum class WorkspaceSurface { workspace, newMessage };

constexpr auto enumNames(WorkspaceSurface) {
    return std::array{std::pair{WorkspaceSurface::workspace, "workspace"},
                      std::pair{WorkspaceSurface::newMessage, "newMessage"}};
}

enum class WorkspacePersistenceFailure { encoding, repository, recoveryBlocked };

constexpr auto enumNames(WorkspacePersistenceFailure) {
    using F = WorkspacePersistenceFailure;
    return std::array{std::pair{F::encoding, "encoding"}, std::pair{F::repository, "repository"},
                      std::pair{F::recoveryBlocked, "recoveryBlocked"}};
}

// What runs the agents' answers, as the conversation's runtime notice names it.
struct AgentRuntimeStatus {
    std::string label;
    bool isSimulated = false;
    std::optional<std::string> budgetStop;

    bool operator==(const AgentRuntimeStatus&) const = default;
};

// What persist() did with the state handed to it.
struct WorkspacePersistResult {
    enum class Kind {
        accepted,  // validated, encoded and handed to the writer; durable once it reports back
        skipped,   // tenant work has ended: nothing written, nothing changed; not durable
        failed,
    };
    Kind kind = Kind::accepted;
    std::optional<WorkspacePersistenceFailure> failure;  // for failed
    std::uint64_t generation = 0;                        // for accepted

    bool succeeded() const { return kind == Kind::accepted; }
    bool operator==(const WorkspacePersistResult&) const = default;
};

enum class UserStateSyncFailure {
    localPersistence,
    remoteRead,
    authentication,
    payloadTooLarge,
    transport,
    conflict
};

constexpr auto enumNames(UserStateSyncFailure) {
    using F = UserStateSyncFailure;
    return std::array{std::pair{F::localPersistence, "localPersistence"},
                      std::pair{F::remoteRead, "remoteRead"},
                      std::pair{F::authentication, "authentication"},
                      std::pair{F::payloadTooLarge, "payloadTooLarge"},
                      std::pair{F::transport, "transport"},
                      std::pair{F::conflict, "conflict"}};
}

// 0001-01-01T00:00:00Z counted in the Julian calendar, as the synced record writes an unstamped
// date: the creation date of the default space, before any other space.
inline constexpr Timestamp kDistantPast = Timestamp(std::chrono::milliseconds(-62'135'769'600'000));

// "My workspace", the space of every channel that names none.
inline WorkspaceSpace defaultWorkspaceSpace() {
    auto space = WorkspaceSpace::makeDefault(kDistantPast);
    space.name = "My workspace";
    return space;
}

// The plain state of one workspace store: what the views read and what is saved. Pure reducers
// take and return it; the store owns the one instance and announces its changes by aspect.
struct WorkspaceStoreState {
    // Content.
    std::vector<WorkspaceChannel> channels;  // every space
    std::map<Uuid, std::vector<WorkspaceMessage>> messagesByChannel;
    std::vector<WorkspaceMember> members;
    std::vector<Milestone> milestones;
    std::vector<WorkspaceSignal> signals;
    std::vector<IssueColumn> issueColumns;
    Timestamp boardStamp = kDistantPast;  // the version of the board held; saved with it
    std::vector<Json> calendarEvents;     // each in its own JSON form; "isSeeded" marks demo events
    std::vector<WorkspaceAttachment> attachments;
    // The standardised file URLs this device attached (composer or files tab), kept across
    // launches: only these are opened or read as previews, never one a synced message brought.
    std::set<std::string> localAttachmentURLs;
    std::vector<WorkspaceSpace> workspaceSpaces{defaultWorkspaceSpace()};
    Uuid activeSpaceID = WorkspaceSpace::defaultID();
    FlatSet<Uuid> archivedChannelIDs;
    FlatSet<Uuid> pinnedChannelIDs;

    // Selection and navigation.
    WorkspaceSurface activeSurface = WorkspaceSurface::workspace;
    std::optional<Uuid> selectedChannelID;
    WorkspaceTab selectedTab = WorkspaceTab::channel;
    SidebarFilter sidebarFilter = SidebarFilter::all;
    std::string searchText;
    std::string globalSearchText;
    bool isSearchPresented = false;
    bool isNewChannelPresented = false;
    bool isOnboardingPresented = false;
    bool isSidebarCollapsed = false;

    // Files.
    bool isDriveAuthorized = false;
    std::string driveDisplayPath = "Google Drive";
    std::optional<std::string> connectedFolderURL;

    // Personal settings. `memoryEnabled` is the user's stored preference; whether memory acts is
    // also a question of the capability snapshot (WorkspaceStore::isMemoryActive).
    std::string accountUsername;
    std::string accountProfileDisplayName;
    std::string personalizationNickname;
    std::string personalizationInstructions;
    bool memoryEnabled = false;
    std::int64_t backgroundSwatchIndex = WorkspaceBackgroundTheme::defaultThemeIndex();
    bool motionEffectsEnabled = true;
    MotionEasing motionEasing = MotionEasing::smooth;
    bool hasCompletedOnboarding = false;
    bool stubRepliesEnabled = false;

    // Usage. The ledger's stored form is kept with what it decoded to (nothing readable: an empty
    // ledger), so that as long as the ledger is unchanged it is written back exactly as read.
    struct StoredLedger {
        Json json;
        AgentUsageLedger decoded;
        bool operator==(const StoredLedger&) const = default;
    };
    AgentUsageLedger agentUsageLedger;
    std::optional<StoredLedger> agentUsageLedgerAsRead;
    double purchasedCredits = 0;

    // The queued user-state push.
    std::optional<PersistedUserStateSyncEnvelope> pendingUserStateSync;
    std::optional<std::uint64_t> durablePendingUserStateSyncGeneration;
    std::optional<std::uint64_t> lastUserStateSyncGeneration;
    bool hasUnsyncedUserState = false;
    bool hasUnqueuedUserStateProjection = false;
    bool isUserStateQueueBlockedByInvalidMetadata = false;
    std::optional<UserStateSyncFailure> userStateSyncFailure;

    // Persistence.
    bool hasUnsavedChanges = false;
    std::optional<WorkspacePersistenceFailure> persistenceFailure;
    bool didRestorePersistedState = false;
    std::optional<WorkspaceRecoveryCondition> recoveryCondition;

    bool operator==(const WorkspaceStoreState&) const = default;
};

}  // namespace velnor
