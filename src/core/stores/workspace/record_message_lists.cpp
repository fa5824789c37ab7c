/*
 * Keeps a copy of each channel's unseeded messages between saves, so that a refresh recopies only
 * the channels marked since the last one. Refreshing sends each marked channel through take or
 * forget, which together keep the entries and the running total in step. The read methods work
 * from those entries alone, so they reflect the messages as of the last refresh.
 */
#include "core/stores/workspace/record_message_lists.h"

#include <algorithm>

#include "core/models/persisted_workspace_state.h"

namespace velnor {

// Builds the new entry completely before replacing the old one. The copy goes into a fresh vector,
// so a list handed out earlier never changes under its reader.
void RecordMessageLists::take(const Uuid& channelID,
                              const std::vector<WorkspaceMessage>& messages) {
    const auto userMessages = std::ranges::count_if(
        messages, [](const WorkspaceMessage& message) { return !message.isSeeded; });
    // A channel with only seeded messages gets no entry; matches relies on this when it skips such
    // channels.
    if (userMessages == 0) {
        forget(channelID);
        return;
    }
    auto kept = std::make_shared<std::vector<WorkspaceMessage>>();
    kept->reserve(static_cast<std::size_t>(userMessages));
    Entry entry;
    // An ID twice is found by sorting them in one reused buffer: the first save of a large
    // workspace takes every list, and a set per list allocated for every message.
    auto& ids = scratchIDs_;
    ids.clear();
    for (const auto& message : messages) {
        if (message.isSeeded)
            continue;
        // An invalid message is still kept and counted; it only marks the whole list invalid,
        // which isEachMessageValid reports later.
        if (message.channelID != channelID ||
            !PersistedWorkspaceStateValidator::isValidMessage(message))
            entry.isValid = false;
        ids.push_back(message.id);
        kept->push_back(message);
    }
    // Sorting puts equal IDs side by side: b, a, b becomes a, b, b, and the neighbouring pair
    // marks the list invalid.
    std::ranges::sort(ids);
    if (std::ranges::adjacent_find(ids) != ids.end())
        entry.isValid = false;
    entry.messages = std::move(kept);
    // The old entry must go first: emplace would leave an existing key untouched, and its messages
    // would stay in the total. Replacing 3 messages with 5 takes a total of 10 to 7, then 12.
    forget(channelID);
    total_ += entry.messages->size();
    entries_.emplace(channelID, std::move(entry));
}

void RecordMessageLists::forget(const Uuid& channelID) {
    if (const auto found = entries_.find(channelID); found != entries_.end()) {
        total_ -= found->second.messages->size();
        entries_.erase(found);
    }
}

void RecordMessageLists::refresh(
    const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel) {
    // The flag starts out true, so the first refresh takes every channel; exchange reads and
    // clears it in one step.
    if (std::exchange(allChanged_, false)) {
        entries_.clear();
        total_ = 0;
        for (const auto& [channelID, messages] : messagesByChannel)
            take(channelID, messages);
    } else {
        for (const auto& channelID : changed_) {
            const auto found = messagesByChannel.find(channelID);
            // A marked channel missing from the map has been removed, so its entry goes too.
            if (found == messagesByChannel.end())
                forget(channelID);
            else
                take(channelID, found->second);
        }
    }
    changed_.clear();
}

std::vector<RecordMessageLists::List> RecordMessageLists::lists() const {
    std::vector<List> out;
    out.reserve(entries_.size());
    for (const auto& [channelID, entry] : entries_)
        out.push_back(entry.messages);
    return out;
}

std::size_t RecordMessageLists::count() const {
    return total_;
}

bool RecordMessageLists::isEachMessageValid(
    const std::function<bool(const Uuid&)>& isKnownChannel) const {
    return std::ranges::all_of(entries_, [&](const auto& item) {
        return item.second.isValid && isKnownChannel(item.first);
    });
}

// Both maps are ordered by channel ID, so one pass walks them in step.
bool RecordMessageLists::matches(
    const std::map<Uuid, std::vector<WorkspaceMessage>>& messagesByChannel) const {
    auto entry = entries_.begin();
    for (const auto& [channelID, messages] : messagesByChannel) {
        const bool hasUserMessage = std::ranges::any_of(
            messages, [](const WorkspaceMessage& message) { return !message.isSeeded; });
        if (!hasUserMessage)
            continue;
        if (entry == entries_.end() || entry->first != channelID)
            return false;
        auto kept = entry->second.messages->begin();
        for (const auto& message : messages) {
            if (message.isSeeded)
                continue;
            if (kept == entry->second.messages->end() || *kept != message)
                return false;
            ++kept;
        }
        if (kept != entry->second.messages->end())
            return false;
        ++entry;
    }
    // An entry left over belongs to a channel that no longer has user messages.
    return entry == entries_.end();
}

// Uses no member state, only the lists passed in, which must not be null.
std::vector<WorkspaceMessage> RecordMessageLists::joined(const std::vector<List>& lists) {
    std::size_t total = 0;
    for (const auto& list : lists)
        total += list->size();
    std::vector<WorkspaceMessage> out;
    out.reserve(total);
    for (const auto& list : lists)
        out.insert(out.end(), list->begin(), list->end());
    return out;
}

}  // namespace velnor
