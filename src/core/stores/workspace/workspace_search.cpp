#include "core/stores/workspace/workspace_search.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "core/platform/text/cluster_matcher.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor::workspace_search {

namespace {

constexpr std::size_t kSectionCap = 3;

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

const char* scopeTitle(Scope scope) {
    switch (scope) {
        case Scope::all:
            return "All";
        case Scope::messages:
            return "Messages";
        case Scope::files:
            return "Files";
        case Scope::channels:
            return "Channels";
        case Scope::people:
            return "People";
    }
    return "All";
}

std::optional<Scope> scopeFromTitle(std::string_view title) {
    for (const Scope scope : kScopes)
        if (title == scopeTitle(scope))
            return scope;
    return std::nullopt;
}

Results search(const WorkspaceSearchStore& store, std::string_view query, bool wholeWorkspace) {
    Results results;
    const text::FoldedMatcher matcher(text::trimmed(query));
    const bool hasQuery = !matcher.isEmpty();

    // The channels searched, each with where it stands in the store's list, where the index
    // looks first for its record.
    const auto& channels = store.channels();
    std::vector<std::pair<const WorkspaceChannel*, std::size_t>> searched;
    const auto& selected = store.selectedChannelID();
    for (std::size_t position = 0; position < channels.size(); ++position) {
        const auto& channel = channels[position];
        if (!store.canView(channel))
            continue;
        if (!hasQuery || matcher.matches(channel.name))
            results.channels.push_back(&channel);
        if (wholeWorkspace || (selected && channel.id == *selected))
            searched.emplace_back(&channel, position);
    }

    // What changed since the last query is folded first. Each searched channel then costs one
    // look at where the index remembers its record; the query itself is one pass over every
    // folded text, or over the few channels searched.
    const auto& lists = store.state().messagesByChannel;
    auto& index = store.messageSearchIndex();
    index.refresh(lists);
    assert(index.matches(lists) && "every change of a channel's messages announces that channel");
    const WorkspaceMember identity = store.effectiveIdentity();
    // The searched channels with messages in their order, and of each record the place of its
    // channel among them, or none.
    std::vector<const WorkspaceChannel*> searchedChannels;
    std::vector<std::uint32_t> searchedRecords;
    searchedChannels.reserve(searched.size());
    searchedRecords.reserve(searched.size());
    std::vector<std::uint32_t> rank(index.recordCount(), MessageSearchIndex::kNone);
    for (const auto& [channel, position] : searched) {
        const auto record = index.find(channel->id, position);
        if (record == MessageSearchIndex::kNone)
            continue;
        rank[record] = static_cast<std::uint32_t>(searchedChannels.size());
        searchedChannels.push_back(channel);
        searchedRecords.push_back(record);
    }

    // Files, once each, credited to the first author in the order of the searched channels and
    // their lists; only the channels whose messages carry any are visited.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> withFiles;  // place, record
    index.forEachChannelWithFiles([&](std::uint32_t record) {
        if (rank[record] != MessageSearchIndex::kNone)
            withFiles.emplace_back(rank[record], record);
    });
    std::sort(withFiles.begin(), withFiles.end());
    std::unordered_set<Uuid> seen;
    std::vector<FileHit> files;
    for (const auto& [place, record] : withFiles) {
        const auto& channel = index.channel(record);
        for (const auto m : index.attached(channel))
            for (const auto& attachment : channel.messages[m].attachments)
                if (seen.insert(attachment.id).second)
                    files.push_back({attachment, channel.messages[m].author.value_or(identity)});
    }

    // Newest first; of the same time, in the order of the searched channels, then of their
    // lists (where the messages lie in order). Sorted by keys laid side by side, each hit's
    // message being elsewhere in memory.
    struct Key {
        Timestamp when;
        std::uint32_t place;
        const WorkspaceMessage* message;
    };
    std::vector<Key> order;
    if (hasQuery) {
        const auto take = [&](MessageSearchIndex::Match match) {
            const auto place = rank[match.record];
            if (place != MessageSearchIndex::kNone && index.listed(match.message))
                order.push_back(
                    {index.timestamp(match.message), place, index.message(match.message)});
        };
        // One pass over the whole buffer unless only a few of its channels are searched.
        if (searchedRecords.size() * 8 < index.recordCount())
            for (const auto record : searchedRecords)
                index.forEachMatch(index.channel(record), matcher.folded(), take);
        else
            index.forEachMatch(matcher.folded(), take);
    }
    std::sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
        if (a.when != b.when)
            return a.when > b.when;
        if (a.place != b.place)
            return a.place < b.place;
        return std::less<>{}(a.message, b.message);
    });
    results.messages.reserve(order.size());
    for (const auto& key : order)
        results.messages.push_back({key.message, searchedChannels[key.place]});
    // The pending attachments, not the store's list of every file: that one also holds the files
    // of conversations the person may not view.
    if (wholeWorkspace)
        for (const auto& attachment : store.state().attachments)
            if (seen.insert(attachment.id).second)
                files.push_back({attachment, identity});
    for (auto& hit : files)
        if (!hasQuery || matcher.matches(hit.attachment.name))
            results.files.push_back(std::move(hit));
    std::stable_sort(results.files.begin(), results.files.end(),
                     [](const FileHit& a, const FileHit& b) {
                         return a.attachment.addedAt > b.attachment.addedAt;
                     });

    for (const auto& member : store.members())
        if (!hasQuery || matcher.matches(member.name) || matcher.matches(member.role))
            results.members.push_back(&member);
    return results;
}

