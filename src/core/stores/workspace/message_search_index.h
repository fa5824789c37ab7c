#pragma once

// The folded texts of every channel's messages for the global search, folded when a channel's
// messages change rather than at every query: a query then only looks for its folded text in
// each channel's folded texts, laid end to end.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/workspace_message.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

class MessageSearchIndex {
  public:
    void markChanged(const Uuid& channelID) { changed_.insert(channelID); }
    void markAllChanged() {
        channels_.clear();
        changed_.clear();
    }

    // Calls `hit(i)` with the index of every message of `messages` (the channel's list as the
    // store holds it) whose folded text contains `foldedNeedle` (text::FoldedMatcher's folded
    // query), in list order.
    template <typename Hit>
    void forEachMatch(const Uuid& channelID, const std::vector<WorkspaceMessage>& messages,
                      std::string_view foldedNeedle, Hit hit) {
        const auto& texts = folded(channelID, messages);
        std::size_t from = 0;
        while (true) {
            const auto at = find(texts.text, foldedNeedle, from);
            if (at == std::string::npos)
                return;
            const auto i = messageAt(texts, at);
            // A match across the end of one text and the start of the next is no match.
            if (at + foldedNeedle.size() <= texts.starts[i + 1] - 1)
                hit(i);
            from = texts.starts[i + 1];
        }
    }

  private:
    struct ChannelTexts {
        // Each message's folded text followed by a separator no folded query holds.
        std::string text;
        std::vector<std::uint32_t> starts;  // of each message's text, then the end
    };

    const ChannelTexts& folded(const Uuid& channelID,
                               const std::vector<WorkspaceMessage>& messages);
    static std::size_t find(std::string_view text, std::string_view needle, std::size_t from);
    static std::size_t messageAt(const ChannelTexts& texts, std::size_t at);

    std::unordered_map<Uuid, ChannelTexts> channels_;
    std::unordered_set<Uuid> changed_;
};

}  // namespace velnor
