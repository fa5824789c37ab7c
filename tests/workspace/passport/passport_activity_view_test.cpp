// The passport's recent activity as drawn: a ready feed of six runs, each outcome on its own
// capsule and in its own colours (a failed run never looks like a finished one), a long channel
// name cut short before the capsule, and a feed that cannot be listed told as a truth-state
// notice that is said aloud. In the light and the dark appearance; the pictures are saved.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>

#include "core/agents/first_party_agent_catalog.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/agent_installation_fixture.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/passport/agent_passport_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;
using testing_workspace::kReference;

// Members are built in declaration order, so the store must stand before the statistics that read
// it, and both before the passport that is handed them. The passport wraps the same store that the
// tests write to, so a ledger or a presented agent set on the store is what the page draws.
struct PassportActivityViews : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<AgentStatistics> statistics = std::make_shared<AgentStatistics>(store);
    // The second callback is the one the page tests answer with true for reduced motion; here it
    // is false, so the page is drawn with motion allowed.
    AgentPassportViewModel passport{{WorkspacePassportStore::over(store), statistics, {},
                                     [] { return false; }, [] { return false; }}};
    const FirstPartyCatalogAgent& catalogAgent = FirstPartyAgentCatalog::all().front();
    const Uuid installation = Uuid::random();
    // The member carries the id and name of the same catalog agent that resolveAgent() puts in its
    // installation record. With another id the runs filed under that installation would not belong
    // to the presented agent.
    WorkspaceMember agentMember() const {
        WorkspaceMember member;
        member.id = catalogAgent.legacyRuntimeAgentID;
        member.name = catalogAgent.displayName;
        member.isAgent = true;
        return member;
    }

    // The agent resolves to its installation through the store's own conversation seam.
    void resolveAgent() {
        // The same tenant is mounted in the store, named in the record and passed to the runtime,
        // so the three agree on the workspace ID. The start is asynchronous: the callback sets the
        // flag and the executor is driven until it does. A failed assertion leaves this helper but
        // not the test that called it.
        const auto workspace = navigation_test::tenant();
        store->mountTenantPresentation(workspace);
        auto reader = std::make_shared<testing_workspace::OnePageReader>();
        reader->records = {testing_workspace::activeRecord(catalogAgent, workspace.workspaceID,
                                                           installation)};
        bool finished = false;
        store->startAgentConversationRuntime(
            reader, std::make_shared<UnavailableAgentConversationRepository>(), workspace,
            [&] { finished = true; });
        ASSERT_TRUE(executor.runUntil([&] { return finished; }));
    }

    // Depth first through the visual children, beginning with the item itself, and the first
    // visible match wins. Qt reports an item under a hidden parent as not visible, so a row that
    // exists but is not shown gives null, like a row that is missing.
    static QQuickItem* drawn(QQuickItem& from, const QString& name) {
        if (from.objectName() == name && from.isVisible())
            return &from;
        for (auto* child : from.childItems())
            if (auto* found = drawn(*child, name))
                return found;
        return nullptr;
    }
    // An item without the property gives an invalid colour, whose channels read as 0, so a missing
    // colour fails the comparisons below instead of stopping the test.
    static QColor colour(const QQuickItem* item, const char* property = "color") {
        return item->property(property).value<QColor>();
    }
    // The slack of 0.01 is about two and a half steps of 255, which leaves room for rounding to 8
    // bits: 0.90 is drawn as 230, which reads back as 0.902. Alpha is not compared.
    static bool near(const QColor& a, double r, double g, double b) {
        return std::abs(a.redF() - r) < 0.01 && std::abs(a.greenF() - g) < 0.01 &&
               std::abs(a.blueF() - b) < 0.01;
    }
};