Layout layout(const Results& results, Scope scope, bool showsAll, bool queryIsEmpty) {
    Layout out;
    const auto shows = [scope](Scope section) { return scope == Scope::all || scope == section; };
    const std::array<std::pair<Scope, std::size_t>, 4> sections = {{
        {Scope::channels, results.channels.size()},
        {Scope::files, results.files.size()},
        {Scope::messages, results.messages.size()},
        {Scope::people, results.members.size()},
    }};
    const Row::Kind kinds[] = {Row::Kind::channel, Row::Kind::file, Row::Kind::message,
                               Row::Kind::member};
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto [section, count] = sections[s];
        if (!shows(section))
            continue;
        if (!showsAll && count > kSectionCap)
            out.hasHiddenResults = true;
        if (section == Scope::messages)
            out.messageOffset = static_cast<int>(out.rows.size());
        const std::size_t shown = showsAll ? count : std::min(count, kSectionCap);
        for (std::size_t i = 0; i < shown; ++i)
            out.rows.push_back({kinds[s], i});
    }
    if (!shows(Scope::messages)) {
        // Without a message section the offset is where it would start.
        out.messageOffset = 0;
        for (const auto& row : out.rows)
            if (row.kind == Row::Kind::channel || row.kind == Row::Kind::file)
                ++out.messageOffset;
    }
    out.hasAnyResult = !out.rows.empty();
    out.viewAllIndex = static_cast<int>(out.rows.size());
    if (!queryIsEmpty && out.hasHiddenResults)
        out.rows.push_back({Row::Kind::viewAll, 0});
    return out;
}

std::vector<text::MatchRange> highlights(std::string_view text, std::string_view query) {
    return text::ClusterMatcher(query, text::ClusterMatcher::Ignoring::letterCaseAndMarks)
        .all(text);
}

