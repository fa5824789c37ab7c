#include "core/stores/workspace/workspace_record_reducers.h"

#include "core/services/user_state/account_profile_rules.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/foundation/log.h"
#include "core/models/issue_board_operations.h"
#include "core/platform/json/json_writer.h"
#include "core/stores/workspace/workspace_ordering.h"
#include "core/stores/workspace/workspace_user_state_rules.h"

namespace velnor::workspace_record {

namespace {

bool isSeededEvent(const Json& event) {
    const auto it = event.find("isSeeded");
    return it != event.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::string> eventID(const Json& event) {
    const auto it = event.find("id");
    if (it == event.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// The value of one entry of the trusted queued user state ({"value": ..., "updatedAt": ...}); none
// when the entry is absent or does not read as a T.
template <typename T>
std::optional<T> trustedValue(const std::optional<Json>& trusted, std::string_view key) {
    if (!trusted)
        return std::nullopt;
    const auto entry = trusted->find(key);
    if (entry == trusted->end() || !entry->is_object())
        return std::nullopt;
    try {
        return optional<T>(*entry, "value");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The record's own setting, else the queued user state's.
template <typename T>
std::optional<T> recordElseTrusted(const std::optional<T>& recorded,
                                   const std::optional<Json>& trusted, std::string_view key) {
    return recorded ? recorded : trustedValue<T>(trusted, key);
}

// Every message the record holds, in its order.
template <typename Visit>
void forEachRecordedMessage(const WorkspaceStoreState& state, Visit visit) {
    for (const auto& [channelID, messages] : state.messagesByChannel)
        for (const auto& message : messages)
            if (!message.isSeeded)
                visit(message);
}

}  // namespace

PersistedWorkspaceState makeRecordHead(const WorkspaceStoreState& state, bool withCustomChannels) {
    PersistedWorkspaceState record;
    if (withCustomChannels)
        for (const auto& channel : state.channels)
            if (!channel.isSeeded)
                record.customChannels.push_back(channel);
    record.selectedChannelID = state.selectedChannelID;
    record.selectedTab = state.selectedTab;
    record.sidebarFilter = state.sidebarFilter;
    record.isDriveAuthorized = state.isDriveAuthorized;
    record.driveDisplayPath = state.driveDisplayPath;
    record.pendingAttachments = state.attachments;
    if (!state.localAttachmentURLs.empty())
        record.localAttachmentURLs.emplace(state.localAttachmentURLs.begin(),
                                           state.localAttachmentURLs.end());
    record.connectedFolderURL = state.connectedFolderURL;
    record.isSidebarCollapsed = state.isSidebarCollapsed;
    record.hasCompletedOnboarding = state.hasCompletedOnboarding;
    record.archivedChannelIDs.emplace(state.archivedChannelIDs.begin(),
                                      state.archivedChannelIDs.end());
    record.pinnedChannelIDs.emplace(state.pinnedChannelIDs.begin(), state.pinnedChannelIDs.end());
    if (state.boardStamp != kDistantPast)
        record.issueBoardStamp = millisSinceEpoch(state.boardStamp);
    auto& spaces = record.workspaceSpaces.emplace();
    for (const auto& space : state.workspaceSpaces)
        if (space.id != WorkspaceSpace::defaultID())
            spaces.push_back(space);
    record.activeSpaceID = state.activeSpaceID;
    const auto& asRead = state.agentUsageLedgerAsRead;
    record.agentUsageLedger = asRead && asRead->decoded == state.agentUsageLedger
                                  ? asRead->json
                                  : Json(state.agentUsageLedger);
    record.purchasedCredits = state.purchasedCredits;
    record.lastUserStateSyncGeneration = state.lastUserStateSyncGeneration;
    record.pendingUserStateSync = state.pendingUserStateSync;
    auto& events = record.customCalendarEvents.emplace();
    for (const auto& event : state.calendarEvents)
        if (!isSeededEvent(event))
            events.push_back(event);
    record.accountUsername = state.accountUsername;
    record.accountProfileDisplayName = state.accountProfileDisplayName;
    record.personalizationNickname = state.personalizationNickname;
    record.personalizationInstructions = state.personalizationInstructions;
    record.memoryEnabled = state.memoryEnabled;
    record.backgroundSwatchIndex = state.backgroundSwatchIndex;
    record.motionEffectsEnabled = state.motionEffectsEnabled;
    record.motionEasing = std::string(enumName(state.motionEasing));
    return record;
}

PersistedWorkspaceState makeRecord(const WorkspaceStoreState& state) {
    auto record = makeRecordWithoutBoard(state);
    record.issueBoardColumns = boardColumns(state.issueColumns);
    return record;
}

std::vector<OrderedJson> boardColumns(const std::vector<IssueColumn>& columns) {
    std::vector<OrderedJson> json;
    json.reserve(columns.size());
    for (const auto& column : columns)
        json.emplace_back(column);
    return json;
}

bool isBoardWithinRecordLimits(const std::vector<IssueColumn>& columns) {
    std::size_t tasks = 0;
    for (const auto& column : columns)
        tasks += column.tasks.size();
    return columns.size() <= 100 && tasks <= 10'000;
}

std::optional<Fingerprint> recordFingerprint(const WorkspaceStoreState& state) {
    // The bytes are hashed as they are written, a piece at a time: the messages are neither
    // copied into a record nor held as one text, which would leave a restored workspace's heap
    // grown by both.
    try {
        auto record = makeRecordHead(state);
        record.issueBoardColumns = boardColumns(state.issueColumns);
        Sha256 hash;
        hash.update(asBytes(encodePersistedWorkspaceStateHead(record)));
        std::string piece;
        JsonWriter w(piece);
        w.beginArray();
        forEachRecordedMessage(state, [&](const WorkspaceMessage& message) {
            writeJson(w, message);
            if (piece.size() >= 64 * 1024) {
                hash.update(asBytes(piece));
                piece.clear();
            }
        });
        w.endArray();
        piece += '}';
        hash.update(asBytes(piece));
        return hash.finish();
    } catch (const PersistedStateEncodingError&) {
        return std::nullopt;
    }
}

bool keepsRecord(const WorkspaceStoreState& state, std::string_view storedHead,
                 std::size_t storedMessages) {
    try {
        auto head = makeRecordHead(state);
        head.issueBoardColumns = boardColumns(state.issueColumns);
        if (encodePersistedWorkspaceStateHead(head) != storedHead)
            return false;
    } catch (const PersistedStateEncodingError&) {
        return false;
    }
    std::size_t kept = 0;
    forEachRecordedMessage(state, [&](const WorkspaceMessage&) { ++kept; });
    return kept == storedMessages;
}

std::string storedRecordHead(ByteView bytes) {
    // A list further in (an event's own member of that name) gives a shorter text, which no
    // save's head equals.
    constexpr std::string_view list = ",\"userMessages\":";
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto at = text.find(list);
    return at == std::string_view::npos ? std::string()
                                        : std::string(text.substr(0, at + list.size()));
}

PersistedWorkspaceState makeRecordWithoutBoard(const WorkspaceStoreState& state) {
    auto record = makeRecordHead(state);
    std::size_t messageCount = 0;
    for (const auto& [channelID, messages] : state.messagesByChannel)
        messageCount += messages.size();
    record.userMessages.reserve(messageCount);
    forEachRecordedMessage(
        state, [&](const WorkspaceMessage& message) { record.userMessages.push_back(message); });
    return record;
}

void applyRecord(WorkspaceStoreState& state, PersistedWorkspaceState record,
                 const RestoreInputs& inputs) {
    // Channels: the record's own, after the seeded ones, never twice.
    std::unordered_set<Uuid> known;
    for (const auto& channel : state.channels)
        known.insert(channel.id);
    std::vector<Uuid> appended;
    for (const auto& channel : record.customChannels) {
        if (known.insert(channel.id).second) {
            state.channels.push_back(channel);
            appended.push_back(channel.id);
        }
    }

    // Messages of known channels only, then each touched list in time order.
    // Each list is sized first, so that a long one is not grown (and left with spare room) one
    // message at a time, and sorted only when it is not in order already, as a saved list usually
    // is.
    std::unordered_map<Uuid, std::size_t> added;
    for (const auto& message : record.userMessages)
        if (known.contains(message.channelID))
            ++added[message.channelID];
    // The longest list that starts empty (a saved channel's, usually nearly all of the record)
    // becomes the record's own vector, its messages kept in place: moved into a new list instead,
    // they would take megabytes of fresh pages on the launch's road.
    std::optional<Uuid> whole;
    std::size_t wholeCount = 0;
    for (const auto& [id, count] : added) {
        const auto list = state.messagesByChannel.find(id);
        if (count > wholeCount && (list == state.messagesByChannel.end() || list->second.empty())) {
            whole = id;
            wholeCount = count;
        }
    }
    for (const auto& [id, count] : added) {
        if (id == whole)
            continue;
        auto& list = state.messagesByChannel[id];
        list.reserve(list.size() + count);
    }
    auto& messages = record.userMessages;
    std::size_t kept = 0;
    for (auto& message : messages) {
        if (message.channelID == whole) {
            if (&messages[kept] != &message)
                messages[kept] = std::move(message);
            ++kept;
        } else if (added.contains(message.channelID)) {
            state.messagesByChannel[message.channelID].push_back(std::move(message));
        }
    }
    if (whole) {
        messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(kept), messages.end());
        state.messagesByChannel[*whole] = std::move(messages);
    }
    record.userMessages = {};
    for (const auto& id : appended)
        state.messagesByChannel.try_emplace(id);
    for (const auto& [id, count] : added) {
        auto& list = state.messagesByChannel[id];
        if (!std::ranges::is_sorted(list, std::less<>{}, &WorkspaceMessage::timestamp))
            workspace_ordering::sortMessages(list);
    }

    if (record.selectedChannelID && known.contains(*record.selectedChannelID))
        state.selectedChannelID = record.selectedChannelID;
    state.activeSurface = WorkspaceSurface::workspace;
    state.selectedTab = record.selectedTab;
    state.sidebarFilter = record.sidebarFilter;
    if (inputs.allowsFixtureContent) {
        state.isDriveAuthorized = record.isDriveAuthorized;
        state.driveDisplayPath = record.driveDisplayPath;
    }
    state.attachments = record.pendingAttachments;
    if (record.localAttachmentURLs)
        state.localAttachmentURLs = {record.localAttachmentURLs->begin(),
                                     record.localAttachmentURLs->end()};
    state.connectedFolderURL = record.connectedFolderURL;
    state.isSidebarCollapsed = record.isSidebarCollapsed.value_or(false);

    const auto trusted = workspace_user_state::trustedPendingUserState(record);
    const auto username = recordElseTrusted(record.accountUsername, trusted, "accountUsername");
    const auto displayName =
        recordElseTrusted(record.accountProfileDisplayName, trusted, "accountProfileDisplayName");
    // Only a profile that passes the account rules is restored; the derived and fallback values
    // stand in for a missing part during the check and are never stored.
    if (username || displayName) {
        const std::string checkedUsername =
            username
                ? *username
                : AccountProfileRules::derivedUsername(inputs.signedInEmail, inputs.identityName);
        const std::string checkedName = displayName ? *displayName : inputs.identityName;
        if (!AccountProfileRules::validate(checkedUsername, checkedName)) {
            state.accountUsername = username.value_or("");
            state.accountProfileDisplayName = displayName.value_or("");
        }
    }
    if (auto v = recordElseTrusted(record.personalizationNickname, trusted, "nickname"))
        state.personalizationNickname = *v;
    if (auto v =
            recordElseTrusted(record.personalizationInstructions, trusted, "customInstructions"))
        state.personalizationInstructions = *v;
    // The stored preference itself: whether memory may act is asked of the capabilities when
    // it is used, so a snapshot that is still closed at start-up does not erase the choice.
    if (auto v = recordElseTrusted(record.memoryEnabled, trusted, "memoryEnabled"))
        state.memoryEnabled = *v;
    if (auto v = recordElseTrusted(record.backgroundSwatchIndex, trusted, "backgroundSwatchIndex"))
        state.backgroundSwatchIndex = *v;
    if (auto v = recordElseTrusted(record.motionEffectsEnabled, trusted, "motionEffectsEnabled"))
        state.motionEffectsEnabled = *v;
    if (auto v = recordElseTrusted(record.motionEasing, trusted, "motionEasing"))
        state.motionEasing = enumFromName<MotionEasing>(*v).value_or(MotionEasing::smooth);

    const auto foundEvents =
        recordElseTrusted(record.customCalendarEvents, trusted, "customCalendarEvents");
    if (foundEvents) {
        std::vector<Json> events;
        std::set<std::string> seededIDs;
        for (const auto& event : state.calendarEvents) {
            if (isSeededEvent(event)) {
                events.push_back(event);
                if (auto id = eventID(event))
                    seededIDs.insert(*id);
            }
        }
        for (const auto& event : *foundEvents) {
            const auto id = eventID(event);
            if (!isSeededEvent(event) && !(id && seededIDs.contains(*id)))
                events.push_back(event);
        }
        state.calendarEvents = std::move(events);
    }

    if (record.hasCompletedOnboarding == true)
        state.hasCompletedOnboarding = true;
    state.archivedChannelIDs.clear();
    for (const auto& id : record.archivedChannelIDs.value_or(std::vector<Uuid>{}))
        if (known.contains(id))
            state.archivedChannelIDs.insert(id);
    state.pinnedChannelIDs.clear();
    for (const auto& id : record.pinnedChannelIDs.value_or(std::vector<Uuid>{}))
        if (known.contains(id))
            state.pinnedChannelIDs.insert(id);

    state.agentUsageLedger = {};
    state.agentUsageLedgerAsRead.reset();
    if (record.agentUsageLedger) {
        try {
            state.agentUsageLedger = record.agentUsageLedger->get<AgentUsageLedger>();
        } catch (const std::exception&) {
            // Shown as empty; the stored form is written back unchanged until the ledger changes.
        }
        state.agentUsageLedgerAsRead =
            WorkspaceStoreState::StoredLedger{*record.agentUsageLedger, state.agentUsageLedger};
    }
    // A run still recorded as running ended with the process that ran it: failed, and sent to
    // the usage sync again.
    std::vector<AgentRunRecord> interrupted;
    for (const auto& run : state.agentUsageLedger.records)
        if (run.status == AgentRunRecord::Status::running)
            interrupted.push_back(run);
    for (auto& run : interrupted) {
        run.status = AgentRunRecord::Status::failed;
        run.syncedAt.reset();
        state.agentUsageLedger.upsert(std::move(run));
    }
    const auto credits = record.purchasedCredits.value_or(0);
    state.purchasedCredits = std::isfinite(credits) && credits >= 0 ? credits : 0;

    if (record.issueBoardColumns && !record.issueBoardColumns->empty()) {
        // One unreadable task or column costs only itself: the rest of the person's board is
        // kept, and a board with nothing readable keeps the constructed one rather than none.
        std::vector<IssueBoardDecodingError> problems;
        auto columns = readableIssueBoard(
            std::vector<Json>(record.issueBoardColumns->begin(), record.issueBoardColumns->end()),
            problems);
        for (const auto& problem : problems)
            log::warning("workspace", "saved board: left out {}", problem.detail());
        if (!columns.empty()) {
            state.issueColumns = std::move(columns);
            if (record.issueBoardStamp)
                state.boardStamp = timestampFromMillis(*record.issueBoardStamp);
        }
    }

    if (record.workspaceSpaces) {
        for (const auto& space : *record.workspaceSpaces) {
            const bool present = std::ranges::any_of(
                state.workspaceSpaces, [&](const auto& s) { return s.id == space.id; });
            if (!present)
                state.workspaceSpaces.push_back(space);
        }
    }
    if (record.activeSpaceID && std::ranges::any_of(state.workspaceSpaces, [&](const auto& s) {
            return s.id == *record.activeSpaceID;
        }))
        state.activeSpaceID = *record.activeSpaceID;
}

void finishRestore(WorkspaceStoreState& state, const PersistedWorkspaceState& record) {
    workspace_user_state::restoreQueue(state, record);
    state.didRestorePersistedState = true;
}

}  // namespace velnor::workspace_record
