#pragma once

// The folded texts of every channel's messages for the global search, folded when a channel's
// messages change rather than at every query. They lie end to end in one buffer, with what a hit
// needs of each message in arrays beside it and one record per channel in one array, so that a
// query is one pass over the buffer instead of a look-up and a search per channel: at 10,000
// channels those were two cache misses each and most of a query.
//
// A changed channel's texts are folded again and laid at the end; the old ones are blanked and
// left where they are until the dead part outweighs the live one, when the buffer is laid again
// from the live parts (copied, not folded again).

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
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
    static constexpr std::uint32_t kNone = UINT32_MAX;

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

    // One channel's part of the index. Its messages are numbered from `firstMessage` in list order.
    struct Channel {
        Uuid id;
        // The messages folded, where the store keeps them: a hit's message is reached without a
        // look-up of its channel's list, nor a read of the list itself. Valid from one refresh to
        // the next change of the lists.
        const WorkspaceMessage* messages = nullptr;
        // Whether this is its channel's record; not once the channel was folded again elsewhere
        // or lost its list.
        bool live = true;
        std::uint32_t firstMessage = 0;
        std::uint32_t messageCount = 0;
        std::uint32_t firstAttached = 0;  // into the index's list of messages that carry files
        std::uint32_t attachedCount = 0;
        std::uint32_t position = kNone;  // where find() remembers this record, if anywhere
    };
    std::size_t recordCount() const { return channels_.size(); }
    const Channel& channel(std::uint32_t record) const { return channels_[record]; }
    // The record of the channel with `id`, or kNone when the lists hold none for it. `position` is
    // where the channel stands in the list the caller walks: what was found there last time is
    // remembered beside the ID, so that a query reads one array in order instead of hashing each
    // ID or reaching into each record.
    std::uint32_t find(const Uuid& id, std::size_t position);
    std::uint32_t find(const Uuid& id) const;

    // Where in its list each of the channel's messages that carry files stands, in list order.
    std::span<const std::uint32_t> attached(const Channel& channel) const {
        return {attached_.data() + channel.firstAttached, channel.attachedCount};
    }
    // The live records with messages that carry files, in no particular order: a query visits
    // these for the files rather than every channel's record.
    template <typename Visit>
    void forEachChannelWithFiles(Visit visit) const {
        for (const auto record : withFiles_)
            if (channels_[record].live)
                visit(record);
    }
    // Of a message, by its number: where the store keeps it, when it was sent, and whether it is
    // listed at all (a system message or a rename is not). Read in the order hits come, these
    // are three arrays read in order, where the record of each hit's channel would be a miss.
    const WorkspaceMessage* message(std::uint32_t message) const { return messages_[message]; }
    Timestamp timestamp(std::uint32_t message) const { return timestamps_[message]; }
    bool listed(std::uint32_t message) const { return listed_[message] != 0; }

    struct Match {
        std::uint32_t record;
        std::uint32_t message;  // its number in the index; minus the record's first, in its list
    };
    // Calls `hit(Match)` for every live message whose folded text contains `foldedNeedle`
    // (text::FoldedMatcher's folded query), in the order the buffer holds them: the whole buffer,
    // or one channel's part of it.
    template <typename Hit>
    void forEachMatch(std::string_view foldedNeedle, Hit hit) const {
        forEachMatchIn(0, static_cast<std::uint32_t>(owners_.size()), foldedNeedle, hit);
    }
    template <typename Hit>
    void forEachMatch(const Channel& channel, std::string_view foldedNeedle, Hit hit) const {
        forEachMatchIn(channel.firstMessage, channel.firstMessage + channel.messageCount,
                       foldedNeedle, hit);
    }

    // The index holds what the lists hold and nothing else (for checks in debug builds).
    bool matches(const MessageLists& lists) const;

  private:
    template <typename Hit>
    void forEachMatchIn(std::uint32_t first, std::uint32_t end, std::string_view needle,
                        Hit& hit) const {
        if (first == end)
            return;
        const std::string_view text(text_.data(), starts_[end]);
        std::size_t from = starts_[first];
        std::uint32_t i = first;
        while (true) {
            const auto at = search(text, needle, from);
            if (at == std::string::npos)
                return;
            // Hits come in order: the message holding this one is at or after the last.
            i = messageAt(i, end, static_cast<std::uint32_t>(at));
            const std::uint32_t next = starts_[i + 1];
            // A match across the end of one text and the start of the next is no match.
            if (at + needle.size() <= next - 1 && owners_[i] != kNone)
                hit(Match{owners_[i], i});
            from = next;
        }
    }
    // The message in [from, end) whose text holds byte `at`.
    std::uint32_t messageAt(std::uint32_t from, std::uint32_t end, std::uint32_t at) const;
    static std::size_t search(std::string_view text, std::string_view needle, std::size_t from);

    std::uint32_t append(const Uuid& id, const std::vector<WorkspaceMessage>& messages);
    void retire(std::uint32_t record);
    void rebuild(const MessageLists& lists);
    void compact();

    // Two words compared, not a call of memcmp per probe.
    struct SameID {
        bool operator()(const Uuid& a, const Uuid& b) const noexcept {
            std::uint64_t x[2];
            std::uint64_t y[2];
            std::memcpy(x, a.bytes().data(), sizeof x);
            std::memcpy(y, b.bytes().data(), sizeof y);
            return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
        }
    };

    // Each message's folded text followed by a separator no folded query holds; a retired text's
    // bytes are all separators, so a query finds nothing there.
    std::string text_;
    std::vector<std::uint32_t> starts_{0};  // of each message's text, then the end
    std::vector<std::uint32_t> owners_;     // each message's record, kNone once retired
    std::vector<const WorkspaceMessage*> messages_;
    std::vector<Timestamp> timestamps_;
    std::vector<std::uint8_t> listed_;
    std::vector<std::uint32_t> attached_;   // each channel's messages with files, side by side
    std::vector<std::uint32_t> withFiles_;  // records with any, retired ones among them
    std::vector<Channel> channels_;
    std::unordered_map<Uuid, std::uint32_t, std::hash<Uuid>, SameID> records_;  // of live records
    // What find() found at each position: a record, kept right as records are retired or
    // renumbered, or that the lists held none, right until a record is next added.
    struct Remembered {
        Uuid id;
        std::uint32_t record = kNone;
        bool known = false;
        std::uint64_t appends = 0;  // the count of records added when none was found
    };
    std::vector<Remembered> remembered_;
    std::uint64_t appends_ = 0;
    std::size_t deadBytes_ = 0;
    std::size_t deadRecords_ = 0;

    std::unordered_set<Uuid> changed_;
    bool allChanged_ = true;
    bool listsMoved_ = false;
};

}  // namespace velnor
