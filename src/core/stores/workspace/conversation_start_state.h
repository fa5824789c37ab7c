#pragma once

// The notice that takes the message list's place when an empty channel's conversation cannot
// start, for each reason of the channel's start state.

#include <optional>
#include <string>
#include <variant>

#include "core/stores/workspace/channel_start_state.h"
#include "core/stores/workspace/truth_state.h"
#include "core/services/release/feature_state.h"

namespace velnor {

// The store's reason (channel start state), with its fixed spoken summary.
using ConversationStartReason = ChannelStartStateReason;

// eligible, or not with its reason.
using ConversationStartDecision = std::optional<ConversationStartReason>;

// What stands in for the list: a notice, or the loading row for the feature it names.
struct ConversationStartLoading {
    std::string feature;
    bool operator==(const ConversationStartLoading&) const = default;
};
using ConversationStartNotice = std::variant<TruthStateNotice, ConversationStartLoading>;

ConversationStartNotice conversationStartNotice(const ConversationStartReason& reason);

}  // namespace velnor
