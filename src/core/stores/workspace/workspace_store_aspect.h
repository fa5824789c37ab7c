#pragma once

#include <array>
#include <optional>
#include <utility>

#include "core/platform/crypto/uuid.h"

namespace velnor {

// What changed in a workspace store. Message changes name their channel, so a view model that
// follows one conversation wakes only for that conversation.
struct WorkspaceStoreAspect {
    enum class Kind {
        channels,  // the channel list (any space), archive and pin sets
        messages,  // the messages of `channelID`, their delivery states included
        members,
        selection,     // selected channel, tab, sidebar filter, search texts, active surface
        presentation,  // open pages and sheets, sidebar collapsed
        spaces,        // spaces and the active space
        board,         // issue columns
        calendar,
        attachments,  // pending attachments
        files,        // drive and connected folder
        milestones,
        signals,
        identity,  // signed-in member and e-mail
        settings,  // account, personalization, memory, appearance, onboarding, stub replies
        usage,     // usage ledger and credits
        toasts,
        indicators,  // unsaved changes, persistence failure, recovery, user-state sync status
        capabilities,
        tenantWork,
        agentRuntime,
        agentRuns,    // the answer pending, the runs in progress and the last finished run of
                      // `channelID`
        shipIt,       // the ship-it surface
        agentEmails,  // the agents' e-mail addresses
        people,       // the people-access store and whether an invitation was sent
        channelProjections,  // what is known of each channel's server messages
        agentConversations,  // the installation snapshot, direct-message service and seam
    };

    Kind kind = Kind::channels;
    std::optional<Uuid> channelID;  // messages and agentRuns only
    // messages and agentRuns only: the one message that changed in place (a streamed answer's
    // text, author or run) while the rest of the channel stayed as it was. A hint for observers
    // that follow rows one by one; without it anything of the channel may have changed. It takes
    // no part in equality, so an observer of the channel hears the change all the same.
    std::optional<Uuid> messageID;

    static WorkspaceStoreAspect of(Kind kind) { return {kind, std::nullopt, std::nullopt}; }
    static WorkspaceStoreAspect messages(const Uuid& channelID) {
        return {Kind::messages, channelID, std::nullopt};
    }
    static WorkspaceStoreAspect messageChanged(const Uuid& channelID, const Uuid& messageID) {
        return {Kind::messages, channelID, messageID};
    }

    static WorkspaceStoreAspect agentRuns(const Uuid& channelID) {
        return {Kind::agentRuns, channelID, std::nullopt};
    }
    static WorkspaceStoreAspect agentRunChanged(const Uuid& channelID, const Uuid& messageID) {
        return {Kind::agentRuns, channelID, messageID};
    }

    bool operator==(const WorkspaceStoreAspect& other) const {
        return kind == other.kind && channelID == other.channelID;
    }
};

}  // namespace velnor
