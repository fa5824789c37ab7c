#include "core/stores/workspace/workspace_search.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <unordered_map>
#include <unordered_set>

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

    std::vector<const WorkspaceChannel*> pool;
    for (const auto& channel : store.channels())
        if (store.canView(channel))
            pool.push_back(&channel);

    for (const auto* channel : pool)
        if (!hasQuery || matcher.matches(channel->name))
            results.channels.push_back(channel);

    std::vector<const WorkspaceChannel*> searched;
    if (wholeWorkspace) {
        searched = pool;
    } else if (const auto& selected = store.selectedChannelID()) {
        for (const auto* channel : pool)
            if (channel->id == *selected)
                searched.push_back(channel);
    }

    // What changed since the last query is folded first; then each channel costs one look-up of
    // its folded texts, which lead to its list, and its messages are visited only where the query
    // was found in them or where they carry files.
    const auto& lists = store.state().messagesByChannel;
    auto& index = store.messageSearchIndex();
    index.refresh(lists);
    assert(index.matches(lists) && "every change of a channel's messages announces that channel");
    const WorkspaceMember identity = store.effectiveIdentity();
    std::unordered_set<Uuid> seen;
    std::vector<FileHit> files;
    // Each hit's time beside its place among the hits, for the sort below: taken from the index,
    // so that no hit's message is reached.
    std::vector<std::pair<Timestamp, std::uint32_t>> order;
    for (const auto* channel : searched) {
        const auto* texts = index.channel(channel->id);
        if (!texts)
            continue;
        const auto& messages = *texts->messages;
        if (hasQuery)
            MessageSearchIndex::forEachMatch(*texts, matcher.folded(), [&](std::size_t i) {
                if (!texts->listed[i])
                    return;
                order.emplace_back(texts->timestamps[i],
                                   static_cast<std::uint32_t>(results.messages.size()));
                results.messages.push_back({&messages[i], channel});
            });
        for (const auto i : texts->withAttachments)
            for (const auto& attachment : messages[i].attachments)
                if (seen.insert(attachment.id).second)
                    files.push_back({attachment, messages[i].author.value_or(identity)});
    }
    // Newest first, ties in the order found. Sorted by keys laid side by side: each hit's message
    // lies elsewhere in memory, and reaching it at every comparison was most of a query with
    // thousands of hits.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<MessageHit> sorted;
    sorted.reserve(order.size());
    for (const auto& [when, i] : order)
        sorted.push_back(results.messages[i]);
    results.messages = std::move(sorted);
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
    return text::FoldedMatcher(query).all(text);
}

std::string snippet(std::string_view text, std::string_view query, std::size_t radius) {
    std::string joined(text);
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    const std::string cleaned = text::trimmed(joined);
    const text::FoldedMatcher matcher(query);
    if (matcher.isEmpty())
        return cleaned;
    const auto first = matcher.first(cleaned);
    if (first.empty())
        return cleaned;
    // Measured in user-perceived characters.
    const auto characters = text::graphemes(cleaned);
    std::vector<std::size_t> offsets;  // byte offset of each character, then the end
    offsets.reserve(characters.size() + 1);
    std::size_t at = 0;
    for (const auto& character : characters) {
        offsets.push_back(at);
        at += character.size();
    }
    offsets.push_back(at);
    const auto characterAt = [&](std::size_t byte) {
        return static_cast<std::size_t>(std::upper_bound(offsets.begin(), offsets.end(), byte) -
                                        offsets.begin()) -
               1;
    };
    const std::size_t matchStart = characterAt(first[0].begin);
    const std::size_t matchEnd = characterAt(first[0].end - 1) + 1;
    const std::size_t from = matchStart > radius ? matchStart - radius : 0;
    const std::size_t to = std::min(characters.size(), matchEnd + radius);
    std::string_view window(cleaned.data() + offsets[from], offsets[to] - offsets[from]);
    while (!window.empty() && isSpaceOrTab(window.front()))
        window.remove_prefix(1);
    while (!window.empty() && isSpaceOrTab(window.back()))
        window.remove_suffix(1);
    std::string out;
    if (from > 0)
        out += "\u2026 ";
    out += window;
    if (to < characters.size())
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
