#pragma once

// The folded texts of every channel's messages for the global search, folded when a channel's
// messages change rather than at every query: a query then only looks for its folded text in
// each channel's folded texts, laid end to end, and visits a channel's messages only where it
// found something or where they carry files.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/models/workspace_message.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

class MessageSearchIndex {
  public:
    using MessageLists = std::map<Uuid, std::vector<WorkspaceMessage>>;

    void markChanged(const Uuid& channelID) {
        if (!allChanged_)
            changed_.insert(channelID);
    }
    void markAllChanged() {
        allChanged_ = true;
        changed_.clear();
    }
    // The lists were put in place as a whole (a copy of the state): each now lives elsewhere,
    // also where it holds the same messages and no change was announced for it.
    void markListsMoved() { listsMoved_ = true; }

    // Folds again what changed since the last query; `lists` are the store's message lists.
    void refresh(const MessageLists& lists);

    // A channel's folded texts (none for a channel without messages).
    struct ChannelTexts {
        // Each message's folded text followed by a separator no folded query holds.
        std::string text;
        std::vector<std::uint32_t> starts;  // of each message's text, then the end
        std::vector<std::uint32_t> withAttachments;  // the messages that carry files
        // Of each message, what a hit needs of it, so that a query with a hit in every channel
        // does not reach into each hit's message: when it was sent, and whether it is listed at
        // all (a system message or a rename is not).
        std::vector<Timestamp> timestamps;
        std::vector<bool> listed;
        // The list folded, where the store keeps it: a hit's message is reached without a look-up
        // of its channel's list. Valid from one refresh to the next change of the lists.
        const std::vector<WorkspaceMessage>* messages = nullptr;
    };
    const ChannelTexts* channel(const Uuid& channelID) const {
        const auto found = channels_.find(channelID);
        return found == channels_.end() ? nullptr : &found->second;
    }

    // Calls `hit(i)` with the index of every message of the channel's list (in the lists as
    // refreshed) whose folded text contains `foldedNeedle` (text::FoldedMatcher's folded query),
    // in list order.
    template <typename Hit>
    static void forEachMatch(const ChannelTexts& texts, std::string_view foldedNeedle, Hit hit) {
        std::size_t from = 0;
        std::size_t i = 0;
        while (true) {
            const auto at = find(texts.text, foldedNeedle, from);
            if (at == std::string::npos)
                return;
            // Hits come in order: the message holding this one is at or after the last.
            while (texts.starts[i + 1] <= at)
                ++i;
            // A match across the end of one text and the start of the next is no match.
            if (at + foldedNeedle.size() <= texts.starts[i + 1] - 1)
                hit(i);
            from = texts.starts[i + 1];
        }
    }

    // The index holds what the lists hold (for checks in debug builds).
    bool matches(const MessageLists& lists) const;

  private:
    static ChannelTexts folded(const std::vector<WorkspaceMessage>& messages);
    static std::size_t find(std::string_view text, std::string_view needle, std::size_t from);

    // Two words compared, not a call of memcmp per probe: a query looks up every channel.
    struct SameID {
        bool operator()(const Uuid& a, const Uuid& b) const noexcept {
            std::uint64_t x[2];
            std::uint64_t y[2];
            std::memcpy(x, a.bytes().data(), sizeof x);
            std::memcpy(y, b.bytes().data(), sizeof y);
            return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
        }
    };

    std::unordered_map<Uuid, ChannelTexts, std::hash<Uuid>, SameID> channels_;
    std::unordered_set<Uuid> changed_;
    bool allChanged_ = true;
    bool listsMoved_ = false;
};

}  // namespace velnor
