// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "tests/core/stores/workspace/fed_reply_road.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Kind = WorkspaceChannel::Kind;

// Builds a workspace store from the given channels and puts a sidebar view model over it. A test
// changes one of the two and reads the effect on the other, through the view model's rows or
// through the item model's roles. Two model testers watch the row model and the chip model
// meanwhile, so an inconsistent change signal ends the run even where no expectation looks at it.
// The testers are declared after the view model, so they are destroyed before the models they
// watch.
struct SidebarFixture : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store;
    std::unique_ptr<ChannelSidebarViewModel> sidebar;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QAbstractItemModelTester> chipTester;
    Timestamp now;

    // May be called again within a test: the store, view model and testers are then replaced by
    // new ones. The space is installed and switched to before the view model is built, so the view
    // model starts over a store that already holds its channels.
    void make(std::vector<WorkspaceChannel> channels) {
        // Each store starts from an empty device: the last one saved its channels.
        repository = std::make_shared<FakeWorkspaceStateRepository>();
        store = makeStore(EnvironmentPolicy::productionLike());
        store->installSpace({Uuid::random(), "Scratch", std::nullopt, kReference},
                            std::move(channels), {});
        store->switchToSpace(WorkspaceSpace::defaultID(), false);
        sidebar = std::make_unique<ChannelSidebarViewModel>(store);
        // Fatal mode aborts the process when the model's signals and its contents disagree, for
        // example a row inserted without its begin and end calls.
        tester = std::make_unique<QAbstractItemModelTester>(
            sidebar->channels(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        chipTester = std::make_unique<QAbstractItemModelTester>(
            sidebar->filterChips(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Times count back from the executor's clock, not from the wall clock. Channels made with the
    // default age while that clock stands still share one timestamp, so ordering by activity ties
    // until a message arrives.
    WorkspaceChannel channel(std::string name, std::optional<Uuid> parent = std::nullopt,
                             std::chrono::hours age = std::chrono::hours(1)) {
        const auto at = executor.clock().now() - age;
        return WorkspaceChannel(Uuid::random(), std::move(name), Kind::channel, at, at, 0, 2, false,
                                std::nullopt, std::nullopt, parent);
    }

    // Reads the view model's rows, while role() goes through the item model as a delegate would.
    // Tests use a position found here as a row there, so the two must keep the same order.
    QStringList names() const {
        QStringList out;
        for (const auto& row : sidebar->model().rows())
            out << row.name;
        return out;
    }
    QVariant role(int row, int role) const {
        return sidebar->channels()->data(sidebar->channels()->index(row, 0), role);
    }
};

TEST_F(SidebarFixture, OneChangedChannelRepaintsOneRowAndNeverResets) {
    auto a = channel("alpha");
    auto b = channel("beta");
    auto c = channel("gamma");
    make({a, b, c});
    // A spy counts from its construction on, so these are made after the fixture is filled:
    // building the list is not counted.
    QSignalSpy changed(sidebar->channels(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(sidebar->channels(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(sidebar->channels(), &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(sidebar->channels(), &QAbstractItemModel::rowsMoved);

    WorkspaceChannel::IdentityRecord emoji;
    emoji.emojiGlyph = "\U0001F680";
    emoji.emojiAccessibilityLabel = "Rocket";
    emoji.sourceRawValue = "channelCreation";
    emoji.verifiedAt = kReference;
    store->setChannelIdentity(emoji, b.id);
    // Asserted before the signal's arguments are read. Its first and last index are both row 1, so
    // beta alone is repainted, not a range around it.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(role(1, kChannelSidebarRoles.role("accessibleName")).toString(),
              QStringLiteral("Channel beta, Channel emoji, Rocket"));

    // Under the recent filter a new message moves its channel to the top: one move, no reset.
    sidebar->selectFilter(QStringLiteral("recent"));
    changed.clear();
    auto m = message(c.id, "news", 0);
    // The channels were last active an hour ago, so a message stamped now makes gamma the newest.
    // The list goes from alpha, beta, gamma to gamma, alpha, beta, which a single row move can
    // express.
    m.timestamp = executor.clock().now();
    store->mergeRemoteMessages({m}, c.id);
    EXPECT_EQ(names(), (QStringList{"gamma", "alpha", "beta"}));
    // This spy was not cleared after the filter changed, so the count of one also shows that
    // choosing the recent filter moved nothing: the three channels tied and kept their order.
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
}

TEST_F(SidebarFixture, SelectingARowOpensItsChannelAndFollowsTheSelection) {
    auto a = channel("alpha");
    auto b = channel("beta");
    make({a, b});
    QSignalSpy selected(sidebar.get(), &ChannelSidebarViewModel::selectedRowChanged);
    sidebar->openChannel(1);
    EXPECT_EQ(store->selectedChannelID(), b.id);
    EXPECT_EQ(sidebar->selectedRow(), 1);
    EXPECT_TRUE(role(1, kChannelSidebarRoles.role("isSelected")).toBool());
    EXPECT_FALSE(role(0, kChannelSidebarRoles.role("isSelected")).toBool());
    EXPECT_EQ(selected.size(), 1);
    // The list has rows 0 and 1. An index past the end is ignored and the selection stays on beta.
    sidebar->openChannel(7);  // no such row
    EXPECT_EQ(store->selectedChannelID(), b.id);
}

TEST_F(SidebarFixture, AccessibleValuesSayNestingAndPin) {
    auto parent = channel("parent");
    auto kid = channel("kid", parent.id);
    // The parent is a random id that no channel in the store has, which gives the wording for a
    // parent that is not listed.
    auto orphan = channel("orphan", Uuid::random());
    make({parent, kid, orphan});
    store->togglePin(kid.id);
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"parent", ""},
                 {"kid", "Sub-channel of parent, Pinned"},
                 {"orphan", "Sub-channel, parent not listed"}};
    for (const auto& c : cases) {
        // The row is looked up by name, so the table does not depend on where pinning puts the
        // kid. A missing name gives -1, which the next line catches before it is used as a row.
        const auto row = static_cast<int>(names().indexOf(QString::fromUtf8(c.name)));
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(role(row, kChannelSidebarRoles.role("accessibleValue")).toString(),
                  QString::fromUtf8(c.value))
            << c.name;
    }
    // Nesting is one level deep: the parent in row 0 can take a sub-channel, the kid in row 1
    // cannot.
    EXPECT_TRUE(role(0, kChannelSidebarRoles.role("canAddSubchannel")).toBool());
    EXPECT_FALSE(role(1, kChannelSidebarRoles.role("canAddSubchannel")).toBool());
    EXPECT_EQ(role(1, kChannelSidebarRoles.role("pinActionTitle")).toString(),
              QStringLiteral("Unpin"));
}

TEST_F(SidebarFixture, APlainChannelIsMarkedWithTheHashSign) {
    make({channel("general")});
    ASSERT_EQ(sidebar->model().rows().size(), 1u);
    EXPECT_EQ(sidebar->model().rows().front().markSymbol, QStringLiteral("number"));
    EXPECT_EQ(role(0, kChannelSidebarRoles.role("markKind")).toInt(), int(ChannelMark::Kind::Hash));
}

TEST_F(SidebarFixture, FilterChipsAndEmptyStates) {
    make({});
    EXPECT_EQ(sidebar->emptyTitle(), QStringLiteral("No channels yet"));
    EXPECT_EQ(sidebar->emptyDetail(), QStringLiteral("Create one with New channel above."));

    sidebar->showArchived();
    EXPECT_TRUE(sidebar->isArchivedFilter());
    EXPECT_EQ(sidebar->optionsAccessibleValue(), QStringLiteral("Archived filter active"));
    EXPECT_EQ(sidebar->archivedMenuSymbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(sidebar->emptyTitle(), QStringLiteral("Nothing archived"));
    // The archived filter is chosen from the options menu and has no chip of its own, so while it
    // is on no chip may look active.
    for (const auto& chip : sidebar->chips().rows())
        EXPECT_FALSE(chip.active);

    sidebar->selectFilter(QStringLiteral("unread"));
    EXPECT_EQ(sidebar->emptyTitle(), QStringLiteral("No channels match"));
    EXPECT_TRUE(sidebar->emptyOffersClearSearch());
    const auto& chips = sidebar->chips().rows();
    // Asserted before the second chip, the unread one, is read by its index.
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[1].accessibleValue, QStringLiteral("Active filter"));

    // A search that finds nothing says so under any filter, spaces alone included (the raw
    // text is not empty).
    sidebar->selectFilter(QStringLiteral("all"));
    for (const char* search : {"zzz", "   "}) {
        sidebar->setSearchText(QString::fromLatin1(search));
        EXPECT_EQ(sidebar->emptyTitle(), QStringLiteral("No channels match")) << search;
        EXPECT_TRUE(sidebar->emptyOffersClearSearch()) << search;
    }
    sidebar->selectFilter(QStringLiteral("unread"));

    // Clearing the search is saved like a chip, at once, so the stored filter follows the shown
    // one even before the store's next turn.
    sidebar->setSearchText(QStringLiteral("zzz"));
    // Lets the unread filter reach the repository first. Without this baseline, the later check
    // for the saved filter could pass on a record that never held anything else.
    settle(*store);
    ASSERT_EQ(repository->record()->sidebarFilter, SidebarFilter::unread);
    const int saves = repository->saveCalls();
    // Clearing the search resets the filter too, here from unread to all. The flush follows with
    // no turn of the executor between, so the record must already reflect the change.
    sidebar->clearSearch();
    store->flushPersistence();
    EXPECT_EQ(store->state().sidebarFilter, SidebarFilter::all);
    EXPECT_TRUE(store->state().searchText.empty());
    EXPECT_GE(repository->saveCalls(), saves + 1);
    ASSERT_TRUE(repository->record());
    EXPECT_EQ(repository->record()->sidebarFilter, SidebarFilter::all);
    settle(*store);
}

TEST_F(SidebarFixture, SearchNarrowsRowsAndTheFieldClosesEmptyingIt) {
    make({channel("Caf\u00e9 plans"), channel("roadmap")});
    sidebar->openSearchField();
    EXPECT_TRUE(sidebar->isSearchFieldVisible());
    // Matching ignores case and accents: CAFE finds the name written with an accented e. Closing
    // the field drops the text as well as hiding it, so both rows return.
    sidebar->setSearchText(QStringLiteral("CAFE"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Caf\u00e9 plans")});
    sidebar->closeSearchField();
    EXPECT_FALSE(sidebar->isSearchFieldVisible());
    EXPECT_EQ(names().size(), 2);
}

TEST_F(SidebarFixture, KeyboardMovementStopsAtTheEnds) {
    make({channel("a"), channel("b"), channel("c")});
    // Movement does not wrap. -1 means there is no row to go to, and an empty list gives it for
    // its first and last row too.
    EXPECT_EQ(sidebar->rowBefore(0), -1);
    EXPECT_EQ(sidebar->rowBefore(2), 1);
    EXPECT_EQ(sidebar->rowAfter(2), -1);
    EXPECT_EQ(sidebar->rowAfter(0), 1);
    EXPECT_EQ(sidebar->firstRow(), 0);
    EXPECT_EQ(sidebar->lastRow(), 2);
    make({});
    EXPECT_EQ(sidebar->firstRow(), -1);
    EXPECT_EQ(sidebar->lastRow(), -1);
}

TEST_F(SidebarFixture, SubchannelSheetCreatesUnderItsParentAndRefusesBlankNames) {
    auto parent = channel("parent");
    make({parent});
    sidebar->beginSubchannel(0);
    ASSERT_TRUE(sidebar->isSubchannelSheetPresented());
    EXPECT_EQ(sidebar->subchannelSubtitle(), QStringLiteral("Nested under #parent."));
    // A name of spaces and a line break creates nothing and leaves the sheet open to be corrected.
    // The next call's name is trimmed to kid and closes it.
    sidebar->createSubchannel(QStringLiteral(" \n "));
    EXPECT_TRUE(sidebar->isSubchannelSheetPresented());
    sidebar->createSubchannel(QStringLiteral("  kid  "));
    EXPECT_FALSE(sidebar->isSubchannelSheetPresented());
    EXPECT_EQ(names(), (QStringList{"parent", "kid"}));
    EXPECT_EQ(store->channels().back().parentID, parent.id);
}

TEST_F(SidebarFixture, ArchiveFromTheRowAndRestoreFromTheArchivedFilter) {
    auto a = channel("alpha");
    auto b = channel("beta");
    make({a, b});
    sidebar->toggleArchive(1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("alpha")});
    sidebar->showArchived();
    EXPECT_EQ(role(0, kChannelSidebarRoles.role("archiveActionTitle")).toString(),
              QStringLiteral("Unarchive"));
    // Rows are numbered within the shown list: beta was row 1 among the active channels and is row
    // 0 here. Restoring it empties the archived list.
    sidebar->toggleArchive(0);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(store->isArchived(b.id));
}

// The rows show a channel's name, unread state, pin and last activity; an answer streamed into a
// channel changes none of them until it ends. Under either order, its deltas cost no recomputation,
// the agent's presence going to work and back none, and its end at most one (the new activity).
TEST_F(SidebarFixture, AStreamedAnswerRecomputesNoRowsUntilItEnds) {
    for (const QString& filter : {QStringLiteral("all"), QStringLiteral("recent")}) {
        SCOPED_TRACE(filter.toStdString());
        // Taken down from the outside in: the testers watch models that belong to the view model,
        // and the view model stands on the store replaced below.
        chipTester.reset();
        tester.reset();
        sidebar.reset();
        auto road = std::make_shared<FedReplyRoad>();
        store = makeAnsweringStore(road);
        sidebar = std::make_unique<ChannelSidebarViewModel>(store);
        tester = std::make_unique<QAbstractItemModelTester>(
            sidebar->channels(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        chipTester = std::make_unique<QAbstractItemModelTester>(
            sidebar->filterChips(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        sidebar->selectFilter(filter);
        const auto channelID = *store->selectedChannelID();
        const auto answer = [&] { return store->messages(channelID).back().text; };
        ASSERT_TRUE(store->sendMessage("Plan the launch"));
        road->feed("Drafting");
        // Waits for the first text before the count is taken, so rows recomputed for the sent
        // message and the start of the answer stay out of the measure.
        ASSERT_TRUE(executor.runUntil([&] { return answer() == "Drafting"; }));

        const auto before = sidebar->rebuildCount();
        QSignalSpy changed(sidebar->channels(), &QAbstractItemModel::dataChanged);
        for (int i = 0; i < 40; ++i) {
            const auto length = answer().size();
            road->feed(" more");
            // Waits until the text has grown before feeding more, so the forty pieces arrive one
            // by one and cannot be merged into a single change.
            ASSERT_TRUE(executor.runUntil([&] { return answer().size() > length; }));
        }
        EXPECT_EQ(sidebar->rebuildCount(), before);
        // An empty piece ends the answer; the reply then stops being pending.
        road->feed("");
        ASSERT_TRUE(executor.runUntil([&] { return !store->isReplyPending(channelID); }));
        EXPECT_LE(sidebar->rebuildCount() - before, 1u);
        EXPECT_LE(changed.size(), 1);
    }
}

}  // namespace
// The easing name is empty while motion is off, so one property tells the view both whether to
// shimmer and how. Turning motion on and off again must each be announced, hence at least two
// signals; setting the easing may add another.
TEST_F(SidebarFixture, ANameShimmersWithTheWorkspacesEasingOnlyWhileMotionIsOn) {
    make({channel("general")});
    QSignalSpy changed(sidebar.get(), &ChannelSidebarViewModel::motionChanged);
    store->setMotionEffectsEnabled(true);
    store->setMotionEasing(MotionEasing::snappy);
    EXPECT_EQ(sidebar->shimmerEasing(), QStringLiteral("snappy"));
    store->setMotionEffectsEnabled(false);
    EXPECT_EQ(sidebar->shimmerEasing(), QString());
    EXPECT_GE(changed.count(), 2);
}

}  // namespace velnor::testing_workspace
