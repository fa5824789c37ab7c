// The workspace header over the fixture workspace: title and badge, tabs with the sidebar, the
// full-page surfaces, the members chip and invite button, and the members popover, whose rows
// change one at a time when a run starts or ends while other channels' messages wake nothing.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <set>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/workspace_menu/workspace_header_view_model.h"

namespace velnor {
namespace {

// The real store, with runs and a channel's public flag scripted on top.
class ScriptedHeaderStore final : public WorkspaceHeaderStore {
  public:
    explicit ScriptedHeaderStore(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    // Members with a scripted run. activeRunForAgent answers from this set alone, so runs in the
    // real store do not show through.
    std::set<Uuid> running;
    // Replaces the real channel's flag even when empty, so a test has to set it to see a public
    // channel.
    std::optional<bool> publicFlag;

    // The set is changed before the notification, because observers read the store back while they
    // are being notified. The announced ID is random and not the member's, so the popover has to
    // find the changed row by comparing, not by trusting the aspect.
    void setRunning(const Uuid& member, bool on) {
        if (on)
            running.insert(member);
        else
            running.erase(member);
        changes_.notify(WorkspaceStoreAspect::agentRuns(Uuid::random()));
    }
    void setPublic(std::optional<bool> flag) {
        publicFlag = flag;
        changes_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels));
    }

    // Observers hear both the scripted changes and those of the real store. The callback is copied
    // into both subscriptions, and the returned token keeps the two inner tokens alive and resets
    // them together, so releasing it ends both.
    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        auto mine = std::make_shared<ObservationToken>(changes_.observe(callback));
        auto theirs = std::make_shared<ObservationToken>(store_->observe(callback));
        return ObservationToken([mine, theirs] {
            mine->reset();
            theirs->reset();
        });
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    // Returns a pointer to one reused copy, so the real channel keeps its own flag. The next call
    // overwrites that copy: a caller must not hold the pointer across calls to compare an old
    // channel with a new one. The member is mutable because this method is const.
    const WorkspaceChannel* selectedChannel() const override {
        const auto* channel = store_->selectedChannel();
        if (!channel)
            return nullptr;
        copy_ = *channel;
        copy_.isPublic = publicFlag;
        return &copy_;
    }
    ChannelIdentity channelIdentity(const WorkspaceChannel& c) const override {
        return store_->channelIdentity(c);
    }
    std::optional<WorkspaceMember> identityMember(const ChannelIdentity& i) const override {
        return store_->identityMember(i);
    }
    std::vector<WorkspaceMember> selectedChannelMembers() const override {
        return store_->selectedChannelMembers();
    }
    // A missing ID and a member without a scripted run both give no run. Otherwise just the agent
    // ID is filled in, and the other fields keep their defaults.
    std::optional<AgentRunActivity> activeRunForAgent(const std::optional<Uuid>& id) const override {
        if (!id || !running.contains(*id))
            return std::nullopt;
        AgentRunActivity run;
        run.agentID = *id;
        return run;
    }
    bool isNewMessageActive() const override { return store_->isNewMessageActive(); }
    bool motionEffectsActive() const override { return store_->motionEffectsActive(); }
    bool isOverlayPresented(WorkspaceOverlay o) const override {
        return store_->isOverlayPresented(o);
    }
    // Changes go to the real store, whose own notifications then reach the header through the
    // second subscription in observe.
    void setOverlayPresented(WorkspaceOverlay o, bool on) override {
        store_->setOverlayPresented(o, on);
    }
    void selectTab(WorkspaceTab tab) override { store_->selectTab(tab); }
    void setSidebarCollapsed(bool collapsed) override { store_->setSidebarCollapsed(collapsed); }

  private:
    std::shared_ptr<WorkspaceStore> store_;
    Observable<WorkspaceStoreAspect> changes_;
    mutable WorkspaceChannel copy_;
};

// The order of the members matters: the header uses the scripted store and reads reduceMotion
// through its callback, so it is declared last, built last and destroyed first. Tests act on
// `store` directly or script through `scripted`, and the header sees both.
struct HeaderTest : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<ScriptedHeaderStore> scripted = std::make_shared<ScriptedHeaderStore>(store);
    bool reduceMotion = false;
    WorkspaceHeaderViewModel header{scripted, [this] { return reduceMotion; }};
};

