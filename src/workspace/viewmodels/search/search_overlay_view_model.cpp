/*
 * Feeds the workspace search overlay: turns the store's search text, scope and place into one flat
 * list of rows with section headers between the results, and acts on the row the user opens. The
 * open state and the query live in the store, so the setters here write to it and the bridge
 * handlers set up in the constructor react to the change. Nearly every path ends in the same
 * rebuild, which searches, lays the hits out and then builds the rows from both. The hits and the
 * layout stay in members afterwards, because moving the selection and opening a row read them
 * rather than the row model.
 */
#include "workspace/viewmodels/search/search_overlay_view_model.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "core/foundation/enum_names.h"
#include "core/models/channel_identity_copy.h"
#include "core/platform/text/text.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/sidebar/channel_mark_label.h"

namespace velnor {

namespace {

using workspace_search::Row;
using workspace_search::Scope;

// The accent fill (1, 0.86, 0.76) at 0.65 (alpha 166 = 0xa6), as #AARRGGBB: the row's own fill,
// hovered or chosen, shows through a mark as it does through the rest of the row.
constexpr const char* kMarkOpen = "<span style=\"background-color:#a6ffdbc2\">";

// `text` as markup: every character escaped, the matches of `query` marked.
QString markup(std::string_view text, std::string_view query) {
    // Walks the text once, with `at` as the end of the last mark. The ranges must come in
    // ascending order and must not overlap, or `range.begin - at` would wrap around. For "R&D
    // notes" with one range from 0 to 3, the result is a span around "R&amp;amp;D" followed by "
    // notes".
    QString out;
    std::size_t at = 0;
    for (const auto& range : workspace_search::highlights(text, query)) {
        // Each piece is cut first and escaped afterwards: the ranges are offsets into the raw
        // text, and escaping lengthens it.
        out += toQString(text.substr(at, range.begin - at)).toHtmlEscaped();
        out += QLatin1String(kMarkOpen);
        out += toQString(text.substr(range.begin, range.end - range.begin)).toHtmlEscaped();
        out += QLatin1String("</span>");
        at = range.end;
    }
    // With no ranges `at` is still 0, so this appends the whole text, escaped. A match that ends
    // the text leaves an empty tail.
    out += toQString(text.substr(at)).toHtmlEscaped();
    return out;
}

// A section's count, looked up with the number so that a translation gives the noun the form its
// language's rules pick for it; with no translation, English's two forms (1 result, 0 results).
QString resultsCount(std::size_t count) {
    // The translation lookup takes an int, so a larger count is capped rather than wrapped to a
    // negative number.
    const int n = static_cast<int>(std::min<std::size_t>(count, INT_MAX));
    //: The count beside a search results section's title; the noun agrees with the number.
    const QString found = SearchOverlayViewModel::tr("%n result(s)", "results section count", n);
    // Without a translation the lookup hands back its key, the number put in.
    if (found != QStringLiteral("%1 result(s)").arg(n))
        return found;
    return n == 1 ? QStringLiteral("1 result") : QStringLiteral("%1 results").arg(n);
}

// The prefix keeps the ids of different kinds of result apart within the one list.
QString resultID(const char* prefix, const Uuid& id) {
    return QLatin1String(prefix) + toQString(id.uuidString());
}

}  // namespace

// Registers the handlers, attaches the bridge, then takes the store's present query and open state
// as the baseline the handlers compare with. An overlay already open at this point therefore gets
// its rows from the recompute below, without the reset that an opening brings.
SearchOverlayViewModel::SearchOverlayViewModel(std::shared_ptr<WorkspaceSearchStore> store,
                                               const Clock& clock, QObject* parent)
    : QObject(parent), store_(std::move(store)), clock_(clock) {
    using K = WorkspaceStoreAspect::Kind;
    // Acts only when the open state really flips, so a repeated notice does not reset an overlay
    // in use. Closing only announces itself: the rows stay until a later recompute finds the
    // overlay closed.
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] {
        const bool presented = isPresented();
        if (presented == wasPresented_)
            return;
        wasPresented_ = presented;
        emit presentedChanged();
        if (!presented)
            return;
        // Every road in (the rail, the menu, the composer's command, Ctrl+K) comes through the
        // store, so each presentation starts here from the initial scope and place.
        scope_ = Scope::all;
        wholeWorkspace_ = true;
        announceScope();
        // Runs after the scope and place are set, since it searches with both; the focus request
        // follows once the rows are in place.
        resetForQuery();
        emit focusFieldRequested();
    });
    // The same notice covers a new query and a new selected channel, and `lastQuery_` tells them
    // apart. A new query starts again from the first row; otherwise the active index and the
    // expanded list are kept.
    bridge_.on(WorkspaceStoreAspect::of(K::selection), [this] {
        const std::string query = store_->state().globalSearchText;
        if (query != lastQuery_) {
            lastQuery_ = query;
            emit queryChanged();
            resetForQuery();
            return;
        }
        announceScope();  // the selected channel names a menu entry
        recompute();
    });
    for (const auto kind : {K::channels, K::members, K::attachments, K::identity})
        bridge_.on(WorkspaceStoreAspect::of(kind), [this] { recompute(); });
    // A message that arrives, or changes, in any channel while the overlay is open is searched.
    bridge_.onEach([](const WorkspaceStoreAspect& a) { return a.kind == K::messages; },
                   [this](const WorkspaceStoreAspect&) { recompute(); });
    bridge_.attach(*store_);
    lastQuery_ = store_->state().globalSearchText;
    wasPresented_ = isPresented();
    recompute();
    announceScope();
}

