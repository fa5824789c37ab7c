#pragma once

// The global search over a mounted workspace: which channels, files, messages and people match a
// query, how the overlay lays them out in sections with a cap of three rows each, and the texts
// of its rows (highlight ranges, excerpts, kind labels, ages). Pure functions of the store's
// state and the query; nothing is cached or sent anywhere. Main thread, like the store.
//
// The hits ignore letter case, diacritics and width (text::FoldedMatcher). A row's marks ignore
// letter case and diacritics only, and its excerpt letter case only (text::ClusterMatcher), each
// in whole user-perceived characters and without locale rules.
//
// Only what the person may view is searched: channels pass the store's canView, and files are
// gathered from the messages of those channels and from the pending attachments, never from a
// conversation the person cannot open.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_member.h"
#include "core/models/workspace_message.h"
#include "core/platform/text/folded_match.h"

namespace velnor {

class WorkspaceSearchStore;

namespace workspace_search {

enum class Scope { all, messages, files, channels, people };
inline constexpr Scope kScopes[] = {Scope::all, Scope::messages, Scope::files, Scope::channels,
                                    Scope::people};
const char* scopeTitle(Scope scope);
std::optional<Scope> scopeFromTitle(std::string_view title);

struct MessageHit {
    const WorkspaceMessage* message = nullptr;
    const WorkspaceChannel* channel = nullptr;
};

struct FileHit {
    WorkspaceAttachment attachment;
    WorkspaceMember owner;
};

// The matches of one query. Pointers point into the store and are valid until it next changes.
struct Results {
    std::vector<const WorkspaceChannel*> channels;
    std::vector<FileHit> files;
    std::vector<MessageHit> messages;
    std::vector<const WorkspaceMember*> members;
};

// `query` is trimmed here. `wholeWorkspace`: messages and files of every channel the
// person may view (true) or of the selected channel only (false).
Results search(const WorkspaceSearchStore& store, std::string_view query, bool wholeWorkspace);

struct Row {
    enum class Kind { channel, file, message, member, viewAll };
    Kind kind = Kind::channel;
    std::size_t item = 0;  // index into its section of Results

    bool operator==(const Row&) const = default;
};

struct Layout {
    std::vector<Row> rows;  // the selectable rows, in flat order
    int messageOffset = 0;
    int viewAllIndex = 0;
    bool hasHiddenResults = false;
    bool hasAnyResult = false;
};

// The shown rows: each section the scope shows, at most three rows each unless `showsAll`, then
// the "view all" row when a query is given and something is hidden.
Layout layout(const Results& results, Scope scope, bool showsAll, bool queryIsEmpty);

// ---- row texts ----------------------------------------------------------------------------

// The ranges of `text` to mark for `query` (trimmed by the caller): every place that holds it
// in any letter case and with or without diacritics; a full-width form or a ligature is not the
// letters it stands for. None for an empty query.
std::vector<text::MatchRange> highlights(std::string_view text, std::string_view query);
// A one-line excerpt of `text` around the first place that holds `query` in any letter case,
// `radius` characters either side; diacritics, widths and compatibility forms must match there.
std::string snippet(std::string_view text, std::string_view query, std::size_t radius);
std::string channelKindLabel(const WorkspaceChannel& channel);
std::string memberCountText(std::int64_t count);
std::string fileKindLabel(const WorkspaceAttachment& attachment);
struct Tint {
    double red, green, blue;
    bool operator==(const Tint&) const = default;
};
Tint fileTint(const WorkspaceAttachment& attachment);
std::string relativeLabel(Timestamp date, Timestamp now);

}  // namespace workspace_search
}  // namespace velnor