// The member controls and the public badge are checked separately because the full pages treat
// them differently. The flag is left true before the loop, so a missing badge there can be due
// only to the page.
TEST_F(HeaderTest, TitleBadgeAndControlsFollowTheChannelAndTheFullPages) {
    ASSERT_NE(store->selectedChannel(), nullptr);
    EXPECT_EQ(header.title().toStdString(), store->selectedChannel()->name);
    EXPECT_FALSE(header.titleAccessibleName().isEmpty());
    EXPECT_EQ(header.memberCount(), static_cast<int>(store->selectedChannelMembers().size()));

    // Only true counts as public.
    for (const auto flag : {std::optional<bool>(), std::optional(false)}) {
        scripted->setPublic(flag);
        EXPECT_FALSE(header.showsPublicBadge());
    }
    scripted->setPublic(true);
    EXPECT_TRUE(header.showsPublicBadge());

    struct Case {
        WorkspaceOverlay overlay;
        bool badge;
    };
    // The avatar gallery hides the controls but keeps the badge; the other full pages hide both.
    for (const auto& c : {Case{WorkspaceOverlay::avatarGallery, true},
                          Case{WorkspaceOverlay::people, false},
                          Case{WorkspaceOverlay::marketplace, false},
                          Case{WorkspaceOverlay::agentDirectory, false}}) {
        // A new spy for each page starts from zero. At least one signal is asked for, not exactly
        // one, since opening a page may announce more than one change.
        QSignalSpy surface(&header, &WorkspaceHeaderViewModel::surfaceChanged);
        store->setOverlayPresented(c.overlay, true);
        EXPECT_GE(surface.count(), 1);
        EXPECT_FALSE(header.showsMemberControls()) << int(c.overlay);
        EXPECT_EQ(header.showsPublicBadge(), c.badge) << int(c.overlay);
        EXPECT_EQ(header.refreshTrailingPadding(), 0);
        // Closing the page before the next pass makes each case start from the plain channel view,
        // and shows that the controls come back.
        store->setOverlayPresented(c.overlay, false);
        EXPECT_TRUE(header.showsMemberControls());
    }
}

// Selecting a tab also moves the sidebar: Files (1) collapses it and Channel (0) expands it again.
// The model tester aborts the run if the tab model breaks the rules of Qt's item models while the
// selection changes.
TEST_F(HeaderTest, TabsSelectAndMoveTheSidebar) {
    QAbstractItemModelTester tester(header.tabs(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<QString> titles;
    for (const auto& tab : header.tabList().rows())
        titles.push_back(tab.title);
    EXPECT_EQ(titles, (std::vector<QString>{"Channel", "Files", "Calendar", "Signals"}));

    header.selectTab(1);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
    EXPECT_TRUE(store->state().isSidebarCollapsed);
    EXPECT_TRUE(header.tabList().at(1).selected);
    EXPECT_FALSE(header.tabList().at(0).selected);
    header.selectTab(1);  // again: the same two steps, nothing breaks
    EXPECT_TRUE(store->state().isSidebarCollapsed);
    header.selectTab(0);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::channel);
    EXPECT_FALSE(store->state().isSidebarCollapsed);
}

// Marks are compared as a whole list, so a page that cleared the selected tab or marked a second
// one would fail. Both a tab that keeps the sidebar open and another one are tried, each under
// four pages.
TEST_F(HeaderTest, TheSelectedTabStaysMarkedWhileAFullPageCoversIt) {
    const auto selected = [&] {
        std::vector<bool> marks;
        for (const auto& tab : header.tabList().rows())
            marks.push_back(tab.selected);
        return marks;
    };
    for (const auto tab : {WorkspaceTab::channel, WorkspaceTab::calendar}) {
        store->selectTab(tab);
        // Taken before a page opens, as the reference for both the covered and the uncovered
        // state.
        const auto shown = selected();
        for (const auto overlay : {WorkspaceOverlay::agentDirectory, WorkspaceOverlay::people,
                                   WorkspaceOverlay::marketplace, WorkspaceOverlay::avatarGallery}) {
            store->setOverlayPresented(overlay, true);
            EXPECT_EQ(selected(), shown) << int(overlay);
            store->setOverlayPresented(overlay, false);
            EXPECT_EQ(selected(), shown) << int(overlay);
        }
    }
    // The rail's Agents button opens the directory through the store: the same holds.
    store->selectTab(WorkspaceTab::channel);
    const auto channel = selected();
    // Makes sure the reference has a mark at all; otherwise two lists without one would compare
    // equal.
    EXPECT_TRUE(channel[0]);
    store->showAgentDirectory();
    EXPECT_EQ(selected(), channel);
}

// The marketplace is opened first to show that the people page replaces it instead of lying on
// top. A second toggle closes the people page, so the invite button starts with it closed and must
// open both the page and the invite overlay itself.
TEST_F(HeaderTest, TheChipAndTheInviteButtonOpenThePeoplePage) {
    store->setOverlayPresented(WorkspaceOverlay::marketplace, true);
    header.toggleMembers();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::marketplace));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::invite));
    EXPECT_FALSE(header.showsMemberControls());
    header.toggleMembers();
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::people));

    header.invite();
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::invite));
}