SearchOverlayViewModel::~SearchOverlayViewModel() = default;

bool SearchOverlayViewModel::isPresented() const {
    return store_->state().isSearchPresented;
}

QString SearchOverlayViewModel::query() const {
    return toQString(store_->state().globalSearchText);
}

// Changes only the store. `queryChanged` and the new search follow from the selection handler when
// it sees a different text.
void SearchOverlayViewModel::setQuery(const QString& query) {
    store_->setGlobalSearchText(query.toStdString());
}

// The search and the test for an empty query use this form, while `query()` returns the text with
// its spaces. The change check compares the untrimmed text, so one typed trailing space still
// moves the selection back to the first row.
std::string SearchOverlayViewModel::trimmedQuery() const {
    return text::trimmed(store_->state().globalSearchText);
}

QString SearchOverlayViewModel::title() const {
    return tr("Search workspace");
}

// Refills both menus together, so the chosen scope's flag and the channel's name match the current
// state. The channel entry exists only while a channel is selected.
void SearchOverlayViewModel::announceScope() {
    std::vector<SearchScopeRow> scopes;
    for (const Scope scope : workspace_search::kScopes)
        scopes.push_back(
            {QString::fromLatin1(workspace_search::scopeTitle(scope)), scope == scope_});
    scopes_.apply(std::move(scopes));
    std::vector<SearchPlaceRow> places{{true, tr("Across this workspace")}};
    if (const auto* selected = store_->selectedChannel())
        places.push_back({false, tr("In #%1").arg(toQString(selected->name))});
    places_.apply(std::move(places));
    emit scopeChanged();
}

QString SearchOverlayViewModel::scopeName() const {
    return QString::fromLatin1(workspace_search::scopeTitle(scope_));
}

QString SearchOverlayViewModel::scopeMenuTitle() const {
    const auto* selected = store_->selectedChannel();
    if (!wholeWorkspace_ && selected)
        return tr("In #%1").arg(toQString(selected->name));
    // It searches the channels of this workspace, not every workspace the person belongs to.
    return tr("Across this workspace");
}

// The active index counts results only, while list rows include headers. With two channels and one
// file the list is header, channel, channel, header, file, so index 2 is list row 4. Returns -1
// when no row carries the index.
int SearchOverlayViewModel::activeListRow() const {
    for (int i = 0; i < model_.rowCount(); ++i)
        if (model_.at(i).flatIndex == activeIndex_)
            return i;
    return -1;
}