// The order of the setup follows the data: the agent gets its installation, the ledger files runs
// under it, and then the agent is presented. One callback serves both appearances, since the
// expected colours do not change between them.
TEST_F(PassportActivityViews, SixRunsEachOutcomeInItsOwnPillAndColours) {
    resolveAgent();
    using S = AgentRunRecord::Status;
    // Two hundred letters cannot fit beside a pill in a window 720 wide. The other names have at
    // most 15 letters, so the limit of 40 used below picks out this row alone.
    const std::string longName(200, 'x');
    // One more run than the page may show. The first six hold all four outcomes, and failed and
    // completed come twice, so a colour tied to a position instead of an outcome would show up.
    const std::vector<std::pair<std::string, S>> runs{
        {"launch", S::running},      {longName, S::failed}, {"design", S::completed},
        {"support", S::cancelled},   {"ops", S::completed}, {"growth", S::failed},
        {"the seventh run", S::completed}};
    AgentUsageLedger ledger;
    // Each run is an hour older than the one before: the first is at the reference time, the
    // seventh six hours earlier. The times are distinct, so the order by age has no ties. The
    // installation ID is the one given to resolveAgent()'s record.
    for (std::size_t i = 0; i < runs.size(); ++i)
        ledger.upsert(AgentRunRecord(Uuid::random(), catalogAgent.displayName, std::nullopt,
                                     runs[i].first, kReference - std::chrono::hours(i), 90, 10, 5,
                                     runs[i].second, std::nullopt,
                                     AgentInstallationID(installation)));
    store->setAgentUsageLedger(ledger);
    store->setPresentedPassportAgent(agentMember());

    // Status: its icon, its icon colour, its pill's word, the word's colour, the pill's fill.
    struct Look {
        QString icon, word;
        std::array<double, 3> iconInk, wordInk, fill;
    };
    // Colours are fixed for these two outcomes. Running is checked by its icon and word, and
    // cancelled by its layout alone, so neither has an entry here.
    const std::map<QString, Look> looks{
        {"completed",
         {"checkmark.circle.fill", "Completed", {0.20, 0.72, 0.42}, {0.20, 0.60, 0.36},
          {0.90, 0.97, 0.92}}},
        {"failed",
         {"exclamationmark.circle.fill", "Failed", {0.80, 0.28, 0.28}, {0.74, 0.24, 0.24},
          {0.99, 0.92, 0.92}}},
    };

    for (const bool dark : {false, true}) {
        const QString name = dark ? "passport-recent-activity-dark" : "passport-recent-activity-light";
        save(capture(dark, "qml/passport/AgentPassportView.qml",
                     {{"viewModel", QVariant::fromValue(&passport)}}, {720, 1000}, {},
                     [&](QQuickWindow& window, QQuickItem& root) {
                         // One picture serves every row. Item positions are in points and the
                         // picture is in pixels, hence the ratio: at 1.5, the point (100, 40) is
                         // the pixel (150, 60).
                         const QImage picture = window.grabWindow();
                         const qreal ratio = window.effectiveDevicePixelRatio();
                         std::vector<QQuickItem*> rows;
                         const QStringList kinds{"agent-passport-run-running",
                                                 "agent-passport-run-completed",
                                                 "agent-passport-run-cancelled",
                                                 "agent-passport-run-failed"};
                         // By the visual tree: the rows are a repeater's.
                         std::function<void(QQuickItem&)> walk = [&](QQuickItem& at) {
                             // The whole name is compared, not its beginning, because the icon,
                             // pill, status and channel inside a row share the prefix and would be
                             // counted as rows.
                             if (at.isVisible() && kinds.contains(at.objectName()))
                                 rows.push_back(&at);
                             for (auto* child : at.childItems())
                                 walk(*child);
                         };
                         walk(root);
                         ASSERT_EQ(rows.size(), 6u) << "at most six runs";
                         for (auto* row : rows) {
                             // What follows the 19-character prefix is the outcome, so
                             // "agent-passport-run-failed" gives "failed", which is also the key
                             // into the table of looks.
                             const QString kind =
                                 row->objectName().mid(QStringLiteral("agent-passport-run-").size());
                             auto* icon = drawn(*row, "agent-passport-run-icon");
                             auto* pill = drawn(*row, "agent-passport-run-pill");
                             auto* word = drawn(*row, "agent-passport-run-status");
                             auto* channel = drawn(*row, "agent-passport-run-channel");
                             // The parts are looked up inside this row, so one row's pill cannot
                             // stand in for another's. A missing part ends the callback here,
                             // before anything is read through a null pointer.
                             ASSERT_TRUE(icon && pill && word && channel) << kind.toStdString();
                             EXPECT_DOUBLE_EQ(pill->height(), 22);
                             // The name stops at least 8 points before the pill.
                             const QRectF nameArea =
                                 channel->mapRectToScene(QRectF(0, 0, channel->width(),
                                                                channel->height()));
                             const QRectF pillArea = pill->mapRectToScene(
                                 QRectF(0, 0, pill->width(), pill->height()));
                             // Both boxes are in scene coordinates, because the name and the pill
                             // need not share a parent. With the half point of slack, a name
                             // ending at 500 needs a pill that starts at 507.5 or later.
                             EXPECT_LE(nameArea.right() + 8, pillArea.left() + 0.5);
                             if (channel->property("text").toString().size() > 40) {
                                 EXPECT_TRUE(channel->property("truncated").toBool());
                             }
                             if (kind == "running") {
                                 EXPECT_EQ(icon->property("name").toString(), "circle.dotted");
                                 EXPECT_EQ(word->property("text").toString(), "Running");
                             }
                             const auto look = looks.find(kind);
                             // Running and cancelled rows leave here; their layout has been
                             // checked above.
                             if (look == looks.end())
                                 continue;
                             const auto& [ic, wd, iconInk, wordInk, fill] = look->second;
                             EXPECT_EQ(icon->property("name").toString(), ic);
                             EXPECT_EQ(word->property("text").toString(), wd);
                             EXPECT_TRUE(near(colour(icon), iconInk[0], iconInk[1], iconInk[2]))
                                 << kind.toStdString();
                             EXPECT_TRUE(near(colour(word), wordInk[0], wordInk[1], wordInk[2]))
                                 << kind.toStdString();
                             // The capsule is drawn in its fill: a pixel inside it, beside the word.
                             const QPointF inside = pill->mapToScene({4, 11}) * ratio;
                             // The point is 4 in from the left end and at half of the height of 22
                             // asserted above. At mid-height a capsule's rounded end reaches its
                             // full width, so this is fill and not the background behind a corner.
                             // Reading the picture also catches a fill that is set but not
                             // painted.
                             const QColor pixel = picture.pixelColor(inside.toPoint());
                             EXPECT_TRUE(near(pixel, fill[0], fill[1], fill[2]))
                                 << kind.toStdString() << " " << pixel.name().toStdString();
                         }
                     }),
             name);
    }
}

