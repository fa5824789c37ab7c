#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/models/channel_identity_copy.h"
#include "core/platform/text/text.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/shell/chrome_anchor_names.h"
#include "workspace/viewmodels/sidebar/channel_mark_label.h"

namespace velnor {

namespace {

using Aspect = WorkspaceStoreAspect;

constexpr std::array kChipFilters{SidebarFilter::all, SidebarFilter::unread, SidebarFilter::recent};

}  // namespace

QString pinActionTitle(const ChannelSidebarRow& row) {
    return row.isPinned ? ChannelSidebarViewModel::tr("Unpin") : ChannelSidebarViewModel::tr("Pin");
}

QString archiveActionTitle(const ChannelSidebarRow& row) {
    return row.isArchived ? ChannelSidebarViewModel::tr("Unarchive")
                          : ChannelSidebarViewModel::tr("Archive");
}

// ---- view model --------------------------------------------------------------------------------

ChannelSidebarViewModel::ChannelSidebarViewModel(std::shared_ptr<WorkspaceSidebarStore> store,
                                                 QObject* parent)
    : QObject(parent), store_(std::move(store)), shownSpace_(store_->state().activeSpaceID) {
    using K = Aspect::Kind;
    // Names, unread counts, last activity, pins, archive, the selected row and the filter.
    bridge_.on(Aspect::of(K::channels), [this] { rebuild(); });
    bridge_.on(Aspect::of(K::selection), [this] { rebuild(); });
    bridge_.on(Aspect::of(K::spaces), [this] {
        rebuild();
        // Rows of another space are not where the focus was: a focused row lets go.
        if (const auto& space = store_->state().activeSpaceID; space != shownSpace_) {
            shownSpace_ = space;
            emit activeSpaceChanged();
        }
    });
    bridge_.on(Aspect::of(K::identity), [this] { rebuild(); });
    bridge_.on(Aspect::of(K::settings), [this] {
        if (const auto easing = shimmerEasing(); easing != shownShimmerEasing_) {
            shownShimmerEasing_ = easing;
            emit motionChanged();
        }
    });
    // A member's presence changes with every answer; a row shows only who the member is.
    bridge_.on(Aspect::of(K::members), [this] {
        if (memberFacesChanged())
            rebuild();
    });
    // A message added or removed anywhere: only the recent order reads it, through the channel's
    // newest time. A streamed answer's text changes in place and names its message: never heard.
    bridge_.onEach(
        [](const Aspect& aspect) { return aspect.kind == K::messages && !aspect.messageID; },
        [this](const Aspect& aspect) {
            if (recentOrderMoved(*aspect.channelID))
                rebuild();
        });
    bridge_.attach(*store_);
    shownShimmerEasing_ = shimmerEasing();
    rebuild();
}

ChannelSidebarViewModel::~ChannelSidebarViewModel() = default;

ChannelSidebarRow ChannelSidebarViewModel::makeRow(
    const WorkspaceChannel& channel,
    const std::unordered_map<Uuid, const std::string*>& parentNames) const {
    ChannelSidebarRow row;
    row.id = channel.id;
    row.name = toQString(channel.name);
    row.isDirect = channel.kind == WorkspaceChannel::Kind::directMessage;
    row.isSubchannel = channel.parentID.has_value();
    row.isSelected = store_->selectedChannelID() == channel.id;
    row.isPinned = store_->isPinned(channel.id);
    row.isArchived = store_->isArchived(channel.id);
    row.isUnread = channel.unreadCount > 0;
    row.canAddSubchannel = !row.isDirect && !row.isSubchannel;

    const auto identity = store_->channelIdentity(channel);
    const auto member = store_->identityMember(identity);
    if (identity.kind == ChannelIdentity::Kind::emoji && identity.emoji)
        row.markGlyph = toQString(identity.emoji->glyph);
    row.markSymbol = toQString(channel_identity_copy::markSymbol(identity));
    row.markKind = identity.kind == ChannelIdentity::Kind::emoji
                       ? ChannelMark::Kind::Emoji
                       : ChannelMark::symbolKind(row.markSymbol);
    // The slot shows the member's avatar only when the identity names that very member.
    if (member && channel_identity_copy::isAuthoritativeMember(identity, member->id)) {
        row.markKind = ChannelMark::Kind::Member;
        row.memberName = toQString(member->name);
        row.memberIsAgent = member->isAgent;
        row.memberAvatarStyle = toQString(enumName(member->avatarStyle));
        row.memberAvatarURL = member->avatarURL ? toQString(*member->avatarURL) : QString();
    }
    row.markLabel = channel_mark_label::label(identity);
    const std::string base = row.isDirect ? channel.name : "Channel " + channel.name;
    row.accessibleName = channel_mark_label::announcement(toQString(base), identity);

    QStringList value;
    if (channel.parentID) {
        const auto parent = parentNames.find(*channel.parentID);
        value << (parent != parentNames.end() ? tr("Sub-channel of ") + toQString(*parent->second)
                                              : tr("Sub-channel, parent not listed"));
    }
    if (row.isPinned)
        value << tr("Pinned");
    row.accessibleValue = value.join(QStringLiteral(", "));
    return row;
}

bool ChannelSidebarViewModel::memberFacesChanged() {
    std::vector<MemberFace> faces;
    faces.reserve(store_->state().members.size());
    for (const auto& member : store_->state().members)
        faces.push_back(
            {member.id, member.name, member.isAgent, member.avatarStyle, member.avatarURL});
    if (faces == shownFaces_)
        return false;
    shownFaces_ = std::move(faces);
    return true;
}

bool ChannelSidebarViewModel::recentOrderMoved(const Uuid& channelID) {
    if (store_->state().sidebarFilter != SidebarFilter::recent)
        return false;
    const auto& channels = store_->state().channels;
    const auto channel = std::ranges::find(channels, channelID, &WorkspaceChannel::id);
    if (channel == channels.end())
        return false;
    const auto latest = store_->latestActivity(*channel);
    const auto shown = shownActivity_.find(channelID);
    return shown == shownActivity_.end() || shown->second != latest;
}

void ChannelSidebarViewModel::rebuild() {
    ++rebuildCount_;
    const auto& state = store_->state();
    shownActivity_.clear();
    if (state.sidebarFilter == SidebarFilter::recent) {
        for (const auto& channel : state.channels)
            shownActivity_.emplace(channel.id, store_->latestActivity(channel));
    }
    if (shownFaces_.empty())
        memberFacesChanged();
    // The sidebar lists the filter's tree narrowed by the search, in that tree's order: a
    // matching sub-channel stays after its parent's place even when the parent does not match.
    // The destinations beside the new-message canvas are the store's own searched tree, where
    // such a sub-channel comes last. The store's searched tree says which channels match.
    const bool destinations = store_->isNewMessageActive();
    auto tree =
        destinations ? store_->sidebarChannelTree() : store_->unsearchedSidebarChannelTree();
    if (!destinations && !text::trimmed(state.searchText).empty()) {
        std::unordered_set<Uuid> matching;
        for (const auto& channel : store_->sidebarChannelTree())
            matching.insert(channel.id);
        std::erase_if(tree, [&](const auto& channel) { return !matching.contains(channel.id); });
    }
    // Looked up by ID for each sub-channel's parent: a search through the rows for each would
    // make a rebuild quadratic in the rows.
    std::unordered_map<Uuid, const std::string*> names;
    names.reserve(tree.size());
    for (const auto& channel : tree)
        names.emplace(channel.id, &channel.name);
    std::vector<ChannelSidebarRow> rows;
    rows.reserve(tree.size());
    for (const auto& channel : tree)
        rows.push_back(makeRow(channel, names));
    const int focusedBefore = focusedRowID_ ? model_.rowOf(*focusedRowID_).value_or(-1) : -1;
    replacingRows_ = true;
    model_.apply(std::move(rows));
    replacingRows_ = false;
    // Before the selection is announced: the list's current row follows the selection, and the
    // focus must not move with it onto another channel.
    if (focusedRowID_) {
        const auto at = model_.rowOf(*focusedRowID_);
        // A row that left the chrome's Tab order (filtered away, or the new-message canvas in
        // front) lets the focus go.
        if (at && WorkspaceNavigationTraversal::sanitized(
                      WorkspaceNavigationFocusAnchor::channelRow(*focusedRowID_),
                      traversalState())) {
            if (*at != focusedBefore)
                emit focusedRowMoved(*at);
        } else {
            focusedRowID_.reset();
            emit focusedRowLeft();
        }
    }

    int selected = -1;
    if (const auto& id = state.selectedChannelID)
        selected = model_.rowOf(*id).value_or(-1);
    if (std::exchange(selectedRow_, selected) != selected)
        emit selectedRowChanged();
    if (std::exchange(shownFilter_, state.sidebarFilter) != state.sidebarFilter ||
        chips_.count() == 0) {
        updateChips();
        emit filterChanged();
    }
    if (std::exchange(shownSearchText_, state.searchText) != state.searchText)
        emit searchTextChanged();
    const auto title = emptyTitle();
    if (std::exchange(emptyTitle_, title) != title)
        emit emptyStateChanged();
    const bool newMessage = isNewMessageActive();
    if (std::exchange(shownNewMessage_, newMessage) != newMessage)
        emit newMessageActiveChanged();
}

void ChannelSidebarViewModel::updateChips() {
    std::vector<SidebarFilterChipRow> chips;
    const auto current = store_->state().sidebarFilter;
    for (const auto filter : kChipFilters) {
        const bool active = filter == current;
        chips.push_back({toQString(enumName(filter)), toQString(title(filter)), active,
                         active ? tr("Active filter") : QString()});
    }
    chips_.apply(std::move(chips));
}

bool ChannelSidebarViewModel::isArchivedFilter() const {
    return store_->state().sidebarFilter == SidebarFilter::archived;
}

QString ChannelSidebarViewModel::optionsAccessibleValue() const {
    return isArchivedFilter() ? tr("Archived filter active") : QString();
}

QString ChannelSidebarViewModel::archivedMenuSymbol() const {
    return isArchivedFilter() ? QStringLiteral("checkmark") : QStringLiteral("archivebox");
}

QString ChannelSidebarViewModel::searchText() const {
    return toQString(store_->state().searchText);
}

void ChannelSidebarViewModel::setSearchText(const QString& text) {
    store_->setSearchText(text.toStdString());
}

int ChannelSidebarViewModel::selectedRow() const {
    return selectedRow_;
}

QString ChannelSidebarViewModel::emptyTitle() const {
    if (model_.rowCount() > 0)
        return {};
    const auto& state = store_->state();
    if (state.searchText.empty() && state.sidebarFilter == SidebarFilter::archived)
        return tr("Nothing archived");
    if (state.searchText.empty() && state.sidebarFilter == SidebarFilter::all)
        return tr("No channels yet");
    return tr("No channels match");
}

QString ChannelSidebarViewModel::emptyDetail() const {
    const auto title = emptyTitle();
    if (title == tr("Nothing archived"))
        return tr("Archive a channel from its \u22ef menu to tuck it away here.");
    if (title == tr("No channels yet"))
        return tr("Create one with New channel above.");
    return {};
}

bool ChannelSidebarViewModel::emptyOffersClearSearch() const {
    return emptyTitle() == tr("No channels match");
}

bool ChannelSidebarViewModel::emptyInsetAtSides() const {
    return emptyTitle() == tr("Nothing archived");
}

void ChannelSidebarViewModel::setInteractive(bool interactive) {
    if (isInteractive_ == interactive)
        return;
    isInteractive_ = interactive;
    emit interactiveChanged();
}

bool ChannelSidebarViewModel::isNewMessageActive() const {
    return store_->isNewMessageActive();
}

QString ChannelSidebarViewModel::shimmerEasing() const {
    // The workspace's motion switch as it stands for this launch (a reference scene holds all
    // motion still); the desktop's reduce-motion is the label's own check.
    if (!store_->motionEffectsActive())
        return {};
    return toQString(enumName(store_->state().motionEasing));
}

QString ChannelSidebarViewModel::subchannelSubtitle() const {
    if (!subchannelParent_)
        return {};
    return tr("Nested under #%1.").arg(toQString(subchannelParent_->name));
}

void ChannelSidebarViewModel::selectFilter(const QString& key) {
    const auto filter = enumFromName<SidebarFilter>(key.toStdString());
    if (!filter || std::ranges::find(kChipFilters, *filter) == kChipFilters.end())
        return;
    store_->setSidebarFilter(*filter);
    (void)store_->persist();
}

void ChannelSidebarViewModel::showArchived() {
    store_->setSidebarFilter(SidebarFilter::archived);
    (void)store_->persist();
}

void ChannelSidebarViewModel::openSearchField() {
    if (isSearchFieldVisible_)
        return;
    isSearchFieldVisible_ = true;
    emit searchFieldVisibleChanged();
}

void ChannelSidebarViewModel::closeSearchField() {
    store_->setSearchText({});
    if (!isSearchFieldVisible_)
        return;
    isSearchFieldVisible_ = false;
    emit searchFieldVisibleChanged();
}

void ChannelSidebarViewModel::clearSearch() {
    store_->setSearchText({});
    store_->setSidebarFilter(SidebarFilter::all);
    // Saved like the chips, so the stored filter and the shown one never part.
    (void)store_->persist();
}

void ChannelSidebarViewModel::newChannel() {
    // Beside the new-message canvas the column lists destinations: "New channel" keeps (or puts)
    // the store on that surface.
    if (isNewMessageActive()) {
        store_->showNewMessage();
        return;
    }
    store_->setNewChannelPresented(true);
}

const ChannelSidebarRow* ChannelSidebarViewModel::rowAt(int row) const {
    if (row < 0 || row >= model_.rowCount())
        return nullptr;
    return &model_.at(row);
}

void ChannelSidebarViewModel::openChannel(int row) {
    if (const auto* r = rowAt(row))
        store_->openChannel(r->id);
}

void ChannelSidebarViewModel::togglePin(int row) {
    if (const auto* r = rowAt(row))
        store_->togglePin(r->id);
}

void ChannelSidebarViewModel::toggleArchive(int row) {
    const auto* r = rowAt(row);
    if (!r)
        return;
    const auto id = r->id;
    if (store_->isArchived(id))
        store_->unarchiveChannel(id);
    else
        store_->archiveChannel(id);
}

using Anchor = WorkspaceNavigationFocusAnchor;

std::vector<Uuid> ChannelSidebarViewModel::rowIDs() const {
    std::vector<Uuid> ids;
    ids.reserve(model_.rows().size());
    for (const auto& row : model_.rows())
        ids.push_back(row.id);
    return ids;
}

WorkspaceNavigationTraversalState ChannelSidebarViewModel::traversalState() const {
    return {
        .isSidebarInteractive = isInteractive_ && !store_->state().isSidebarCollapsed,
        .isNewMessageActive = isNewMessageActive(),
        .railDestinations = {kAllWorkspaceRailDestinations.begin(),
                             kAllWorkspaceRailDestinations.end()},
        .sidebarFilters = {kChipFilters.begin(), kChipFilters.end()},
        .channelRowIDs = rowIDs(),
    };
}

QString ChannelSidebarViewModel::chromeAnchorAfter(const QString& anchor, bool forward) const {
    const auto from = chromeAnchorNamed(anchor);
    if (!from)
        return {};
    const auto state = traversalState();
    const auto to = forward ? WorkspaceNavigationTraversal::next(*from, state)
                            : WorkspaceNavigationTraversal::previous(*from, state);
    return to ? chromeAnchorName(*to) : QString();
}

QString ChannelSidebarViewModel::sanitizedChromeAnchor(const QString& anchor) const {
    const auto kept =
        WorkspaceNavigationTraversal::sanitized(chromeAnchorNamed(anchor), traversalState());
    return kept ? chromeAnchorName(*kept) : QString();
}

QString ChannelSidebarViewModel::rowAnchor(int row) const {
    const auto* shown = rowAt(row);
    return shown ? chromeAnchorName(Anchor::channelRow(shown->id)) : QString();
}

int ChannelSidebarViewModel::rowOfAnchor(const QString& anchor) const {
    const auto named = chromeAnchorNamed(anchor);
    return named && named->channel ? model_.rowOf(*named->channel).value_or(-1) : -1;
}

int ChannelSidebarViewModel::rowBefore(int row) const {
    const auto* shown = rowAt(row);
    const auto to =
        shown ? WorkspaceNavigationTraversal::rowBefore(shown->id, traversalState()) : std::nullopt;
    return to ? model_.rowOf(*to).value_or(-1) : -1;
}

int ChannelSidebarViewModel::rowAfter(int row) const {
    const auto* shown = rowAt(row);
    const auto to =
        shown ? WorkspaceNavigationTraversal::rowAfter(shown->id, traversalState()) : std::nullopt;
    return to ? model_.rowOf(*to).value_or(-1) : -1;
}

int ChannelSidebarViewModel::firstRow() const {
    const auto to = WorkspaceNavigationTraversal::firstRow(traversalState());
    return to ? model_.rowOf(*to).value_or(-1) : -1;
}

int ChannelSidebarViewModel::lastRow() const {
    const auto to = WorkspaceNavigationTraversal::lastRow(traversalState());
    return to ? model_.rowOf(*to).value_or(-1) : -1;
}

void ChannelSidebarViewModel::setFocusedRow(int row) {
    if (replacingRows_)
        return;
    if (const auto* shown = rowAt(row))
        focusedRowID_ = shown->id;
    else
        focusedRowID_.reset();
}

void ChannelSidebarViewModel::beginSubchannel(int row) {
    const auto* r = rowAt(row);
    if (!r || !r->canAddSubchannel)
        return;
    const auto& channels = store_->state().channels;
    const auto it = std::ranges::find(channels, r->id, &WorkspaceChannel::id);
    if (it == channels.end())
        return;
    subchannelParent_ = *it;
    emit subchannelSheetChanged();
}

bool ChannelSidebarViewModel::canCreateSubchannel(const QString& name) const {
    return subchannelParent_ && !text::trimmed(name.toStdString()).empty();
}

void ChannelSidebarViewModel::createSubchannel(const QString& name) {
    if (!canCreateSubchannel(name))
        return;
    const auto parentID = subchannelParent_->id;
    subchannelParent_.reset();
    emit subchannelSheetChanged();
    store_->addChannel(text::trimmed(name.toStdString()), parentID);
}

void ChannelSidebarViewModel::cancelSubchannel() {
    if (!subchannelParent_)
        return;
    subchannelParent_.reset();
    emit subchannelSheetChanged();
}

}  // namespace velnor