QString SearchOverlayViewModel::emptyTitle() const {
    return tr("No results");
}

QString SearchOverlayViewModel::emptyDetail() const {
    return tr("Try another search or a different scope.");
}

// Replaces `results_`, `layout_` and the row model, in that order. While the overlay is closed it
// does no search and only empties the model.
void SearchOverlayViewModel::recompute() {
    if (!isPresented()) {
        if (model_.rowCount() > 0)
            model_.apply({});
        return;
    }
    const std::string query = trimmedQuery();
    // Layout entries hold positions in the vectors of `results_`, so the two must be replaced
    // together; a layout kept from an older search would point at the wrong hits.
    results_ = workspace_search::search(*store_, query, wholeWorkspace_);
    layout_ = workspace_search::layout(results_, scope_, showsAll_, query.empty());

    const WorkspaceMember identity = store_->effectiveIdentity();
    // Ages are told from the system clock, not from the store's date provider, which a
    // reference scene holds still.
    const Timestamp now = clock_.now();
    std::vector<SearchOverlayRow> rows;
    rows.reserve(layout_.rows.size() + 4);
    // Stands for "no section yet": a view-all row never gets a header, so the first real result
    // always differs from it and starts one.
    Row::Kind section = Row::Kind::viewAll;
    int flat = 0;
    // Counts come from `results_`, not from the layout, so a header tells how many hits were found
    // even when fewer are listed.
    const auto header = [&](Row::Kind kind) {
        SearchOverlayRow row;
        row.kind = SearchResultKind::header;
        row.height = 46;
        std::size_t count = 0;
        switch (kind) {
            case Row::Kind::channel:
                row.title = tr("Channels");
                count = results_.channels.size();
                break;
            case Row::Kind::file:
                row.title = tr("Files");
                count = results_.files.size();
                break;
            case Row::Kind::message:
                row.title = tr("Messages");
                count = results_.messages.size();
                break;
            case Row::Kind::member:
                row.title = tr("People");
                count = results_.members.size();
                break;
            case Row::Kind::viewAll:
                break;
        }
        // The id is built from the translated title, so the four titles must differ from one
        // another in each language.
        row.id = QStringLiteral("header-") + row.title;
        row.trailing = resultsCount(count);
        row.accessibleName = row.title + QStringLiteral(", ") + row.trailing;
        rows.push_back(std::move(row));
    };
    const auto setMember = [](SearchOverlayRow& row, const WorkspaceMember& member) {
        row.memberName = toQString(member.name);
        row.memberIsAgent = member.isAgent;
        row.memberAvatarStyle = QString::fromUtf8(enumName(member.avatarStyle));
        row.memberAvatarURL = toQString(member.avatarURL.value_or(""));
    };
    for (const Row& entry : layout_.rows) {
        // A header is added wherever the kind changes, which gives one per section as long as the
        // layout keeps rows of a kind together.
        if (entry.kind != section && entry.kind != Row::Kind::viewAll) {
            section = entry.kind;
            header(section);
        }
        SearchOverlayRow row;
        // Headers take no number, so this equals the row's position in `layout_.rows`, which
        // `activate` uses as its index.
        row.flatIndex = flat++;
        switch (entry.kind) {
            case Row::Kind::channel: {
                const auto& channel = *results_.channels[entry.item];
                row.id = resultID("channel-", channel.id);
                row.kind = SearchResultKind::channel;
                row.height = 46;
                row.title = toQString(channel.name);
                row.titleMarkup = markup(channel.name, query);
                row.detail = toQString(workspace_search::channelKindLabel(channel));
                row.trailing = toQString(workspace_search::memberCountText(channel.memberCount));
                // Within this case `identity` is the channel's and hides the member of the same
                // name declared above.
                const auto identity = store_->channelIdentity(channel);
                const auto member = store_->identityMember(identity);
                const std::string base = channel.name + ", " +
                                         workspace_search::channelKindLabel(channel) + ", " +
                                         workspace_search::memberCountText(channel.memberCount);
                row.accessibleName = channel_mark_label::announcement(toQString(base), identity);
                if (identity.kind == ChannelIdentity::Kind::emoji && identity.emoji)
                    row.glyph = toQString(identity.emoji->glyph);
                row.symbol = toQString(channel_identity_copy::markSymbol(identity));
                row.markLabel = channel_mark_label::label(identity);
                // The slot shows the member only when the identity names that very member.
                if (member && channel_identity_copy::isAuthoritativeMember(identity, member->id))
                    setMember(row, *member);
                // The first mark available wins: member, then emoji, then symbol. With none of
                // them set, the symbol kind is worked out from "number".
                row.markKind =
                    !row.memberName.isEmpty() ? ChannelMark::Kind::Member
                    : !row.glyph.isEmpty()
                        ? ChannelMark::Kind::Emoji
                        : ChannelMark::symbolKind(row.symbol.isEmpty() ? QStringLiteral("number")
                                                                       : row.symbol);
                break;
            }
            case Row::Kind::file: {
                const auto& hit = results_.files[entry.item];
                row.id = resultID("file-", hit.attachment.id);
                row.kind = SearchResultKind::file;
                row.height = 50;
                row.title = toQString(hit.attachment.name);
                row.titleMarkup = markup(hit.attachment.name, query);
                row.detail =
                    toQString(workspace_search::fileKindLabel(hit.attachment)) +
                    QStringLiteral(" \u00B7 Updated ") +
                    toQString(workspace_search::relativeLabel(hit.attachment.addedAt, now));
                // Compared by id, not by name, so a namesake's file still shows the owner's name.
                row.trailing = hit.owner.id == identity.id ? tr("You") : toQString(hit.owner.name);
                row.symbol = toQString(hit.attachment.systemImageName());
                const auto tint = workspace_search::fileTint(hit.attachment);
                row.tint =
                    QColor::fromRgbF(static_cast<float>(tint.red), static_cast<float>(tint.green),
                                     static_cast<float>(tint.blue));
                row.accessibleName = row.title + QStringLiteral(", ") + row.detail +
                                     QStringLiteral(", ") + row.trailing;
                setMember(row, hit.owner);
                break;
            }
            case Row::Kind::message: {
                const auto& hit = results_.messages[entry.item];
                // A message without an author is shown as written by the current identity.
                const WorkspaceMember author = hit.message->author.value_or(identity);
                row.id = resultID("message-", hit.message->id);
                row.kind = SearchResultKind::message;
                row.height = 62;
                row.title = toQString(author.name);
                row.contextMarkup = markup(hit.channel->name, query);
                // The excerpt is marked, not the full message, because mark offsets hold only for
                // the very string they were computed on.
                const std::string excerpt = workspace_search::snippet(hit.message->text, query, 58);
                row.detail = toQString(excerpt);
                row.detailMarkup = markup(excerpt, query);
                row.trailing =
                    toQString(workspace_search::relativeLabel(hit.message->timestamp, now));
                // The row's texts as they stand: channel, author, age, excerpt.
                row.accessibleName = toQString(hit.channel->name) + QStringLiteral(", ") +
                                     row.title + QStringLiteral(", ") + row.trailing +
                                     QStringLiteral(", ") + row.detail;
                setMember(row, author);
                break;
            }
            case Row::Kind::member: {
                const auto& member = *results_.members[entry.item];
                row.id = resultID("member-", member.id);
                row.kind = SearchResultKind::member;
                row.height = 52;
                row.title = toQString(member.name);
                row.titleMarkup = markup(member.name, query);
                row.trailing = toQString(member.role);
                row.showsAgentPill = member.isAgent;
                // Empty parts are left out with their commas: an agent Ana with the role Reviewer
                // reads "Ana, Agent, Reviewer", and a person without a role just "Ana".
                row.accessibleName =
                    row.title + (member.isAgent ? QStringLiteral(", Agent") : QString()) +
                    (member.role.empty() ? QString() : QStringLiteral(", ") + row.trailing);
                setMember(row, member);
                break;
            }
            case Row::Kind::viewAll:
                // A fixed id, which relies on the layout holding at most one such row.
                row.id = QStringLiteral("view-all");
                row.kind = SearchResultKind::viewAll;
                row.height = 56;
                row.title = tr("View all results for \u201C%1\u201D").arg(toQString(query));
                row.accessibleName = row.title;
                break;
        }
        rows.push_back(std::move(row));
    }
    model_.apply(std::move(rows));
    emit resultsChanged();
    // Sent even though the index is unchanged, because its list row may have moved. Index 1 is
    // list row 2 under two channels, but list row 3 when one channel is followed by a file, as a
    // second header comes between.
    emit activeIndexChanged();
}

