#pragma once

// What the store knows about a channel's server messages, per mounted tenant: the state the
// channel's start view decides from.

#include <cstdint>
#include <optional>

#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"

namespace velnor {

struct ChannelMessageProjectionScope {
    SecondaryNavigationTenant tenant;
    Uuid channelID;

    bool operator==(const ChannelMessageProjectionScope&) const = default;
    std::size_t hashValue() const { return Hasher().combine(tenant).combine(channelID).value(); }
};

struct ChannelMessageProjectionState {
    enum class Kind {
        verifiedEmpty,      // verifiedAt
        verifiedPopulated,  // activityCount, at least 1
        forbidden,          // denial
        failed,             // error, retry
        neverRequested,     // nothing recorded for the scope
        loading,
        offline,
        stale,    // a verified state of a session since stopped
        partial,  // the last read returned a full page
    };

    Kind kind = Kind::neverRequested;
    Timestamp verifiedAt{};
    std::int64_t activityCount = 0;
    DenialReason denial;
    UserFacingError error;
    std::optional<RetryDescriptor> retry;

    static ChannelMessageProjectionState of(Kind kind) { return {.kind = kind}; }
    static ChannelMessageProjectionState verifiedEmpty(Timestamp at) {
        return {.kind = Kind::verifiedEmpty, .verifiedAt = at};
    }
    static ChannelMessageProjectionState verifiedPopulated(std::int64_t count) {
        return {.kind = Kind::verifiedPopulated, .activityCount = count};
    }
    static ChannelMessageProjectionState verified(std::int64_t count, Timestamp at) {
        return count < 1 ? verifiedEmpty(at) : verifiedPopulated(count);
    }
    static ChannelMessageProjectionState forbidden(DenialReason denial) {
        return {.kind = Kind::forbidden, .denial = std::move(denial)};
    }
    static ChannelMessageProjectionState failed(UserFacingError error,
                                                std::optional<RetryDescriptor> retry) {
        return {.kind = Kind::failed, .error = std::move(error), .retry = std::move(retry)};
    }

    // Equal when the case and its own payload are equal.
    bool operator==(const ChannelMessageProjectionState& other) const {
        if (kind != other.kind)
            return false;
        switch (kind) {
            case Kind::verifiedEmpty:
                return verifiedAt == other.verifiedAt;
            case Kind::verifiedPopulated:
                return activityCount == other.activityCount;
            case Kind::forbidden:
                return denial == other.denial;
            case Kind::failed:
                return error == other.error && retry == other.retry;
            default:
                return true;
        }
    }
};

}  // namespace velnor
