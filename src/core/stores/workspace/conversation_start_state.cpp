/*
 * Maps each reason a conversation cannot start to what is shown in its place: a truth-state
 * notice, or a loading row for idle and loading. Where no special text is written here, the
 * notice's message is the reason's own spoken summary, so the visible and the spoken wording stay
 * the same.
 */
#include "core/stores/workspace/conversation_start_state.h"

namespace velnor {

namespace {
constexpr const char* kSubject = "This conversation";
}

ConversationStartNotice conversationStartNotice(const ConversationStartReason& reason) {
    using K = ConversationStartReason::Kind;
    // Fills the notices that have only a kind, a title and a message; both optional fields stay
    // empty and the final flag false.
    const auto notice = [&](TruthStateKind kind, std::string title, std::string message) {
        return TruthStateNotice{kind,         std::move(title), std::move(message),
                                std::nullopt, std::nullopt,     false};
    };
    switch (reason.kind) {
        case K::forbidden:
            return TruthStateNotice::denied(kSubject, reason.denial);
        case K::failed:
            // The reference always shows, even empty; the retry is not offered here.
            return TruthStateNotice{
                TruthStateKind::failed, std::string(kSubject) + " couldn't load",
                reason.error.message,   reason.error.correlationID,
                std::nullopt,           false};
        case K::noConversation:
        case K::board:
        case K::covered:
        case K::staleTenant:
            return notice(TruthStateKind::unavailable, "This conversation is unavailable",
                          reason.accessibilitySummary());
        case K::idle:
        case K::loading:
            return ConversationStartLoading{kSubject};
        // Messages are known to exist, so this is presented as a refresh under way rather than as
        // an unavailable conversation.
        case K::populated:
            return notice(TruthStateKind::degraded, "This conversation is refreshing",
                          reason.accessibilitySummary());
        case K::offline:
            return notice(TruthStateKind::offline, std::string(kSubject) + " \u2014 offline",
                          "Velnor will refresh this when you're back online.");
        case K::stale:
        case K::partial:
            return notice(TruthStateKind::degraded, "This conversation is not current",
                          reason.accessibilitySummary());
    }
    // A kind outside the enumerators falls back to the loading row, so the function always returns
    // something to show.
    return ConversationStartLoading{kSubject};
}

}  // namespace velnor
