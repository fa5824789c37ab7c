#pragma once

// Whether an empty channel's conversation can start, and if not why, with the notice that takes
// the message list's place. Until channel sync decides this from the server, the conversation
// derives it locally: a selected channel may start; no selection is "no conversation".

#include <optional>
#include <string>
#include <variant>

#include "core/stores/workspace/truth_state.h"
#include "core/services/release/feature_state.h"

namespace velnor {

struct ConversationStartReason {
    enum class Kind {
        forbidden,
        failed,
        noConversation,
        board,
        covered,
        staleTenant,
        idle,
        loading,
        populated,
        offline,
        stale,
        partial,
    };
    Kind kind = Kind::noConversation;
    DenialReason denial;                   // forbidden
    UserFacingError error;                 // failed
    std::optional<RetryDescriptor> retry;  // failed; not used by the notice

    // One sentence for assistive technology, also the message of several notices.
    std::string accessibilitySummary() const;

    bool operator==(const ConversationStartReason&) const = default;
};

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