void SearchOverlayViewModel::setActiveIndex(int index) {
    if (index == activeIndex_)
        return;
    activeIndex_ = index;
    emit activeIndexChanged();
}

// Both fields are reset before the rebuild, which reads `showsAll_` for the layout and announces
// the active index.
void SearchOverlayViewModel::resetForQuery() {
    showsAll_ = false;
    activeIndex_ = 0;
    recompute();
}

void SearchOverlayViewModel::present() {
    store_->presentSearch();
}

void SearchOverlayViewModel::dismiss() {
    store_->dismissSearch();
}

void SearchOverlayViewModel::clearQuery() {
    store_->setGlobalSearchText({});
}

// The scope arrives as its shown title; a title that names no scope changes nothing.
void SearchOverlayViewModel::selectScope(const QString& title) {
    const auto scope = workspace_search::scopeFromTitle(title.toStdString());
    if (!scope)
        return;
    scope_ = *scope;
    activeIndex_ = 0;
    announceScope();
    recompute();
}

// Narrowing to one channel is refused while none is selected, as there would be nothing to narrow
// to.
void SearchOverlayViewModel::setSearchesWholeWorkspace(bool whole) {
    if (!whole && !store_->selectedChannel())
        return;
    wholeWorkspace_ = whole;
    announceScope();
    recompute();
}

