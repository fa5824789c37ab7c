/*
 * Turns changes in the workspace store into the properties and signals QML binds the header to.
 * The constructor maps the changes it listens for to refreshChannel, refreshTabs, refreshMembers
 * or the popover. The identity mark and the member count are cached so that a repeated value is
 * not announced, while the title, the badge and the overlay checks read the store on every call.
 * selectTab, toggleMembers and invite only write to the store and emit nothing themselves.
 */
#include "workspace/viewmodels/workspace_menu/workspace_header_view_model.h"

#include "core/foundation/enum_names.h"
#include "core/models/channel_identity_copy.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;

// In the order of kAllWorkspaceTabs: channel, files, calendar, signals.
struct TabSpec {
    const char* id;
    const char* title;
    int minimumWidth;
};
constexpr TabSpec kTabs[] = {
    {"channel", "Channel", 72},
    {"files", "Files", 66},
    {"calendar", "Calendar", 76},
    {"signals", "Signals", 66},
};
// Only the lengths are compared. refreshTabs and selectTab pair the two lists by index, so the
// order has to be kept by hand: swapping two entries would still compile and put one tab's title
// on another.
static_assert(std::size(kTabs) == kAllWorkspaceTabs.size());

}  // namespace

MembersPopoverViewModel::MembersPopoverViewModel(std::shared_ptr<WorkspaceHeaderStore> store,
                                                 std::function<bool()> reduceMotion,
                                                 QObject* parent)
    : QObject(parent), store_(std::move(store)), reduceMotion_(std::move(reduceMotion)) {
    refresh();
}

QString MembersPopoverViewModel::title() const {
    return tr("Channel members");
}

QString MembersPopoverViewModel::runningLabel() const {
    return tr("Running now");
}

bool MembersPopoverViewModel::animatesRing() const {
    // An empty reduceMotion_ counts as no reduction; calling it unguarded would throw
    // std::bad_function_call. The answer is not cached, so QML asks again only after
    // refreshMotion.
    return store_->motionEffectsActive() && !(reduceMotion_ && reduceMotion_());
}

void MembersPopoverViewModel::refresh() {
    std::vector<ChannelMemberRow> rows;
    for (const auto& member : store_->selectedChannelMembers())
        rows.push_back({
            .id = toQString(member.id.uuidString()),
            .name = toQString(member.name),
            .role = toQString(member.role),
            .isAgent = member.isAgent,
            .avatarStyle = toQString(enumName(member.avatarStyle)),
            .avatarURL = member.avatarURL ? toQString(*member.avatarURL) : QString(),
            .offline = member.presence == WorkspaceMember::Presence::offline,
            .running = store_->activeRunForAgent(member.id).has_value(),
        });
    members_.apply(std::move(rows));
}

WorkspaceHeaderViewModel::WorkspaceHeaderViewModel(std::shared_ptr<WorkspaceHeaderStore> store,
                                                   std::function<bool()> reduceMotion,
                                                   QObject* parent)
    : QObject(parent), store_(std::move(store)), popover_(store_, std::move(reduceMotion)) {
    bridge_.on(WorkspaceStoreAspect::of(K::selection), [this] {
        refreshChannel();
        refreshTabs();
        refreshMembers();
        const bool active = store_->isNewMessageActive();
        if (active != newMessageActive_) {
            newMessageActive_ = active;
            emit surfaceChanged();  // the refresh button
        }
    });
    bridge_.on(WorkspaceStoreAspect::of(K::channels), [this] {
        refreshChannel();
        refreshMembers();  // a channel's member count
    });
    bridge_.on(WorkspaceStoreAspect::of(K::members), [this] {
        refreshChannel();  // a direct channel's member mark
        refreshMembers();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::presentation), [this] {
        refreshTabs();
        emit surfaceChanged();
    });
    bridge_.on(WorkspaceStoreAspect::of(K::settings), [this] { popover_.refreshMotion(); });
    // A run starting or ending anywhere may change one member's ring; messages are never heard.
    bridge_.onEach([](const WorkspaceStoreAspect& aspect) { return aspect.kind == K::agentRuns; },
                   [this](const WorkspaceStoreAspect&) { popover_.refresh(); });
    bridge_.attach(*store_);
    newMessageActive_ = store_->isNewMessageActive();
    // Without a selected channel, refreshChannel builds a default Mark with the symbol "number",
    // equal to the initial mark_. The empty symbol makes the two differ, so the first call does
    // not return early.
    mark_.symbol.clear();  // differs from any mark: the first refresh takes it
    refreshChannel();
    refreshTabs();
    refreshMembers();
}

WorkspaceHeaderViewModel::~WorkspaceHeaderViewModel() = default;

