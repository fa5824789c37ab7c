/*
 * Gives agents their view of a texting thread by reading the store anew on each call, and
 * decorates another context's history with a leading system message.
 */
#include "core/services/runtime/persona_thread_context.h"

#include "core/platform/json/json_support.h"

namespace velnor {

std::vector<AgentMessage> InboundThreadContext::recentHistory(int limit) const {
    return store_->history(chatId_, limit);
}

std::string InboundThreadContext::readChannelText(int limit) const {
    std::string text;
    for (const AgentMessage& message : store_->history(chatId_, limit)) {
        if (!text.empty())
            text += '\n';
        text += enumName(message.role);
        text += ": ";
        text += message.content.value_or("");
    }
    return text;
}

std::vector<AgentMessage> PersonaThreadContext::recentHistory(int limit) const {
    // An empty reader means no particular agent is asking; recentHistoryFor then uses the base's
    // plain history, so the overlay is added in one place.
    return recentHistoryFor(limit, {});
}

std::vector<AgentMessage> PersonaThreadContext::recentHistoryFor(int limit,
                                                                 std::string_view reader) const {
    // The overlay is not counted in `limit`: with limit 8 and a base that returns 8 messages, the
    // result has 9.
    std::vector<AgentMessage> history{AgentMessage::system(overlayText_)};
    auto base =
        reader.empty() ? base_->recentHistory(limit) : base_->recentHistoryFor(limit, reader);
    history.insert(history.end(), std::make_move_iterator(base.begin()),
                   std::make_move_iterator(base.end()));
    return history;
}

}  // namespace velnor
