#include "core/stores/workspace/channel_start_state.h"

namespace velnor {

namespace {

using R = ChannelStartStateReason::Kind;
using P = ChannelMessageProjectionState::Kind;

ChannelStartStateDecision no(R kind) {
    return {ChannelStartStateReason{.kind = kind}};
}

}  // namespace

std::string ChannelStartStateReason::accessibilitySummary() const {
    switch (kind) {
        case R::forbidden:
            return feature_state::deniedSummary(denial);
        case R::failed:
            return feature_state::failedSummary(error);
        case R::noConversation:
            return "Unavailable. Choose a conversation first.";
        case R::board:
            return "Unavailable. The channel is showing its task board.";
        case R::covered:
            return "Unavailable. Another workspace page is open.";
        case R::staleTenant:
            return "Unavailable. This workspace is no longer mounted.";
        case R::idle:
        case R::loading:
            return "Loading.";
        case R::populated:
            return "Conversation has activity.";
        case R::offline:
            return feature_state::offlineSummary(0);
        case R::stale:
            return "Degraded. Showing saved data that may be out of date.";
        case R::partial:
            return "Loading. The conversation is not complete yet.";
    }
    return {};
}

ChannelStartStateDecision ChannelStartState::decide(const ChannelStartStateInput& input) {
    if (!input.mountedTenant || !input.projectionTenant ||
        *input.mountedTenant != *input.projectionTenant)
        return no(R::staleTenant);
    if (!input.isConversation || !input.channelID)
        return no(R::noConversation);
    if (input.permission.forbidden)
        return {
            ChannelStartStateReason{.kind = R::forbidden, .denial = *input.permission.forbidden}};
    if (input.isBoard)
        return no(R::board);
    if (input.isCoveredBySecondarySurface)
        return no(R::covered);
    const auto& projection = input.messageProjection;
    switch (projection.kind) {
        case P::verifiedEmpty:
            return {};
        case P::verifiedPopulated:
            return no(R::populated);
        case P::forbidden:
            return {ChannelStartStateReason{.kind = R::forbidden, .denial = projection.denial}};
        case P::failed:
            return {ChannelStartStateReason{
                .kind = R::failed, .error = projection.error, .retry = projection.retry}};
        case P::neverRequested:
            return no(R::idle);
        case P::loading:
            return no(R::loading);
        case P::offline:
            return no(R::offline);
        case P::stale:
            return no(R::stale);
        case P::partial:
            return no(R::partial);
    }
    return no(R::idle);
}

}  // namespace velnor
