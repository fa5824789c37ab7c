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
        // Field by field, each an announced change of its own, as observers of the channels
        // expect; what is derived from the channels is made again after each.
        const auto index = static_cast<std::size_t>(existing - state_.channels.begin());
        const auto change = [&](auto&& edit) {
            channelsMayChange();
            edit(state_.channels[index]);
            notifyChannels();
        };
        change([&](WorkspaceChannel& c) { c.name = std::move(name); });
        change([](WorkspaceChannel& c) { c.kind = WorkspaceChannel::Kind::directMessage; });
        change([&](WorkspaceChannel& c) {
            c.lastActivityAt = std::max(c.lastActivityAt, verifiedAt);
        });
        change(
            [](WorkspaceChannel& c) { c.memberCount = std::max<std::int64_t>(c.memberCount, 2); });
        change([](WorkspaceChannel& c) { c.isPublic = false; });
        change([](WorkspaceChannel& c) { c.isBoard.reset(); });
        change([](WorkspaceChannel& c) { c.parentID.reset(); });
        change([&](WorkspaceChannel& c) { c.identity = identity; });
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

    // The answer is the write's: a channel the device did not take is not shown.
    if (!persistAndAwaitWrite().succeeded()) {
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