// resolveAgent() is left out on purpose: presenting the agent without it is what puts the feed in
// the state under test. The store stays as it is for both appearances.
TEST_F(PassportActivityViews, AFeedThatCannotBeListedIsANoticeSaidAloud) {
    // No conversation seam: the list says why, with the truth-state notice's symbol.
    store->setPresentedPassportAgent(agentMember());
    for (const bool dark : {false, true}) {
        save(capture(dark, "qml/passport/AgentPassportView.qml",
                     {{"viewModel", QVariant::fromValue(&passport)}}, {720, 1000}, {},
                     [&](QQuickWindow&, QQuickItem& root) {
                         auto* notice = drawn(root, "agent-passport-activity-notice");
                         ASSERT_NE(notice, nullptr);
                         auto* title = drawn(*notice, "notice-title");
                         ASSERT_NE(title, nullptr);
                         EXPECT_EQ(title->property("text").toString(),
                                   "Recent activity \u2014 Not available yet");
                         EXPECT_EQ(drawn(*notice, "notice-message")->property("text").toString(),
                                   "This part of Velnor isn't finished. Nothing is stored yet.");
                         bool symbol = false;
                         // The symbol is known by its shape: a visible item with a non-empty
                         // "name" and a "size" property. An item that has no such name reads as an
                         // empty string, and indexOfProperty() gives -1 for a type without "size",
                         // so plain text and layout items do not count.
                         for (auto* item : notice->findChildren<QQuickItem*>())
                             symbol = symbol || (item->isVisible() &&
                                                 item->property("name").toString().size() > 0 &&
                                                 item->metaObject()->indexOfProperty("size") >= 0);
                         EXPECT_TRUE(symbol) << "the notice carries its kind's symbol";
                         // Said aloud through the announcer, on the notice itself.
                         QQmlExpression last(qmlContext(&root), &root,
                                             QStringLiteral("TruthStateAnnouncer.lastAnnouncement"));
                         // The expression is evaluated in the page's own QML context, where the
                         // announcer's name resolves. The title need only be contained, so the
                         // announcement may say more than the title.
                         EXPECT_TRUE(last.evaluate().toString().contains(
                             "Recent activity \u2014 Not available yet"));
                         QQmlExpression source(qmlContext(&root), &root,
                                               QStringLiteral("TruthStateAnnouncer.lastSource"));
                         // The announcer hands back the object it spoke for. That object must be a
                         // direct child of the notice, which ties the announcement to this notice
                         // and not to another one on the page.
                         auto* spoken = source.evaluate().value<QObject*>();
                         ASSERT_NE(spoken, nullptr);
                         EXPECT_EQ(qobject_cast<QQuickItem*>(spoken)->parentItem(), notice);
                     }),
             dark ? "passport-activity-unavailable-dark" : "passport-activity-unavailable-light");
    }
}

}  // namespace
}  // namespace velnor