std::string snippet(std::string_view text, std::string_view query, std::size_t radius) {
    std::string joined(text);
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    const std::string cleaned = text::trimmed(joined);
    // The excerpt ignores letter case only: "cafe" is not found in "café", which the marks and
    // the hit itself still find.
    const text::ClusterMatcher matcher(text::trimmed(query),
                                       text::ClusterMatcher::Ignoring::letterCase);
    if (matcher.isEmpty())
        return cleaned;
    // Measured in user-perceived characters: each one's start, then the end.
    const auto offsets = text::graphemeBoundaries(cleaned);
    const auto match = matcher.first(cleaned, offsets);
    if (!match)
        return cleaned;
    const std::size_t characters = offsets.size() - 1;
    const auto characterAt = [&](std::size_t byte) {
        return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), byte) -
                                        offsets.begin());
    };
    const std::size_t matchStart = characterAt(match->begin);
    const std::size_t matchEnd = characterAt(match->end);
    const std::size_t from = matchStart > radius ? matchStart - radius : 0;
    const std::size_t to = std::min(characters, matchEnd + radius);
    std::string_view window(cleaned.data() + offsets[from], offsets[to] - offsets[from]);
    while (!window.empty() && isSpaceOrTab(window.front()))
        window.remove_prefix(1);
    while (!window.empty() && isSpaceOrTab(window.back()))
        window.remove_suffix(1);
    std::string out;
    if (from > 0)
        out += "\u2026 ";
    out += window;
    if (to < characters)
        out += " \u2026";
    return out;
}

std::string channelKindLabel(const WorkspaceChannel& channel) {
    if (channel.kind == WorkspaceChannel::Kind::directMessage)
        return "Direct message";
    if (channel.isBoard.value_or(false))
        return "Task board";
    if (channel.isPublic.value_or(false))
        return "Public channel";
    return "Channel";
}

std::string memberCountText(std::int64_t count) {
    return count == 1 ? "1 member" : std::to_string(count) + " members";
}

namespace {

struct FileKind {
    std::array<const char*, 6> extensions;
    const char* label;
    Tint tint;
};

constexpr Tint kGrey{0.42, 0.47, 0.55};
const FileKind kFileKinds[] = {
    {{"xlsx", "xls", "csv", "numbers"}, "Spreadsheet", {0.22, 0.62, 0.38}},
    {{"key", "ppt", "pptx"}, "Presentation", {0.93, 0.49, 0.16}},
    {{"pdf"}, "PDF", {0.86, 0.26, 0.22}},
    {{"png", "jpg", "jpeg", "heic", "gif", "webp"}, "Image", {0.30, 0.51, 0.86}},
    {{"doc", "docx", "pages", "md", "txt"}, "Document", kGrey},
    {{"mov", "mp4", "m4v"}, "Video", {0.52, 0.36, 0.80}},
    {{"mp3", "wav", "m4a"}, "Audio", kGrey},
    {{"zip", "gz", "tar"}, "Archive", kGrey},
};

const FileKind* fileKindOf(const WorkspaceAttachment& attachment) {
    const std::string extension = attachment.fileExtension();
    if (extension.empty())
        return nullptr;
    for (const auto& kind : kFileKinds)
        for (const char* candidate : kind.extensions)
            if (candidate && extension == candidate)
                return &kind;
    return nullptr;
}

}  // namespace

std::string fileKindLabel(const WorkspaceAttachment& attachment) {
    if (attachment.kind == WorkspaceAttachment::Kind::folder)
        return "Folder";
    const auto* kind = fileKindOf(attachment);
    return kind ? kind->label : "File";
}

Tint fileTint(const WorkspaceAttachment& attachment) {
    if (attachment.kind == WorkspaceAttachment::Kind::folder)
        return {0.55, 0.60, 0.68};
    const auto* kind = fileKindOf(attachment);
    return kind ? kind->tint : kGrey;
}

std::string relativeLabel(Timestamp date, Timestamp now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - date).count();
    const std::int64_t minutes = elapsed > 0 ? elapsed / 60 : 0;
    if (minutes < 1)
        return "just now";
    if (minutes < 60)
        return std::to_string(minutes) + "m ago";
    if (minutes < 1440)
        return std::to_string(minutes / 60) + "h ago";
    if (minutes < 10080)
        return std::to_string(minutes / 1440) + "d ago";
    if (minutes < 50400)
        return std::to_string(minutes / 10080) + "w ago";
    return std::to_string(minutes / 43200) + "mo ago";
}

}  // namespace velnor::workspace_search
