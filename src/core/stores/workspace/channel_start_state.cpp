/*
 * Decides whether a channel may show its start view, in two parallel forms that share no code.
 * Each decide() runs its checks from the outside in (tenant, permission, surface, covering page)
 * and only then looks at the message projection, and the first check that fails supplies the
 * reason. An empty decision means eligible, and a projection verified as empty is the sole way to
 * reach it. The reasons then turn themselves into spoken text and, in the Workspace form, into
 * codes. Nothing here keeps state.
 */
#include "core/stores/workspace/channel_start_state.h"

namespace velnor {

namespace {

using R = ChannelStartStateReason::Kind;
using P = ChannelMessageProjectionState::Kind;

// Builds a refusal that carries only its kind; those that need a denial, an error or a retry are
// built in full inside decide().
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
        // Idle is spoken like loading here, while the Workspace form below gives the two different
        // texts.
        case R::idle:
        case R::loading:
            return "Loading.";
        case R::populated:
            return "Conversation has activity.";
        // This reason has no field for pending changes, so the count passed is always zero.
        case R::offline:
            return feature_state::offlineSummary(0);
        case R::stale:
            return "Degraded. Showing saved data that may be out of date.";
        case R::partial:
            return "Loading. The conversation is not complete yet.";
    }
    return {};
}

// The order of the checks decides which reason is reported when several apply: a forbidden board
// yields forbidden, not board, and a covered board yields board, not covered. Moving a check
// changes what the user is told.
ChannelStartStateDecision ChannelStartState::decide(const ChannelStartStateInput& input) {
    // Presence is tested first because two empty optionals compare equal; without it, having no
    // tenant on either side would count as a match.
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
            // Error and retry both travel with the reason, although the spoken summary uses only
            // the error.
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
    // Reached only by a kind outside the enumerators. It refuses, so an unknown state cannot open
    // the start view.
    return no(R::idle);
}

WorkspaceChannelMessageProjection WorkspaceChannelMessageProjection::verified(
    std::int64_t messageCount, Timestamp at) {
    // A count of 0, or a negative one, gives verifiedEmpty with the date and leaves messageCount
    // at 0; a count of 3 gives verifiedPopulated with messageCount 3 and a default date.
    if (messageCount < 1)
        return {.kind = Kind::verifiedEmpty, .verifiedAt = at};
    return {.kind = Kind::verifiedPopulated, .messageCount = messageCount};
}

// Forbidden and failed codes are composed: an error whose code is "timeout" gives
// "failed.timeout". Code that compares these strings has to match those two by prefix; the others
// are fixed words.
std::string WorkspaceStartStateIneligibility::code() const {
    switch (kind) {
        case Kind::forbidden:
            return "forbidden." + std::string(enumName(denial.code));
        case Kind::offline:
            return "offline";
        case Kind::failed:
            return "failed." + error.code;
        case Kind::boardSurface:
            return "board_surface";
        case Kind::coveredBySecondarySurface:
            return "covered_by_secondary_surface";
        case Kind::tenantGenerationMismatch:
            return "tenant_generation_mismatch";
        case Kind::idle:
            return "idle";
        case Kind::loading:
            return "loading";
        case Kind::populated:
            return "populated";
        case Kind::stale:
            return "stale";
        case Kind::partial:
            return "partial";
    }
    return {};
}

std::string WorkspaceStartStateIneligibility::accessibilitySummary() const {
    switch (kind) {
        case Kind::forbidden:
            return feature_state::deniedSummary(denial);
        case Kind::offline:
            // Unlike the first form, this reason has a pending-change count, which decide() copies
            // from the projection.
            return feature_state::offlineSummary(pendingChanges);
        case Kind::failed:
            return feature_state::failedSummary(error);
        case Kind::boardSurface:
            return "This surface is a task board, not a conversation.";
        case Kind::coveredBySecondarySurface:
            return "Another page is open in front of this conversation.";
        case Kind::tenantGenerationMismatch:
            return "This workspace changed. Reopen the channel to continue.";
        case Kind::idle:
            return "Not loaded yet. This channel hasn't been opened.";
        case Kind::loading:
            return "Loading.";
        case Kind::populated:
            return "This conversation has messages.";
        case Kind::stale:
            return "Degraded. Showing saved data that may be out of date.";
        case Kind::partial:
            return "Partial. Some of this conversation could not be loaded.";
    }
    return {};
}

// Same order of checks as ChannelStartState::decide, but without a step for a missing channel or
// conversation, since the input has no optional tenant or channel to test.
WorkspaceStartStateDecision WorkspaceStartStatePredicate::decide(
    const WorkspaceStartStateInput& input) {
    using I = WorkspaceStartStateIneligibility::Kind;
    using W = WorkspaceChannelMessageProjection::Kind;
    // Wraps a reason into a decision; the callers use designated initializers, so fields they
    // don't name keep their defaults, such as zero pending changes.
    const auto no = [](WorkspaceStartStateIneligibility reason) {
        return WorkspaceStartStateDecision{std::move(reason)};
    };
    if (input.mountedTenant != input.projectionTenant)
        return no({.kind = I::tenantGenerationMismatch});
    if (input.viewDenied)
        return no({.kind = I::forbidden, .denial = *input.viewDenied});
    if (input.surface == WorkspaceStartStateSurface::board)
        return no({.kind = I::boardSurface});
    if (input.isCoveredBySecondarySurface)
        return no({.kind = I::coveredBySecondarySurface});
    const auto& projection = input.projection;
    switch (projection.kind) {
        case W::verifiedEmpty:
            return {};
        case W::verifiedPopulated:
            return no({.kind = I::populated});
        case W::denied:
            return no({.kind = I::forbidden, .denial = projection.denial});
        case W::offline:
            return no({.kind = I::offline, .pendingChanges = projection.pendingChanges});
        case W::failed:
            return no({.kind = I::failed, .error = projection.error});
        case W::neverRequested:
            return no({.kind = I::idle});
        case W::loading:
            return no({.kind = I::loading});
        case W::stale:
            return no({.kind = I::stale});
        case W::partial:
            return no({.kind = I::partial});
    }
    // As above, a kind outside the enumerators is refused as idle.
    return no({.kind = I::idle});
}

}  // namespace velnor
