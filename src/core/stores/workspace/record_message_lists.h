#pragma once

// The user messages a save writes, kept channel by channel between saves. The store marks a
// channel whenever its messages change; a save then copies only the marked lists and hands the
// writer shared, immutable ones, which the writer joins into the record off the main thread. A
// select, pin or archive thus costs its save no message at all.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/models/workspace_message.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

class RecordMessageLists {
  public:
    using List = std::shared_ptr<const std::vector<WorkspaceMessage>>;

    void markChanged(const Uuid& channelID) { changed_.insert(channelID); }
    void markAllChanged() { allChanged_ = true; }

    // Takes the marked channels' lists as they now stand, seeded messages left out.
    void refresh(const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel);

    // The kept lists in the record's order (by channel). Valid after refresh().
    std::vector<List> lists() const;
    // How many messages the record holds.
    std::size_t count() const;
    // Whether each message keeps the record's limits by itself and sits in the list of its own
    // channel, each of which `isKnownChannel`.
    bool isEachMessageValid(const std::function<bool(const Uuid&)>& isKnownChannel) const;

    // Whether the kept lists are those of `messagesByChannel`: a check that every change of the
    // messages was marked.
    bool matches(const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel) const;

    // Joins the lists into one. Any thread.
    static std::vector<WorkspaceMessage> joined(const std::vector<List>& lists);

  private:
    struct Entry {
        List messages;
        bool isValid = true;             // every message by itself, and all of this channel
    };

    void take(const Uuid& channelID, const std::vector<WorkspaceMessage>& messages);
    void forget(const Uuid& channelID);

    std::map<Uuid, Entry> entries_;  // channels with at least one user message
    std::size_t total_ = 0;          // their messages, counted as they are taken
    std::set<Uuid> changed_;
    bool allChanged_ = true;
    std::vector<Uuid> scratchIDs_;  // take()'s, kept for the next list
};

}  // namespace velnor