// Run changes have to arrive as dataChanged on one row. Resetting or reinserting rows would give
// the same content but make a view rebuild its delegates.
TEST_F(HeaderTest, ARunChangesOneMemberRowAndOtherChannelsWakeNothing) {
    auto& popover = *header.membersPopover();
    QAbstractItemModelTester tester(popover.members(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto& rows = popover.memberList().rows();
    // Row 1 is used below, so two members are needed. A change reported for the first row or for
    // the whole list would then not pass as the right one.
    ASSERT_GE(rows.size(), 2u);
    const Uuid member = *Uuid::parse(rows[1].id.toStdString());

    QSignalSpy changed(popover.members(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(popover.members(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(popover.members(), &QAbstractItemModel::rowsRemoved);
    scripted->setRunning(member, true);
    // Asserted rather than expected, because the next lines read the first recorded signal. Its
    // first two arguments are the top left and bottom right index, so row 1 in both means that
    // exactly one row changed.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_TRUE(popover.memberList().at(1).running);
    scripted->setRunning(member, false);
    // The spy keeps counting: one signal for the start and one for the end of the run.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(inserted.count() + removed.count(), 0);

    // A message in another channel: no signal of the header or the popover.
    QSignalSpy channel(&header, &WorkspaceHeaderViewModel::channelChanged);
    QSignalSpy members(&header, &WorkspaceHeaderViewModel::membersChanged);
    QSignalSpy surface(&header, &WorkspaceHeaderViewModel::surfaceChanged);
    // Drops the two run signals, so the sum below counts only what the message causes.
    changed.clear();
    const auto other = std::ranges::find_if(store->channels(), [&](const auto& c) {
        return c.id != store->selectedChannel()->id;
    });
    // Guards the dereference of `other` in the next line, which needs a channel besides the
    // selected one.
    ASSERT_NE(other, store->channels().end());
    // The insertion has to succeed, or the silence checked next would prove nothing.
    ASSERT_TRUE(store->insertMessage(message(other->id, "elsewhere", 5)));
    EXPECT_EQ(channel.count() + members.count() + surface.count() + changed.count(), 0);
}

// Without reduced motion the ring follows the store's setting; with it, the ring stays still
// whatever the store says. The flag is changed without any notification, so animatesRing has to
// ask the callback on each call and not keep an earlier answer.
TEST_F(HeaderTest, TheRingAnimatesOnlyWhereMotionIsWanted) {
    auto& popover = *header.membersPopover();
    EXPECT_EQ(popover.animatesRing(), store->motionEffectsActive());
    reduceMotion = true;
    EXPECT_FALSE(popover.animatesRing());
    EXPECT_EQ(popover.runningLabel(), "Running now");
}

}  // namespace
}  // namespace velnor
