/*
 * Keeps the folded texts of all messages in one buffer and finds substrings in it by comparing
 * bytes. A message's number indexes the parallel arrays beside the buffer, and a record number
 * indexes the channels. Marks set through the header gather until refresh() turns them into a full
 * rebuild, or into retiring and appending single channels, and compacts when enough is dead. The
 * arrays hold raw pointers into the caller's lists, so refresh() has to run after the lists change
 * and before the next query. Queries then go through search() for a byte offset and messageAt()
 * for the message holding it.
 */
#include "core/stores/workspace/message_search_index.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/platform/text/folded_match.h"

namespace velnor {

namespace {

// A match counts only when it ends before its message's separator, so even a query or a text
// holding this byte finds only what lies within one message.
constexpr char kSeparator = '\0';

// An absent rename flag counts as no rename. Unlisted messages are still folded and numbered, so a
// match reports them too and the caller has to ask listed().
bool isListed(const WorkspaceMessage& message) {
    return !message.isRenameEvent.value_or(false) && message.kind != WorkspaceMessage::Kind::system;
}

}  // namespace

std::uint32_t MessageSearchIndex::append(const Uuid& id,
                                         const std::vector<WorkspaceMessage>& messages) {
    // The record number and both first indexes are the array sizes before anything is pushed, so
    // they have to be read ahead of the loop.
    const auto record = static_cast<std::uint32_t>(channels_.size());
    Channel channel;
    channel.id = id;
    channel.messages = messages.data();
    channel.firstMessage = static_cast<std::uint32_t>(owners_.size());
    channel.messageCount = static_cast<std::uint32_t>(messages.size());
    channel.firstAttached = static_cast<std::uint32_t>(attached_.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& message = messages[i];
        text_ += text::foldedForMatching(message.text);
        text_ += kSeparator;
        // The end of this message is the start of the next, which is why starts_ has one entry
        // more than owners_. Folded texts "ab" and "c" give a buffer of 5 bytes and starts 0, 3,
        // 5.
        starts_.push_back(static_cast<std::uint32_t>(text_.size()));
        owners_.push_back(record);
        messages_.push_back(&message);
        timestamps_.push_back(message.timestamp);
        listed_.push_back(isListed(message) ? 1 : 0);
        // Stores the place in the channel's list, not the message number, so compaction can copy
        // these values unchanged.
        if (!message.attachments.empty())
            attached_.push_back(static_cast<std::uint32_t>(i));
    }
    channel.attachedCount = static_cast<std::uint32_t>(attached_.size()) - channel.firstAttached;
    if (channel.attachedCount > 0)
        withFiles_.push_back(record);
    channels_.push_back(channel);
    records_.insert_or_assign(id, record);
    // Makes every remembered "no record" out of date, since the channel just added may be one that
    // find() missed before.
    ++appends_;
    return record;
}

// The record's texts no longer count: blanked, so that a query passes over them, and left for
// the next compaction. The record itself stays, unlisted, so record numbers hold until then.
void MessageSearchIndex::retire(std::uint32_t record) {
    auto& channel = channels_[record];
    const auto first = channel.firstMessage;
    const auto end = first + channel.messageCount;
    // Only the bytes change, not their count: starts_ stays valid for this part and for all that
    // follow it.
    std::fill(text_.begin() + starts_[first], text_.begin() + starts_[end], kSeparator);
    std::fill(owners_.begin() + first, owners_.begin() + end, kNone);
    deadBytes_ += starts_[end] - starts_[first];
    ++deadRecords_;
    // Has to happen before the channel is appended again, as the erase goes by ID and would
    // otherwise drop the new record.
    records_.erase(channel.id);
    // The remembered entry still names this record, so it is made unknown while the position that
    // leads to it is still there.
    if (channel.position != kNone)
        remembered_[channel.position].known = false;
    channel.position = kNone;
    channel.live = false;
    channel.messageCount = 0;
    channel.attachedCount = 0;
}

void MessageSearchIndex::rebuild(const MessageLists& lists) {
    text_.clear();
    // The single 0 is the start of the first message; append() only pushes ends.
    starts_.assign(1, 0);
    owners_.clear();
    messages_.clear();
    timestamps_.clear();
    listed_.clear();
    attached_.clear();
    withFiles_.clear();
    channels_.clear();
    records_.clear();
    // Record numbers start again from 0, so nothing remembered about the old ones may survive.
    remembered_.clear();
    deadBytes_ = 0;
    deadRecords_ = 0;
    std::size_t messages = 0;
    for (const auto& entry : lists)
        messages += entry.second.size();
    owners_.reserve(messages);
    messages_.reserve(messages);
    starts_.reserve(messages + 1);
    timestamps_.reserve(messages);
    listed_.reserve(messages);
    channels_.reserve(lists.size());
    records_.reserve(lists.size());
    for (const auto& [channelID, list] : lists)
        append(channelID, list);
}

// Lays the live parts end to end again, as they are: nothing is folded again.
void MessageSearchIndex::compact() {
    // Serves only as a set of fresh arrays. The marks, the remembered positions and the append
    // count stay with this index.
    MessageSearchIndex next;
    next.text_.reserve(text_.size() - deadBytes_);
    next.channels_.reserve(channels_.size() - deadRecords_);
    for (const auto& channel : channels_) {
        if (!channel.live)
            continue;
        const auto record = static_cast<std::uint32_t>(next.channels_.size());
        auto moved = channel;
        moved.firstMessage = static_cast<std::uint32_t>(next.owners_.size());
        moved.firstAttached = static_cast<std::uint32_t>(next.attached_.size());
        const auto first = channel.firstMessage;
        const auto end = first + channel.messageCount;
        // Signed, because parts usually move towards the front. A part that started at 40 and
        // lands at 10 has a shift of -30, so an end at 55 becomes 25.
        const auto shift = static_cast<std::int64_t>(next.text_.size()) - starts_[first];
        next.text_.append(text_, starts_[first], starts_[end] - starts_[first]);
        for (auto i = first; i < end; ++i)
            next.starts_.push_back(static_cast<std::uint32_t>(starts_[i + 1] + shift));
        next.owners_.insert(next.owners_.end(), channel.messageCount, record);
        next.messages_.insert(next.messages_.end(), messages_.begin() + first,
                              messages_.begin() + end);
        next.timestamps_.insert(next.timestamps_.end(), timestamps_.begin() + first,
                                timestamps_.begin() + end);
        next.listed_.insert(next.listed_.end(), listed_.begin() + first, listed_.begin() + end);
        const auto files = attached(channel);
        next.attached_.insert(next.attached_.end(), files.begin(), files.end());
        if (!files.empty())
            next.withFiles_.push_back(record);
        next.channels_.push_back(moved);
        next.records_.emplace(channel.id, record);
        // Renumbers the remembered entry along with its record. Remembered misses stay right as
        // they are, since compaction adds no channel and leaves appends_ alone.
        if (channel.position != kNone)
            remembered_[channel.position].record = record;
    }
    text_ = std::move(next.text_);
    starts_ = std::move(next.starts_);
    owners_ = std::move(next.owners_);
    messages_ = std::move(next.messages_);
    timestamps_ = std::move(next.timestamps_);
    listed_ = std::move(next.listed_);
    attached_ = std::move(next.attached_);
    withFiles_ = std::move(next.withFiles_);
    channels_ = std::move(next.channels_);
    records_ = std::move(next.records_);
    deadBytes_ = 0;
    deadRecords_ = 0;
}

void MessageSearchIndex::refresh(const MessageLists& lists) {
    // A rebuild reads every list afresh, so it settles the other two kinds of marks as well.
    if (allChanged_) {
        rebuild(lists);
        allChanged_ = false;
        listsMoved_ = false;
        changed_.clear();
        return;
    }
    // A changed channel that no longer has a list is only retired; one without a record yet is
    // only appended.
    for (const auto& channelID : changed_) {
        const auto record = find(channelID);
        if (record != kNone)
            retire(record);
        if (const auto list = lists.find(channelID); list != lists.end())
            append(channelID, list->second);
    }
    changed_.clear();
    // Texts are taken as unchanged here and only the pointers are set anew. A list without a
    // record is folded now.
    if (listsMoved_) {
        for (const auto& [channelID, list] : lists) {
            const auto record = find(channelID);
            if (record == kNone) {
                append(channelID, list);
                continue;
            }
            auto& channel = channels_[record];
            channel.messages = list.data();
            // The smaller count keeps the loop inside both the record's messages and the list.
            const auto count = std::min<std::size_t>(channel.messageCount, list.size());
            for (std::size_t i = 0; i < count; ++i)
                messages_[channel.firstMessage + i] = &list[i];
        }
        listsMoved_ = false;
    }
    // Dead parts are copied away once they outweigh the live ones, so each is copied at most
    // about once for every time it was folded.
    if (deadBytes_ * 2 > text_.size() || deadRecords_ * 2 > channels_.size())
        compact();
}

std::uint32_t MessageSearchIndex::find(const Uuid& id) const {
    const auto found = records_.find(id);
    return found == records_.end() ? kNone : found->second;
}

// Moving a channel touches two entries. If the walk was A, B and becomes B, A, asking for B at
// position 0 clears A's position, makes the old entry at 1 unknown and remembers B at 0; asking
// for A at 1 then hashes once and remembers it there.
std::uint32_t MessageSearchIndex::find(const Uuid& id, std::size_t position) {
    if (position >= remembered_.size())
        remembered_.resize(position + 1);
    auto& entry = remembered_[position];
    // A remembered record is trusted as it stands, because retire() and compact() correct it. A
    // remembered miss holds only while no record was added.
    if (entry.known && SameID{}(entry.id, id) &&
        (entry.record != kNone || entry.appends == appends_))
        return entry.record;
    // Each record is remembered at one position at most, so that retiring or renumbering it
    // has one entry to set right.
    if (entry.known && entry.record != kNone)
        channels_[entry.record].position = kNone;
    const auto record = find(id);
    entry = {id, record, true, appends_};
    if (record != kNone) {
        auto& channel = channels_[record];
        if (channel.position != kNone)
            remembered_[channel.position].known = false;
        channel.position = static_cast<std::uint32_t>(position);
    }
    return record;
}

std::uint32_t MessageSearchIndex::messageAt(std::uint32_t from, std::uint32_t end,
                                            std::uint32_t at) const {
    // Galloping from the last hit: close hits cost a step or two, far ones a binary search.
    std::uint32_t low = from;
    // Needs starts_[from] <= at < starts_[end], and keeps starts_[low] <= at. With starts 0, 3, 5,
    // 9, 12 and byte 6, low goes from 0 to 1, the step of 2 reaches 9 and stops, and the search
    // between them yields message 2, which spans 5 to 9.
    std::uint32_t step = 1;
    while (low + step < end && starts_[low + step] <= at) {
        low += step;
        step *= 2;
    }
    const std::uint32_t high = std::min(low + step, end);
    // Finds the first start beyond the byte; the message before it holds the byte. If none lies in
    // the range, the result is high itself, which is right too.
    const auto after = std::upper_bound(starts_.begin() + low + 1, starts_.begin() + high, at);
    return static_cast<std::uint32_t>(after - starts_.begin()) - 1;
}

// Returns the offset of the first match at or after `from`, counted from the start of `text`, or
// npos.
std::size_t MessageSearchIndex::search(std::string_view text, std::string_view needle,
                                       std::size_t from) {
    const std::size_t n = needle.size();
    // An empty needle finds nothing. `from` is tested before the subtraction, which would wrap
    // around otherwise.
    if (n == 0 || from >= text.size() || n > text.size() - from)
        return std::string::npos;
    const char* data = text.data();
    // One byte is its own first and last, and the n - 2 further down would wrap around.
    if (n == 1) {
        const void* at = std::memchr(data + from, needle[0], text.size() - from);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - data)
                  : std::string::npos;
    }
#if defined(__SSE2__)
    // Sixteen places at a time are kept where both the needle's first and its last byte stand;
    // in folded messages that is rare enough that comparing the rest seldom runs, and it ran at
    // several times memmem's pace over the whole buffer.
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    // The bound keeps the load at the needle's last byte inside the text. With n = 3 and 20 bytes,
    // one block fits (0 + 2 + 16 <= 20) and the last 4 places are left to memmem.
    for (; from + n - 1 + 16 <= text.size(); from += 16) {
        const auto* head = reinterpret_cast<const __m128i*>(data + from);
        const auto* tail = reinterpret_cast<const __m128i*>(data + from + n - 1);
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(head), first),
                                            _mm_cmpeq_epi8(_mm_loadu_si128(tail), last))));
        // Bit k stands for a match starting at from + k, so taking the lowest bit first returns
        // the leftmost match.
        while (candidates != 0) {
            const auto at = from + static_cast<std::size_t>(__builtin_ctz(candidates));
            // First and last byte are known to match, so n - 2 remain; for a needle of two bytes
            // that is none.
            if (std::memcmp(data + at + 1, needle.data() + 1, n - 2) == 0)
                return at;
            // Clears the lowest set bit, going on to the next candidate.
            candidates &= candidates - 1;
        }
    }
    if (n > text.size() - from)
        return std::string::npos;
