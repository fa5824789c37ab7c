// The signals tab as its view model decides it: the closed, empty and listed states, each level's
// look, the store's order, and the one tick that relabels only the cards whose time text moved.
// First: the core headers, before Qt defines its keywords.
#include <gtest/gtest.h>
#include "core/platform/concurrency/observable.h"
#include "core/platform/text/calendar_format.h"
#include "tests/workspace/signals/fake_signals_store.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "workspace/viewmodels/signals/signals_tab_view_model.h"

#undef signals

namespace velnor {
namespace {

using namespace std::chrono_literals;
using Level = WorkspaceSignal::Level;
using testing_workspace::FakeSignalsStore;

struct SignalsTabTest : ::testing::Test {
    // Initialised before the constructor body runs, so it holds the earlier default, which the
    // destructor puts back. The expected texts, such as "2 hours ago", depend on the en_US setting
    // in between.
    std::string locale = CalendarFormat::defaultLocale();
    SignalsTabTest() { CalendarFormat::setDefaultLocale("en_US"); }
    ~SignalsTabTest() override { CalendarFormat::setDefaultLocale(locale); }

    std::shared_ptr<FakeSignalsStore> store = std::make_shared<FakeSignalsStore>();

    // Dates the signal back from the store's own now rather than the system clock, so an age of 5s
    // reads as exactly "5 seconds ago" however long the test takes.
    WorkspaceSignal signal(std::string title, Level level, std::chrono::milliseconds age) {
        // Built before the return statement, because the title is moved from there and could no
        // longer be read reliably.
        auto detail = "detail of " + title;
        return {Uuid::random(), std::move(title), std::move(detail), level, store->now - age};
    }
};

TEST_F(SignalsTabTest, WithoutSignalsTheNoticeSaysClosedWithItsReasonOrEmpty) {
    struct Case {
        std::optional<AvailabilityReason> closed;
        const char* kind;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {std::nullopt, "empty", "No signals yet",
         "Delivery signals appear here as Velnor observes the workspace."},
        {AvailabilityReason::notInPlan, "unavailable", "Signals \u2014 Not included in this plan",
         "Ask a workspace owner about upgrading."},
        {AvailabilityReason::notLaunched, "unavailable", "Signals \u2014 Not available yet",
         "This part of Velnor isn't finished. Nothing is stored yet."},
    };
    // Each case gets a new view model after the reason is set, so this checks the state it starts
    // in; reacting to a later change is tested separately.
    for (const auto& c : cases) {
        store->closed = c.closed;
        SignalsTabViewModel tab(store);
        EXPECT_TRUE(tab.showsNotice());
        EXPECT_EQ(tab.notice().value("kind").toString(), QString::fromUtf8(c.kind));
        EXPECT_EQ(tab.notice().value("title").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(tab.notice().value("message").toString(), QString::fromUtf8(c.message));
        EXPECT_EQ(tab.subtitle(), "Delivery health across the workspace.");
    }
}

TEST_F(SignalsTabTest, SignalsShowInTheStoresOrderWithTheirLevelsLookEvenWhenClosed) {
    // The feature is closed but signals exist: the list wins, and the notice stays both hidden and
    // empty.
    store->closed = AvailabilityReason::disabledByOperator;
    // The order follows neither age, level nor title, so sorting by any of these would fail the
    // row checks below.
    store->current.signals = {signal("Late", Level::warning, 2h), signal("Ok", Level::positive, 5s),
                              signal("Down", Level::critical, 3min),
                              signal("Note", Level::informational, 3 * 24h)};
    SignalsTabViewModel tab(store);
    // Stays attached to the model for the rest of the test; in Fatal mode a breach of the item
    // model contract aborts the run instead of adding a failure.
    QAbstractItemModelTester tester(tab.cards(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(tab.showsNotice());
    EXPECT_TRUE(tab.notice().isEmpty());
    EXPECT_EQ(tab.subtitle(), "Live delivery health across the workspace.");
    const auto& rows = tab.cardRows();
    ASSERT_EQ(rows.size(), 4u);
    struct Expected {
        const char* title;
        const char* symbol;
        const char* tint;
        const char* time;
    };
    const Expected expected[] = {
        {"Late", "exclamationmark.triangle.fill", "orange", "2 hours ago"},
        {"Ok", "checkmark.circle.fill", "green", "5 seconds ago"},
        {"Down", "xmark.octagon.fill", "red", "3 minutes ago"},
        {"Note", "info.circle.fill", "blue", "3 days ago"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].title, expected[i].title);
        EXPECT_EQ(rows[i].symbol, expected[i].symbol);
        EXPECT_EQ(rows[i].tint, expected[i].tint);
        EXPECT_EQ(rows[i].timeText, expected[i].time);
    }
    // The spoken text puts the level in words first, since the symbol and the tint say nothing to
    // a screen reader, then the title, the detail and the time.
    EXPECT_EQ(rows[0].accessibleText, "Warning. Late. detail of Late. 2 hours ago");
}

TEST_F(SignalsTabTest, OneTickRelabelsOnlyTheCardsWhoseTimeMoved) {
    store->current.signals = {signal("Fresh", Level::positive, 10s),
                              signal("Old", Level::warning, 5 * 24h)};
    SignalsTabViewModel tab(store);
    // The spies are attached after construction, so the initial fill of the list is not counted.
    QSignalSpy changed(tab.cards(), &QAbstractItemModel::dataChanged);
    QSignalSpy listing(&tab, &SignalsTabViewModel::listingChanged);

    // One second turns 10 seconds into 11, while five days and one second still reads "5 days
    // ago". Hence exactly one dataChanged, for row 0.
    store->now += 1s;
    tab.tick();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(tab.cardRows()[0].timeText, "11 seconds ago");
    EXPECT_EQ(tab.cardRows()[1].timeText, "5 days ago");
    // A tick must not announce a new listing; only the time text of existing rows may change.
    EXPECT_EQ(listing.size(), 0);

    // The age is now 10 s + 1 s + 2 min = 131 s, which is shown in whole minutes as 2. The older
    // card still keeps its text.
    store->now += 2min;
    tab.tick();
    EXPECT_EQ(tab.cardRows()[0].timeText, "2 minutes ago");
}

TEST_F(SignalsTabTest, AStoreChangeOfSignalsOrCapabilitiesRedraws) {
    SignalsTabViewModel tab(store);
    QSignalSpy listing(&tab, &SignalsTabViewModel::listingChanged);
    // Writing to the fake's state notifies nobody; the view model hears of it only through
    // announce.
    store->current.signals = {signal("New", Level::informational, 0s)};
    store->announce(WorkspaceStoreAspect::Kind::signals);
    EXPECT_EQ(listing.size(), 1);
    EXPECT_FALSE(tab.showsNotice());
    // The signals have to go as well, because a closed feature shows its notice only when there is
    // nothing to list.
    store->current.signals.clear();
    store->closed = AvailabilityReason::workspacePolicy;
    store->announce(WorkspaceStoreAspect::Kind::capabilities);
    EXPECT_EQ(tab.notice().value("kind").toString(), "unavailable");
}

}  // namespace
}  // namespace velnor