// Starts from a fresh Mark, so nothing of the former channel lingers; with no selection it keeps
// its defaults. An emoji rules out the kinds derived from the symbol, and an authoritative member,
// tested last, overrides both.
void WorkspaceHeaderViewModel::refreshChannel() {
    Mark mark;
    if (const auto* channel = store_->selectedChannel()) {
        const auto identity = store_->channelIdentity(*channel);
        const auto member = store_->identityMember(identity);
        // The kind alone is not enough: with no emoji stored, the mark stays a Symbol and takes
        // its kind from the symbol below.
        if (identity.kind == ChannelIdentity::Kind::emoji && identity.emoji) {
            mark.kind = ChannelMark::Kind::Emoji;
            mark.glyph = toQString(identity.emoji->glyph);
        }
        mark.symbol = toQString(channel_identity_copy::markSymbol(identity));
        if (mark.kind == ChannelMark::Kind::Symbol)
            mark.kind = ChannelMark::symbolKind(mark.symbol);
        if (member && channel_identity_copy::isAuthoritativeMember(identity, member->id)) {
            mark.kind = ChannelMark::Kind::Member;
            mark.memberName = toQString(member->name);
            mark.memberIsAgent = member->isAgent;
            mark.memberAvatarStyle = toQString(enumName(member->avatarStyle));
            mark.memberAvatarURL = member->avatarURL ? toQString(*member->avatarURL) : QString();
        }
        mark.announcement = toQString(channel_identity_copy::composedAnnouncement(
            channel->name, member ? identity.withDisplayName(member->name) : identity));
        // title() and showsPublicBadge() read the store, not these two fields. They are here so
        // that the comparison notices a rename or a change of visibility. An unset isPublic counts
        // as not public.
        mark.title = toQString(channel->name);
        mark.isPublic = channel->isPublic.value_or(false);
    }
    // The channel list changes with every unread count: only a change of what shows is told.
    if (mark == mark_)
        return;
    mark_ = std::move(mark);
    emit channelChanged();
    emit surfaceChanged();  // the badge follows the channel
}

void WorkspaceHeaderViewModel::refreshTabs() {
    // The selected tab stays marked, also while a full page covers its content.
    const auto selected = store_->state().selectedTab;
    std::vector<HeaderTabRow> rows;
    for (std::size_t i = 0; i < kAllWorkspaceTabs.size(); ++i)
        rows.push_back({QString::fromUtf8(kTabs[i].id), tr(kTabs[i].title),
                        kAllWorkspaceTabs[i] == selected, kTabs[i].minimumWidth});
    tabs_.apply(std::move(rows));
}

void WorkspaceHeaderViewModel::refreshMembers() {
    const int count = static_cast<int>(store_->selectedChannelMembers().size());
    // Comes before the count check, because rows can change while their number does not: if one of
    // five members goes offline, the popover is refreshed but membersChanged is not emitted.
    popover_.refresh();
    if (count == memberCount_)
        return;
    memberCount_ = count;
    emit membersChanged();
}

QString WorkspaceHeaderViewModel::title() const {
    const auto* channel = store_->selectedChannel();
    return channel ? toQString(channel->name) : tr("Workspace");
}

// The selection is read live but the announcement comes from the last refreshChannel, so the two
// agree once that has run for the current selection.
QString WorkspaceHeaderViewModel::titleAccessibleName() const {
    return hasChannel() ? mark_.announcement : tr("Workspace");
}

// Also sets the refresh button's trailing padding, 0 on a full page and 8 otherwise. The invite
// overlay is not tested, as invite() opens the people page along with it.
bool WorkspaceHeaderViewModel::isFullPageSurface() const {
    return store_->isOverlayPresented(WorkspaceOverlay::people) ||
           store_->isOverlayPresented(WorkspaceOverlay::agentDirectory) ||
           store_->isOverlayPresented(WorkspaceOverlay::marketplace) ||
           store_->isOverlayPresented(WorkspaceOverlay::avatarGallery);
}

bool WorkspaceHeaderViewModel::showsPublicBadge() const {
    const auto* channel = store_->selectedChannel();
    // The avatar gallery leaves the badge in place; the other full pages hide it.
    return channel && channel->isPublic.value_or(false) &&
           !store_->isOverlayPresented(WorkspaceOverlay::people) &&
           !store_->isOverlayPresented(WorkspaceOverlay::marketplace) &&
           !store_->isOverlayPresented(WorkspaceOverlay::agentDirectory);
}

QString WorkspaceHeaderViewModel::publicBadge() const {
    return tr("Public");
}

bool WorkspaceHeaderViewModel::showsRefresh() const {
    return !store_->isNewMessageActive();
}

QString WorkspaceHeaderViewModel::membersHelp() const {
    return tr("Channel members");
}

QString WorkspaceHeaderViewModel::inviteHelp() const {
    return tr("Invite people to this workspace");
}

void WorkspaceHeaderViewModel::selectTab(int index) {
    // Checked while still signed: -1 cast to std::size_t would become a huge index. Anything
    // outside 0 to 3 is ignored.
    if (index < 0 || index >= static_cast<int>(std::size(kTabs)))
        return;
    const auto tab = kAllWorkspaceTabs[static_cast<std::size_t>(index)];
    store_->selectTab(tab);
    // Leaving the channel collapses the sidebar; coming back expands it.
    store_->setSidebarCollapsed(tab != WorkspaceTab::channel);
}

// Closes the marketplace on every press, whichever way the people page goes; the agent directory
// and the avatar gallery are left as they are.
void WorkspaceHeaderViewModel::toggleMembers() {
    store_->setOverlayPresented(WorkspaceOverlay::marketplace, false);
    store_->setOverlayPresented(WorkspaceOverlay::people,
                                !store_->isOverlayPresented(WorkspaceOverlay::people));
}

// Sets the overlays instead of flipping them, so a second press leaves the people page and its
// composer open.
void WorkspaceHeaderViewModel::invite() {
    store_->setOverlayPresented(WorkspaceOverlay::marketplace, false);
    store_->setOverlayPresented(WorkspaceOverlay::people, true);
    store_->setOverlayPresented(WorkspaceOverlay::invite, true);
}

}  // namespace velnor