// Stops at the ends instead of wrapping: with five rows, index 3 moved by 4 gives 4, and index 0
// moved by -1 stays 0. The empty case must leave early, since `std::clamp` is undefined when its
// upper bound, here -1, is below the lower.
void SearchOverlayViewModel::moveSelection(int delta) {
    const int count = static_cast<int>(layout_.rows.size());
    if (count == 0)
        return;
    setActiveIndex(std::clamp(activeIndex_ + delta, 0, count - 1));
}

void SearchOverlayViewModel::openActiveResult() {
    activate(activeIndex_);
}

void SearchOverlayViewModel::hover(int flatIndex) {
    setActiveIndex(flatIndex);
}

// The range check matters for the keyboard too: a rebuild does not clamp the active index, so it
// can lie past the end of a shorter list, and opening it then does nothing.
void SearchOverlayViewModel::activate(int flatIndex) {
    if (flatIndex < 0 || flatIndex >= static_cast<int>(layout_.rows.size()))
        return;
    setActiveIndex(flatIndex);
    // Copied, because the view-all case rebuilds `layout_` while this entry is in use.
    const Row entry = layout_.rows[static_cast<std::size_t>(flatIndex)];
    switch (entry.kind) {
        case Row::Kind::channel: {
            // The id is copied out before the store is called, since a change of channel can come
            // back through the bridge and replace `results_`.
            const Uuid id = results_.channels[entry.item]->id;
            store_->openChannel(id);
            break;
        }
        case Row::Kind::file:
            store_->selectTab(WorkspaceTab::files);
            break;
        case Row::Kind::message: {
            // Opens the channel that holds the message; the message's own id is not passed on.
            const Uuid id = results_.messages[entry.item].channel->id;
            store_->openChannel(id);
            break;
        }
        case Row::Kind::member:
            break;
        case Row::Kind::viewAll:
            // Expands the list in place and returns, so the overlay stays open; the other kinds go
            // on to close it.
            showsAll_ = true;
            recompute();
            return;
    }
    dismiss();
}

}  // namespace velnor
