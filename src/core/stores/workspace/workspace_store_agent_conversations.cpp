// Adopting a direct conversation with an agent that the server has opened: it becomes (or
// updates) a direct-message channel of the store, is saved, and goes to the user-state sync.

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

bool hasControlCharacter(std::string_view name) {
    const auto scalars = text::toCodePoints(name);
    return std::ranges::any_of(scalars, [](char32_t c) { return text::isControl(c); });
}

}  // namespace

WorkspaceStore::AgentConversationAdoption
WorkspaceStore::upsertServerConfirmedAgentConversationChannel(
    const OpenedAgentConversation& conversation, Timestamp verifiedAt) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using A = AgentConversationAdoption;
    if (!isTenantWorkActive_ || isRecoveryBlocked())
        return A::discarded;
    // The mount generation is not compared: a conversation of this workspace is adopted by any
    // live mount of it.
    if (!tenantPresentation_ || !tenantPresentation_->isMounted() ||
        tenantPresentation_->tenant().workspaceID != conversation.workspaceID)
        return A::discarded;

    auto name = text::trimmed(conversation.name);
    if (name.empty() || text::graphemeCount(name) > kAgentConversationNameLimit ||
        hasControlCharacter(name))
        return A::rowUnavailable;

    const auto channelID = conversation.channelID.rawValue;
    const WorkspaceChannel::IdentityRecord identity{
        std::nullopt,     std::nullopt,
        std::nullopt,     conversation.agentInstallationID.rawValue,
        "privateChannel", "agentInstallation",
        verifiedAt,       std::nullopt};

    channelsMayChange();
    auto kept = state_.channels;
    const bool hadMessageList = state_.messagesByChannel.contains(channelID);
    const auto existing = std::ranges::find(state_.channels, channelID, &WorkspaceChannel::id);
    if (existing != state_.channels.end()) {
        if (existing->isSeeded)
            return A::rowUnavailable;
        auto updated = *existing;
        updated.name = std::move(name);
        updated.kind = WorkspaceChannel::Kind::directMessage;
        updated.lastActivityAt = std::max(updated.lastActivityAt, verifiedAt);
        updated.memberCount = std::max<std::int64_t>(updated.memberCount, 2);
        updated.isPublic = false;
        updated.isBoard.reset();
        updated.parentID.reset();
        updated.identity = identity;
        if (updated != *existing) {
            *existing = std::move(updated);
            notifyChannels();
        }
    } else {
        std::optional<Uuid> spaceID;
        if (state_.activeSpaceID != WorkspaceSpace::defaultID())
            spaceID = state_.activeSpaceID;
        state_.channels.emplace_back(
            channelID, std::move(name), WorkspaceChannel::Kind::directMessage, verifiedAt,
            verifiedAt, 0, 2, false, false, std::nullopt, std::nullopt, spaceID, identity);
        state_.messagesByChannel[channelID];
        notifyChannels();
    }

    if (!persist().succeeded()) {
        set(&WorkspaceStoreState::channels, std::move(kept), WorkspaceStoreAspect::Kind::channels);
        if (!hadMessageList)
            state_.messagesByChannel.erase(channelID);
        return A::rowUnavailable;
    }
    touchSyncKey("customChannels");
    pushUserStateToSync();
    return A::updated;
}

}  // namespace velnor