#endif
    const void* at = memmem(data + from, text.size() - from, needle.data(), n);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - data) : std::string::npos;
}

// False while any mark is pending. The size checks come first because the loops index the arrays
// on the strength of them.
bool MessageSearchIndex::matches(const MessageLists& lists) const {
    if (allChanged_ || listsMoved_ || !changed_.empty() || records_.size() != lists.size() ||
        starts_.size() != owners_.size() + 1 || starts_.back() != text_.size())
        return false;
    // With as many records as lists, finding every list also proves that no record is left over.
    for (const auto& [channelID, list] : lists) {
        const auto record = find(channelID);
        if (record == kNone)
            return false;
        const auto& channel = channels_[record];
        // Compares addresses, not contents: an equal list stored elsewhere would leave the
        // record's pointers stale.
        if (channel.messages != list.data() || channel.messageCount != list.size())
            return false;
        std::vector<std::uint32_t> files;
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            const auto n = channel.firstMessage + i;
            const auto folded = text::foldedForMatching(list[i].text) + kSeparator;
            if (std::string_view(text_).substr(starts_[n], starts_[n + 1] - starts_[n]) != folded ||
                owners_[n] != record || messages_[n] != &list[i] ||
                timestamps_[n] != list[i].timestamp || listed(n) != isListed(list[i]))
                return false;
            if (!list[i].attachments.empty())
                files.push_back(i);
        }
        const auto kept = attached(channel);
        if (!std::equal(files.begin(), files.end(), kept.begin(), kept.end()))
            return false;
    }
    // What is retired holds nothing a query could find.
    for (std::size_t n = 0; n < owners_.size(); ++n)
        if (owners_[n] == kNone &&
            std::any_of(text_.begin() + starts_[n], text_.begin() + starts_[n + 1],
                        [](char c) { return c != kSeparator; }))
            return false;
    return true;
}

}  // namespace velnor
