// The passport page as drawn. The header's working indicator: while the agent answers, its still
// ring (motion reduced) shows at once; when the answer ends it settles away over the run's settle
// time instead of vanishing, and a new run shows it again at once. The authorizations tab: a
// section that cannot list is its truth-state notice, not plain text. The skills tab: only a
// runnable skill attaches, and every row, also one that is no button, explains itself on hover.
// The memory tab of an agent that remembers nothing is its notice. The selected tab casts its
// shadow. A tab is a plain button: pressed, it keeps its look; clicked, it is shown.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

#include "core/agents/agent_org_catalog.h"
#include "core/models/skill_catalog.h"
#include "core/platform/text/date_time_format.h"
#include "core/services/agents/agent_authorization_presentation.h"
#include "tests/core/stores/workspace/fed_reply_road.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "core/platform/storage/user_defaults.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/passport/agent_passport_view_model.h"
#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

// The road is declared first because the store is built on it, and the statistics and the passport
// follow because they take the store. Holding the road here lets a test decide when an answer
// ends: a sent question stays pending until finishTheAnswer() feeds it.
struct PassportPageViews : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<testing_workspace::FedReplyRoad> road =
        std::make_shared<testing_workspace::FedReplyRoad>();
    std::shared_ptr<WorkspaceStore> store = makeAnsweringStore(road);
    std::shared_ptr<AgentStatistics> statistics = std::make_shared<AgentStatistics>(store);
    // Motion reduced: the indicator is the still ring.
    AgentPassportViewModel passport{{WorkspacePassportStore::over(store),
                                     statistics,
                                     {},
                                     [] { return false; },
                                     [] { return true; }}};

    // Sends a question and presents the passport of the agent that answers it.
    void askAndPresentTheAnsweringAgent() {
        // On return the run is still going. A test about the working state uses it as it is; a
        // test about a page at rest calls finishTheAnswer() next.
        ASSERT_TRUE(store->sendMessage("Plan the launch"));
        const auto run = store->activeRunInChannel(store->selectedChannelID());
        ASSERT_TRUE(run.has_value());
        // The answering agent is found by the run's agent ID, not by a fixed name, so the helper
        // does not depend on who is chosen to answer. If no member matches, nothing is presented
        // and the last assertion reports it.
        for (const auto& member : store->members())
            if (member.id == run->agentID)
                store->setPresentedPassportAgent(member);
        ASSERT_TRUE(store->presentedPassportAgent().has_value());
    }
    // Presents the first agent of the workspace on its profile card.
    void presentTheFirstAgentsProfile() {
        // Returns at the first agent, so the failure below is reached only when the workspace has
        // none. A fatal failure ends this helper alone, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        for (const auto& member : store->members())
            if (member.isAgent) {
                store->setPresentedAgentProfile(member);
                return;
            }
        FAIL() << "no agent in the workspace";
    }
    // Feeding the road is not enough, as the store takes up the end of the answer on the executor;
    // the executor is therefore run until the channel has no pending reply. A channel must be
    // selected, since its ID is dereferenced.
    void finishTheAnswer() {
        road->feed("");
        ASSERT_TRUE(
            executor.runUntil([&] { return !store->isReplyPending(*store->selectedChannelID()); }));
    }
};

// The run ends and a second one starts while the window is open, so the same indicator item is
// followed through showing, settling, hiding and showing again.
TEST_F(PassportPageViews, TheWorkingRingShowsAtOnceAndSettlesAwayWhenTheRunEnds) {
    askAndPresentTheAnsweringAgent();
    // Made before the window, so that OpenGL's render loop keeps to it too.
    testing_render::SteppedAnimations animations;
    // Through this driver the animations move by the amounts given to advanceBy(), not by the wall
    // clock, so the half-settled state can be examined without a race.
    auto& frames = animations.driver;
    capture(false, "qml/passport/AgentPassportView.qml",
            {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                QQuickItem* indicator = testing_render::itemNamed(
                    window.contentItem(), QStringLiteral("agent-passport-working-indicator"));
                QQuickItem* ring = testing_render::itemNamed(
                    window.contentItem(), QStringLiteral("agent-passport-resting-ring"));
                ASSERT_NE(indicator, nullptr);
                ASSERT_NE(ring, nullptr);
                // Checked first, because the ring's state says nothing about the indicator unless
                // the run is really still going.
                ASSERT_TRUE(passport.isRunning());
                EXPECT_TRUE(ring->isVisible());
                EXPECT_EQ(indicator->opacity(), 1.0);

                // Ended inside the callback, with the page already drawn. Ended earlier, the page
                // would open at rest and there would be no settling to see.
                finishTheAnswer();
                EXPECT_FALSE(passport.isRunning());
                const int settle = DesignTheme::runTerminalSettleMs();
                // Half of the settle time, so the opacity must lie strictly between 0 and 1. A
                // ring that vanished at once would be at 0 and one that had not started to fade
                // would be at 1.
                frames.advanceBy(settle / 2);
                EXPECT_TRUE(ring->isVisible()) << "still settling";
                EXPECT_GT(indicator->opacity(), 0.0);
                EXPECT_LT(indicator->opacity(), 1.0);
                // A full settle time more, to one and a half in all. If settling took 300 ms, the
                // steps would be 150 and then 300, so the clock stands at 450, well past the end
                // and clear of rounding on the last frame.
                frames.advanceBy(settle);
                EXPECT_FALSE(ring->isVisible());

                // The next run's indicator is there at once, with no fade in.
                ASSERT_TRUE(store->sendMessage("And the budget"));
                ASSERT_TRUE(passport.isRunning());
                // No time is advanced between sending and this line. A fade in would still stand
                // below 1 here, so the exact value shows that there is none.
                EXPECT_EQ(indicator->opacity(), 1.0);
                EXPECT_TRUE(ring->isVisible());
                // The second answer is ended as well, so no reply is left pending when the window
                // closes.
                finishTheAnswer();
            });
}

// As a screen reader hears the page: the page itself is no element of its own, and the figures
// are one unnamed group holding each cell's value and title as two texts, cell by cell.
TEST_F(PassportPageViews, TheFiguresAreAGroupOfTheirCellsTextsAndThePageHasNoNameOfItsOwn) {
    // The answer is finished first, so that the figures are at rest and the values read from the
    // view model below are the ones drawn.
    askAndPresentTheAnsweringAgent();
    finishTheAnswer();
    capture(false, "qml/passport/AgentPassportView.qml",
            {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* stats =
                    testing_render::itemNamed(&root, QStringLiteral("agent-passport-stats"));
                ASSERT_NE(stats, nullptr);
                QAccessibleInterface* group = nullptr;
                // Walks the accessibility tree from the window with a stack. The last child is
                // taken first, which does not matter here: this walk looks for the group and for
                // the page, and the order of the texts is read from the group itself afterwards.
                std::vector<QAccessibleInterface*> pending{
                    QAccessible::queryAccessibleInterface(&window)};
                while (!pending.empty()) {
                    QAccessibleInterface* face = pending.back();
                    pending.pop_back();
                    ASSERT_NE(face, nullptr);
                    // Checked for each element reached, so the page fails wherever in the tree it
                    // turns up.
                    EXPECT_NE(face->object(), &root) << "the page is an element";
                    if (face->object() == stats)
                        group = face;
                    for (int i = 0; i < face->childCount(); ++i)
                        pending.push_back(face->child(i));
                }
                ASSERT_NE(group, nullptr) << "the figures are not in the tree";
                EXPECT_EQ(group->role(), QAccessible::Grouping);
                EXPECT_TRUE(group->text(QAccessible::Name).isEmpty());
                // Values and the tokens title are taken from the view model, so the test fixes
                // their order and their split into texts but not the figures themselves. Each cell
                // gives its value first and then its title.
                const std::vector<QString> expected{
                    passport.effortValue(), QStringLiteral("Efforts (hours)"),
                    passport.tokensValue(), passport.tokensTitle(),
                    passport.sessionsValue(), QStringLiteral("Sessions")};
                std::vector<QString> heard;
                for (int i = 0; i < group->childCount(); ++i) {
                    QAccessibleInterface* text = group->child(i);
                    EXPECT_EQ(text->role(), QAccessible::StaticText);
                    // A text with children would be heard as a container, so each must be a leaf.
                    EXPECT_EQ(text->childCount(), 0);
                    heard.push_back(text->text(QAccessible::Name));
                }
                // The vectors are compared whole, so an extra element in the group fails as well
                // as a missing or swapped one.
                EXPECT_EQ(heard, expected);
            });
}

// The tabs are plain buttons: held down, a tab keeps its size and opacity; let go, the page
// shows it. A screen reader hears each as a tab by its title, the shown one selected.
TEST_F(PassportPageViews, ATabHeldDownKeepsItsLookAndAClickShowsIt) {
    askAndPresentTheAnsweringAgent();
    finishTheAnswer();
    // The starting tab is fixed first. If the page opened on Skills or Memory, the clicks below
    // could do nothing and still seem to work.
    ASSERT_EQ(passport.tab(), QStringLiteral("Overview"));
    // Made before the window, as in the working ring's test, so that the held-down look is judged
    // under stepped time.
    testing_render::SteppedAnimations animations;
    capture(false, "qml/passport/AgentPassportView.qml",
            {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // The loop follows the view model's own list, so a tab added there without an item
                // on the page fails here. The selected state is compared for each tab, which shows
                // that the others are not selected as well as that the current one is.
                for (const QString& name : passport.tabs()) {
                    QQuickItem* tab =
                        testing_render::itemNamed(&root, "agent-passport-tab-" + name);
                    ASSERT_NE(tab, nullptr) << name.toStdString();
                    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tab);
                    ASSERT_NE(face, nullptr);
                    EXPECT_EQ(face->role(), QAccessible::PageTab);
                    EXPECT_EQ(face->text(QAccessible::Name), name);
                    EXPECT_EQ(face->state().selected, name == passport.tab()) << name.toStdString();
                }
                QQuickItem* skills = testing_render::itemNamed(&root, "agent-passport-tab-Skills");
                ASSERT_NE(skills, nullptr);
                // The helper presses, compares and lets go. The release completes a click, which
                // is why the page is expected to show Skills on the next check without another
                // click.
                EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *skills,
                                                                  animations.driver));
                EXPECT_EQ(passport.tab(), QStringLiteral("Skills"));
                QQuickItem* memory = testing_render::itemNamed(&root, "agent-passport-tab-Memory");
                ASSERT_NE(memory, nullptr);
                // Mouse events take whole points in window coordinates, so the tab's middle is
                // mapped to the scene and rounded.
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    memory->mapToScene(QPointF(memory->width() / 2, memory->height() / 2))
                        .toPoint());
                EXPECT_EQ(passport.tab(), QStringLiteral("Memory"));
                // The states are asked for again after the click, and both are looked at: the new
                // tab must gain the selection and the old one must lose it.
                EXPECT_TRUE(QAccessible::queryAccessibleInterface(memory)->state().selected);
                EXPECT_FALSE(QAccessible::queryAccessibleInterface(skills)->state().selected);
            });
}

// The run is ended and the tab chosen before the window opens, so the page is drawn with its
// notices from the start. The notices wanted are taken from the view model and compared with those
// found on the page.
TEST_F(PassportPageViews, AnAuthorizationSectionThatCannotListIsItsTruthStateNotice) {
    askAndPresentTheAnsweringAgent();
    finishTheAnswer();
    passport.selectTab(QStringLiteral("Auths"));
    for (const bool dark : {false, true})
        save(capture(dark, "qml/passport/AgentPassportView.qml",
                     {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
                     [&](QQuickWindow& window, QQuickItem&) {
                         // Nothing here answers requirements or grants: both sections say why.
                         const auto rows = passport.authorizations()->rows();
                         // Other kinds of row are passed over; a notice row's value is its title.
                         std::vector<std::string> titles;
                         for (const auto& row : rows)
                             if (row.form == PassportRowForm::Form::Notice)
                                 titles.push_back(row.value.toStdString());
                         // Guards the comparison below. With no notice rows and nothing drawn, two
                         // empty lists would be equal and the test would pass without having seen
                         // a notice.
                         ASSERT_EQ(titles.size(), 2u);
                         std::vector<std::string> drawn;
                         // Searched from the window's content item in tree order. The comparison
                         // is of ordered lists, so the notices must stand in the order of the
                         // sections, and a notice drawn twice fails.
                         for (QQuickItem* item : testing_render::itemTree(window.contentItem()))
                             if (item->objectName() == "notice-title" && item->isVisible())
                                 drawn.push_back(item->property("text").toString().toStdString());
                         EXPECT_EQ(drawn, titles)
                             << "one notice per section, titled as the section says";
                     }),
             dark ? QStringLiteral("passport-authorizations-dark")
                  : QStringLiteral("passport-authorizations-light"));
}

// The readiness chips two a line, each line laid out on its own: a line's second chip starts 8
// after its own first chip (not under the wider of two first chips), the second line 8 below the
// first. A screen reader hears the four chips in order inside the "Readiness" group.
TEST_F(PassportPageViews, EachReadinessLineLaysOutItsOwnTwoChips) {
    askAndPresentTheAnsweringAgent();
    finishTheAnswer();
    save(capture(false, "qml/passport/AgentPassportView.qml",
                 {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     // The order matters twice: titles 0 and 1 are the first line and 2 and 3 the
                     // second, and the same list is the order expected from the screen reader.
                     const QStringList titles{"Agent runtime", "Connectors", "Skill tools",
                                              "Direct message"};
                     std::vector<QRectF> boxes;
                     for (const QString& title : titles) {
                         QQuickItem* chip =
                             testing_render::itemNamed(&root, "agent-passport-chip:" + title, true);
                         ASSERT_NE(chip, nullptr) << title.toStdString();
                         // All boxes are in the page's coordinates, so chips on different lines
                         // can be compared directly.
                         boxes.push_back(testing_render::boxIn(&root, chip));
                     }
                     // The first chips of the two lines differ in width, so one grid would show it.
                     ASSERT_GT(boxes[0].width(), boxes[2].width() + 1);
                     // The loop takes chips 0 and 1, then 2 and 3. Say the first chips start at 24
                     // and are 120 and 100 wide: their neighbours must start at 152 and at 132. A
                     // shared grid column would put both at 152, and the second line would fail
                     // with a gap of 28.
                     for (const int first : {0, 2}) {
                         const QRectF& lead = boxes[first];
                         const QRectF& next = boxes[first + 1];
                         // Both lines begin at the same left edge; for the first line this
                         // compares the chip with itself.
                         EXPECT_NEAR(lead.left(), boxes[0].left(), 0.01);
                         EXPECT_NEAR(next.left() - lead.right(), 8, 0.01)
                             << titles[first].toStdString();
                         EXPECT_NEAR(next.center().y(), lead.center().y(), 0.01);
                     }
                     // Measured from the bottom of the first line to the top of the second, so it
                     // is the free space between them and not the distance between their tops.
                     EXPECT_NEAR(boxes[2].top() - boxes[0].bottom(), 8, 0.01);

                     QQuickItem* strip =
                         testing_render::itemNamed(&root, "agent-passport-readiness");
                     ASSERT_NE(strip, nullptr);
                     QAccessibleInterface* group = nullptr;
                     std::vector<QAccessibleInterface*> pending{
                         QAccessible::queryAccessibleInterface(&window)};
                     // The walk ends once the strip's element is found. The children that are
                     // pushed in that last round are not visited.
                     while (!pending.empty() && !group) {
                         QAccessibleInterface* face = pending.back();
                         pending.pop_back();
                         if (face->object() == strip)
                             group = face;
                         for (int i = 0; i < face->childCount(); ++i)
                             pending.push_back(face->child(i));
                     }
                     ASSERT_NE(group, nullptr);
                     EXPECT_EQ(group->role(), QAccessible::Grouping);
                     EXPECT_EQ(group->text(QAccessible::Name), "Readiness");
                     QStringList heard;
                     for (int i = 0; i < group->childCount(); ++i)
                         heard << group->child(i)->text(QAccessible::Name);
                     // The group's children are the chips themselves: a symbol or a wrapper
                     // exposed between them would add a name and break the equality.
                     EXPECT_EQ(heard, titles);
                 }),
         QStringLiteral("passport-readiness"));
}

// The header's message and close circles are black 5 % in the light appearance and white 8 % in
// the dark one, and each readiness chip is edged black 10 % / white 19 %: on the white page a
// dark circle is drawn no darker than the page around it.
TEST_F(PassportPageViews, TheHeaderCirclesAndChipEdgesFollowTheAppearance) {
    askAndPresentTheAnsweringAgent();
    finishTheAnswer();
    for (const bool dark : {false, true})
        save(capture(
                 dark, "qml/passport/AgentPassportView.qml",
                 {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     // Splits the ink into hue and strength. The mask drops the alpha byte of the
                     // packed colour, leaving pure white or pure black to compare exactly; alpha
                     // is compared apart. The slack of 0.004 is about one step of 255, so 0.05,
                     // which 8 bits hold as 13/255 or 0.051, passes.
                     const auto expectInk = [&](const QColor& ink, double light, double darkAlpha,
                                                const char* what) {
                         EXPECT_EQ(ink.rgb() & 0xFFFFFF, dark ? 0xFFFFFFu : 0x000000u)
                             << what << " dark " << dark;
                         EXPECT_NEAR(ink.alphaF(), dark ? darkAlpha : light, 0.004)
                             << what << " dark " << dark;
                     };
                     const QImage drawn = window.grabWindow();
                     // The scale is taken from the picture itself: a window 720 wide grabbed as
                     // 1440 pixels gives 2.
                     const qreal scale = drawn.width() / qreal(window.width());
                     // Maps a point of the item to the scene and then to a pixel, and reduces it
                     // to one grey value, so lighter and darker can be compared as plain numbers.
                     const auto gray = [&](QQuickItem* item, QPointF at) {
                         const QPoint p = (item->mapToScene(at) * scale).toPoint();
                         return qGray(drawn.pixel(p));
                     };
                     for (const char* name : {"agent-passport-message", "agent-passport-close"}) {
                         QQuickItem* button = testing_render::itemNamed(&root, name, true);
                         ASSERT_NE(button, nullptr) << name;
                         // The circle is the button's background item, reached through the
                         // property because the button itself carries no fill to read.
                         auto* circle = button->property("background").value<QQuickItem*>();
                         ASSERT_NE(circle, nullptr) << name;
                         // The ink is checked for both buttons before the loop skips one; the skip
                         // applies to the drawn pixels alone.
                         expectInk(circle->property("color").value<QColor>(), 0.05, 0.08, name);
                         // Inside the circle beside the symbol, against the box's corner outside
                         // it (the message button is drawn dimmed while it is unavailable).
                         if (std::string_view(name) != "agent-passport-close")
                             continue;
                         // The first point is 4 in from the left at mid-height, within the circle.
                         // The second is half a point from the box's corner, which a circle leaves
                         // uncovered, so it shows the page behind.
                         const int inside = gray(button, {4, button->height() / 2});
                         const int outside = gray(button, {0.5, 0.5});
                         // White over the dark page cannot make it darker, and 1 is allowed for
                         // rounding. On a white page, black at 5 % turns 255 into about 242, a
                         // drop of 13, so a drop of at least 8 tells a drawn circle from none.
                         if (dark)
                             EXPECT_GE(inside, outside - 1) << name;
                         else
                             EXPECT_LE(inside, outside - 8) << name;
                     }
                     for (const QString title : {"Agent runtime", "Direct message"}) {
                         QQuickItem* chip =
                             testing_render::itemNamed(&root, "agent-passport-chip:" + title, true);
                         ASSERT_NE(chip, nullptr) << title.toStdString();
                         // The border is a grouped property, an object with its own colour, so it
                         // is read in two steps.
                         expectInk(chip->property("border")
                                       .value<QObject*>()
                                       ->property("color")
                                       .value<QColor>(),
                                   0.10, 0.19, "chip edge");
                     }
                 }),
             dark ? QStringLiteral("passport-header-dark") : QStringLiteral("passport-header"));
}

// A listed section is one container named by its announcement, holding its heading, message,
// connector rows, next step and "Checked" line 8 apart; a row is title, detail and status 2
// apart, read as one element that includes the status.
TEST_F(PassportPageViews, AListedSectionHoldsItsRowsEightApartAndEachRowIsOneElement) {
    askAndPresentTheAnsweringAgent();
    finishTheAnswer();
    // Built with both halves unavailable to get a complete panel, whose first section is then
    // overwritten by hand. The second keeps its unavailable state, so the listed section is not
    // the only one on the tab.
    AgentAuthorizationPresentation panel(
        FeatureState<AgentRequirementDeclaration>::unavailable(AvailabilityReason::notLaunched),
        FeatureState<WorkspaceConnectorGrants>::unavailable(AvailabilityReason::notLaunched));
    using Kind = AgentAuthorizationPresentation::Section::Kind;
    auto& listed = panel.sections[0];
    listed.kind = Kind::listed;
    listed.message = "This agent requires these connectors.";
    listed.nextStep = "A workspace owner or admin can grant a connector.";
    listed.verifiedAt = testing_workspace::kReference;
    listed.announcement = "This agent requires two connectors.";
    // The first row has a status and the second has none, so both forms of a row are laid out. The
    // three-line measurements below use the first for that reason.
    listed.rows.push_back({"github", "GitHub", "Reads repositories.", "Connected"});
    listed.rows.push_back({"linear", "Linear", "Files issues.", std::nullopt});
    // The rows go through the same conversion, authorizationRows(), and into the passport's own
    // list, so the tab gets them as it would get real ones.
    passport.authorizations()->apply(authorizationRows(panel));
    // The tab is drawn without the page around it, so its three inks are passed in. Plain black
    // will do, as nothing below looks at colour.
    const QColor ink(Qt::black);
    capture(
        false, "qml/passport/PassportAuthorizationsTab.qml",
        {{"viewModel", QVariant::fromValue(&passport)},
         {"ink", ink},
         {"inkSecondary", ink},
         {"inkTertiary", ink}},
        {600, 900}, {}, [&](QQuickWindow&, QQuickItem& root) {
            // The first visible section in tree order is kept, which is the listed one, as it is
            // the panel's first.
            QQuickItem* section = nullptr;
            for (QQuickItem* item : testing_render::itemTree(&root))
                if (item->objectName() == "agent-passport-section" && item->isVisible() && !section)
                    section = item;
            ASSERT_NE(section, nullptr);
            QAccessibleInterface* container = QAccessible::queryAccessibleInterface(section);
            ASSERT_NE(container, nullptr);
            EXPECT_EQ(container->text(QAccessible::Name), listed.announcement.c_str());

            // Everything of the section lies inside it.
            std::vector<QQuickItem*> rows;
            QQuickItem* checked = nullptr;
            // The search starts at the section, not at the tab. Finding the rows and the "Checked"
            // line here is itself the proof that they lie inside the container.
            for (QQuickItem* item : testing_render::itemTree(section)) {
                if (item->objectName() == "agent-passport-connector" && item->isVisible())
                    rows.push_back(item);
                if (item->objectName() == "agent-passport-checked" && item->isVisible())
                    checked = item;
            }
            ASSERT_EQ(rows.size(), 2u);
            ASSERT_NE(checked, nullptr) << "the Checked line inside its section";
            const auto box = [&](QQuickItem* item) { return testing_render::boxIn(&root, item); };
            // Heading, message, first row: 8 apart.
            std::vector<QQuickItem*> shown;
            // Items without height, such as a repeater or an empty line, would shift the count.
            // With them dropped, the first two shown are the heading and the message.
            for (QQuickItem* child : section->childItems())
                if (child->isVisible() && child->height() > 0)
                    shown.push_back(child);
            ASSERT_GE(shown.size(), 3u);
            EXPECT_NEAR(box(shown[1]).top() - box(shown[0]).bottom(), 8, 0.5);
            // The first connector is compared in the tab's coordinates, so it does not matter
            // whether the rows are direct children of the section or sit in a holder of their own.
            EXPECT_NEAR(box(rows[0]).top() - box(shown[1]).bottom(), 8, 0.5);
            EXPECT_NEAR(box(rows[1]).top() - box(rows[0]).bottom(), 8, 0.5);
            // Inside a row: 2 apart.
            std::vector<QQuickItem*> lines;
            // The visible children in order are title, detail and status. Exactly three are
            // required, so a status drawn elsewhere or a stray item fails before the gaps are
            // measured.
            for (QQuickItem* child : rows[0]->childItems())
                if (child->isVisible())
                    lines.push_back(child);
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_NEAR(box(lines[1]).top() - box(lines[0]).bottom(), 2, 0.5);
            EXPECT_NEAR(box(lines[2]).top() - box(lines[1]).bottom(), 2, 0.5);
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(rows[0]);
            ASSERT_NE(row, nullptr);
            // The three parts are joined with a comma and a space, and the detail keeps its own
            // full stop, hence "repositories., Connected".
            EXPECT_EQ(row->text(QAccessible::Name), "GitHub, Reads repositories., Connected");
            // Read inside its section's container.
            bool inside = false;
            // Climbs from the row through its accessible parents until it meets the section or
            // runs out. Any number of elements may stand between, so the row need not be a direct
            // child.
            for (QAccessibleInterface* up = row->parent(); up && !inside; up = up->parent())
                inside = up->object() == section;
            EXPECT_TRUE(inside);
            // The expected text is formatted by the same function from the same instant, so the
            // check does not depend on how a date is written.
            EXPECT_EQ(checked->property("text").toString().toStdString(),
                      "Checked " + text::shortDateTime(testing_workspace::kReference));
        });
}

// The "Agent" badge in (0.24, 0.44, 0.90) on the passport and on the profile card, in both
// appearances; the card's skills pill edged black 10 % in light appearance, white 19 % in dark;
// the passport's tab track black 4 % in light, white 6.4 % in dark.
TEST_F(PassportPageViews,
       TheAgentBadgeIsTheDesignsBlueAndThePillEdgeAndTabTrackFollowTheAppearance) {
    // The agent is the lead of the second department, looked up by name among the members. The
    // member is copied, since it is presented twice: on the passport and then on the card.
    const auto& lead = AgentOrgCatalog::departments().at(1).lead.name;
    std::optional<WorkspaceMember> agent;
    for (const auto& member : store->members())
        if (member.isAgent && member.name == lead)
            agent = member;
    ASSERT_TRUE(agent.has_value());
    // Found by its text and not by an object name, so one search serves both the passport and the
    // card. An item without a text property reads as an empty string and is passed over; null
    // means that no badge is shown.
    const auto badgeIn = [](QQuickItem& root) -> QQuickItem* {
        for (QQuickItem* item : testing_render::itemTree(&root))
            if (item->isVisible() && item->property("text").toString() == "Agent")
                return item;
        return nullptr;
    };
    // The slack is 0.005, half of that used for the activity colours and just over one step of
    // 255, so a neighbouring blue is not taken for this one.
    const auto isBlue = [](const QColor& c, double r, double g, double b) {
        return std::abs(c.redF() - r) < 0.005 && std::abs(c.greenF() - g) < 0.005 &&
               std::abs(c.blueF() - b) < 0.005;
    };
    const auto isBadgeBlue = [&](const QColor& c) { return isBlue(c, 0.24, 0.44, 0.90); };
    store->setPresentedPassportAgent(*agent);
    for (const bool dark : {false, true})
        capture(dark, "qml/passport/AgentPassportView.qml",
                {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
                [&](QQuickWindow&, QQuickItem& root) {
                    QQuickItem* badge = badgeIn(root);
                    ASSERT_NE(badge, nullptr);
                    EXPECT_TRUE(isBadgeBlue(badge->property("color").value<QColor>())) << dark;
                    // The tabs' track: black 4 % in light appearance, white 6.4 % in dark.
                    QQuickItem* tabs = testing_render::itemNamed(&root, "agent-passport-tabs");
                    ASSERT_NE(tabs, nullptr);
                    const QColor track = tabs->property("color").value<QColor>();
                    // Colour and strength are checked apart: with alpha masked off, the ink must
                    // be exactly white or black. In 8 bits 6.4 % is held as 16/255, or 0.063,
                    // which is within the 0.003 allowed on the next line.
                    EXPECT_EQ(track.rgb() & 0xFFFFFF, dark ? 0xFFFFFFu : 0x000000u) << dark;
                    EXPECT_NEAR(track.alphaF(), dark ? 0.064 : 0.04, 0.003) << dark;
                });
    // The passport is closed before the card is presented, so the second half of the test looks at
    // the card with no passport open beneath it.
    passport.close();
    AgentProfileOverlayViewModel card(WorkspacePassportStore::over(store), nullptr, statistics);
    store->setPresentedAgentProfile(*agent);
    for (const bool dark : {false, true})
        capture(
            dark, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(&card)}}, {700, 620}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                QQuickItem* badge = badgeIn(root);
                ASSERT_NE(badge, nullptr);
                EXPECT_TRUE(isBadgeBlue(badge->property("color").value<QColor>())) << dark;
                QQuickItem* pill = testing_render::itemNamed(&root, "agent-profile-skills");
                ASSERT_NE(pill, nullptr);
                ASSERT_TRUE(pill->isVisible());
                const QColor edge =
                    pill->property("border").value<QObject*>()->property("color").value<QColor>();
                // Red is enough to tell the two edges apart, since the edge is either black or
                // white. The alpha is then checked against the share for this appearance.
                EXPECT_NEAR(edge.redF(), dark ? 1.0 : 0.0, 0.01);
                EXPECT_NEAR(edge.alphaF(), dark ? 0.19 : 0.10, 0.005) << dark;
            });
}

// As a screen reader hears the profile card: the badge by its text, "Agent" (its tooltip says
// where it leads), and no element that joins a work figure to its label.
TEST_F(PassportPageViews, TheCardsBadgeIsHeardAsAgentAndNoElementJoinsAFigureToItsLabel) {
    // Held for the whole test, so the tree is built and walked while a screen reader counts as
    // present.
    const testing_workspace::ScreenReaderOn screenReader;
    AgentProfileOverlayViewModel card(WorkspacePassportStore::over(store), nullptr, statistics);
    ASSERT_NO_FATAL_FAILURE(presentTheFirstAgentsProfile());
    capture(false, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(&card)}}, {700, 620}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* badge = testing_render::itemNamed(&root, "agent-profile-badge");
                ASSERT_NE(badge, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(badge);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::Button);
                EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Agent"));
                QStringList heard;
                // Gathers the name of each element reached from the window, not just of those on
                // the card, so a joined figure is found wherever it is exposed.
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& each) { heard << each.text(QAccessible::Name); });
                // Shows that the walk reached the card. With an empty list the loop below would
                // have nothing to reject and would pass.
                ASSERT_TRUE(heard.contains(QStringLiteral("Agent")));
                for (const QString& name : heard) {
                    // The space before the word is what marks a joined name: "12 Efforts" is
                    // rejected, while the label "Efforts" by itself is allowed.
                    EXPECT_FALSE(name.endsWith(QStringLiteral(" Efforts"))) << name.toStdString();
                    EXPECT_FALSE(name.endsWith(QStringLiteral(" Tokens"))) << name.toStdString();
                }
            });
}

// The card's round buttons take the pointer on their circle or capsule only: a click in a corner
// of the passport button's box opens nothing, one inside its capsule opens the passport.
TEST_F(PassportPageViews, TheCardsButtonsTakeThePointerOnTheirShapeAlone) {
    AgentProfileOverlayViewModel card(WorkspacePassportStore::over(store), nullptr, statistics);
    ASSERT_NO_FATAL_FAILURE(presentTheFirstAgentsProfile());
    capture(false, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(&card)}}, {700, 620}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // Asks each button's own hit test, with no pointer involved. In a circle 32
                // across, (1, 1) lies about 21 from the centre, beyond the radius of 16, while the
                // middle of the top edge lies 15 from it and is inside. This tells a round shape
                // from a full box and also from one that is merely smaller.
                for (const char* name : {"agent-profile-options", "agent-profile-badge",
                                         "agent-profile-passport", "agent-profile-message"}) {
                    SCOPED_TRACE(name);
                    QQuickItem* button = testing_render::itemNamed(&root, name);
                    ASSERT_NE(button, nullptr);
                    ASSERT_GT(button->width(), 0);
                    const qreal w = button->width();
                    const qreal h = button->height();
                    EXPECT_FALSE(button->contains({1, 1}));
                    EXPECT_FALSE(button->contains({w - 1, h - 1}));
                    EXPECT_TRUE(button->contains({w / 2, h / 2}));
                    EXPECT_TRUE(button->contains({w / 2, 1}));
                }
                QQuickItem* passport = testing_render::itemNamed(&root, "agent-profile-passport");
                // The same rule with real clicks, which travel through the window. The corner
                // comes first because the second click opens the passport, after which an empty
                // state could no longer be shown.
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  passport->mapToScene(QPointF(2, 2)).toPoint());
                EXPECT_FALSE(store->presentedPassportAgent());
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    passport->mapToScene(QPointF(passport->width() / 2, passport->height() / 2))
                        .toPoint());
                EXPECT_TRUE(store->presentedPassportAgent());
            });
}

// The profile card is a dialog named by the agent's name for a screen reader. Each work figure and
// its label sit on one baseline, 6 apart, as drawn: the lowest row of ink of the figure and of the
// label (neither has a descender) is the same row.
TEST_F(PassportPageViews,
       TheProfileCardIsADialogNamedByItsAgentAndEachFigureSitsOnItsLabelsBaseline) {
    const testing_workspace::ScreenReaderOn screenReader;
    AgentProfileOverlayViewModel card(WorkspacePassportStore::over(store), nullptr, statistics);
    ASSERT_NO_FATAL_FAILURE(presentTheFirstAgentsProfile());
    // A dash floats at mid-height, so its lowest ink would lie above the baseline and the
    // comparison of feet would fail for a correct layout. Both figures must therefore be numbers.
    ASSERT_NE(card.effortValue(), QStringLiteral("\u2014")) << "a figure without ink at its foot";
    ASSERT_NE(card.tokensValue(), QStringLiteral("\u2014"));
    for (const bool dark : {false, true})
        capture(
            dark, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(&card)}}, {700, 620}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* cardItem = testing_render::itemNamed(&root, "agent-profile-card");
                ASSERT_NE(cardItem, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(cardItem);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::Dialog);
                EXPECT_EQ(face->text(QAccessible::Name), card.name());
                // Without this, a card whose name was lost in both places would pass the
                // comparison above.
                EXPECT_FALSE(card.name().isEmpty());
                const QImage shot = window.grabWindow();
                const qreal ratio = shot.devicePixelRatio();
                // One pixel near the card's lower left corner, 14 in from both sides, is taken as
                // the colour of the paper. Ink is then whatever differs from it, so the same
                // search works in the light and the dark appearance.
                const QColor paper = shot.pixelColor(
                    (cardItem->mapToScene(QPointF(14, cardItem->height() - 14)) * ratio)
                        .toPoint());
                // The lowest pixel row, in scene points, where the text's box holds ink.
                const auto inkFoot = [&](QQuickItem* text) {
                    // The text's box is turned into pixels, widened to whole ones and cut to the
                    // picture, so the scan does not read outside the image.
                    const QRect box =
                        QRectF(text->mapToScene(QPointF()) * ratio,
                               QSizeF(text->width(), text->height()) * ratio)
                            .toAlignedRect()
                            .intersected(shot.rect());
                    // Goes up from the bottom row and stops at the first pixel that differs by
                    // more than 60 of 255 in lightness; fainter smoothing at the edges of letters
                    // is passed over. At a ratio of 2, pixel row 301 is returned as 150.5 points.
                    for (int y = box.bottom(); y >= box.top(); --y)
                        for (int x = box.left(); x <= box.right(); ++x) {
                            const QColor c = shot.pixelColor(x, y);
                            if (std::abs(c.lightness() - paper.lightness()) > 60)
                                return y / ratio;
                        }
                    // Stands for no ink at all. The assertions on both feet require a value above
                    // 0, so two blank texts cannot agree with each other.
                    return -1.0;
                };
                for (const char* id : {"effort", "tokens"}) {
                    SCOPED_TRACE(std::string(id) + (dark ? " dark" : " light"));
                    QQuickItem* stat = testing_render::itemNamed(
                        &root, QStringLiteral("agent-profile-stat-") + QString::fromUtf8(id));
                    ASSERT_NE(stat, nullptr);
                    QQuickItem* figure = nullptr;
                    QQuickItem* label = nullptr;
                    // Children without text are passed over. The first one with text becomes the
                    // figure and the next one the label, so the order of the children in the stat
                    // carries meaning here.
                    for (QQuickItem* child : stat->childItems()) {
                        if (child->property("text").toString().isEmpty())
                            continue;
                        (figure ? label : figure) = child;
                    }
                    ASSERT_TRUE(figure && label);
                    // A text's baseline offset is counted from its own top, so it is mapped to the
                    // scene before the two, which may differ in font size and position, are
                    // compared.
                    const auto baseline = [](QQuickItem* text) {
                        return text->mapToScene(QPointF(0, text->baselineOffset())).y();
                    };
                    EXPECT_NEAR(baseline(label), baseline(figure), 0.01);
                    // The gap runs from the right end of the figure's box to the left of the
                    // label's box.
                    const QPointF figureEnd = figure->mapToScene(QPointF(figure->width(), 0));
                    EXPECT_NEAR(label->mapToScene(QPointF()).x() - figureEnd.x(), 6, 0.01);
                    const double figureFoot = inkFoot(figure);
                    const double labelFoot = inkFoot(label);
                    ASSERT_GT(figureFoot, 0);
                    ASSERT_GT(labelFoot, 0);
                    // One pixel is allowed, which is half a point at a ratio of 2. This checks the
                    // drawn letters, where the comparison above checks the layout's own baselines.
                    EXPECT_LE(std::abs(figureFoot - labelFoot), 1.0 / ratio)
                        << figure->property("text").toString().toStdString() << " at "
                        << figureFoot << ", "
                        << label->property("text").toString().toStdString() << " at "
                        << labelFoot;
                }
                save(shot, QStringLiteral("agent-profile-figures-%1").arg(dark ? "dark" : "light"));
            });
}

// The heatmap draws the grid it is given, whatever its size: here 3 rows of 5 days, one row per
// week 3 apart, each day its square in the tint by its share of the busiest day, and each day
// heard by its index counted row by row against the first row's length.
TEST(PassportHeatmap, DrawsAGridOfAnySizeRowByRow) {
    const testing_workspace::ScreenReaderOn screenReader;
    // There is no fixture here, so the test builds what the design theme needs. The theme is
    // attached before the component is created, because the heatmap's bindings are evaluated on
    // creation. The engine is declared ahead of the component and the object, so it is destroyed
    // after them.
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(&engine);
    // The sample is given as text with an address in the passport folder of the module. QML looks
    // for unknown types beside the document, and that is how ActivityHeatmap is found without an
    // import.
    component.setData(R"(
        import QtQuick
        ActivityHeatmap {
            x: 20
            y: 20
            grid: [[0, 0.5, 1, 0, 0], [0, 0, 0, 0, 0.25], [1, 0, 0, 0, 0]]
            tint: "#0000ff"
            label: "Three weeks"
            dayLabel: index => "day " + index
        })",
                      QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/passport/HeatmapSample.qml")));
    // On an error in the sample create() gives null, the cast stays null, and the assertion prints
    // the component's own error text.
    std::unique_ptr<QObject> object(component.create());
    auto* heatmap = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(heatmap, nullptr) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(360, 200);
    window.setColor(Qt::white);
    // This sets the visual parent alone; the heatmap is still owned by the pointer above.
    heatmap->setParentItem(window.contentItem());
    window.show();
    // The grab below needs a window that has been exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    std::vector<QQuickItem*> rows;
    for (QQuickItem* item : testing_render::itemTree(heatmap))
        if (item->objectName() == "agent-passport-heatmap-row")
            rows.push_back(item);
    ASSERT_EQ(rows.size(), 3u);
    // A side is about 18.35, the same for any grid, so a row or column begins 21.35 after the one
    // before it: the third row is at about 42.71 and the fifth column at about 85.41.
    const double side = 312.0 / 17;
    const QImage shot = window.grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    // The same numbers as the grid in the sample, so the two must be changed together.
    const double values[3][5] = {{0, 0.5, 1, 0, 0}, {0, 0, 0, 0, 0.25}, {1, 0, 0, 0, 0}};
    for (int row = 0; row < 3; ++row) {
        std::vector<QQuickItem*> cells;
        // Filtered by name because a repeater is itself a visual child of the row and would be
        // counted as a day.
        for (QQuickItem* item : rows[row]->childItems())
            if (item->objectName() == "agent-passport-heatmap-cell")
                cells.push_back(item);
        ASSERT_EQ(cells.size(), 5u) << row;
        EXPECT_NEAR(rows[row]->y(), row * (side + 3), 0.01);
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            QQuickItem* cell = cells[column];
            EXPECT_NEAR(cell->width(), side, 1e-9);
            EXPECT_NEAR(cell->x(), column * (side + 3), 0.01);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(cell);
            ASSERT_NE(face, nullptr);
            // The second row's last day is 1 x 5 + 4, so it is heard as "day 9".
            EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("day %1").arg(row * 5 + column));
            // The middle of the square as drawn on white: the tint at 0.26 + 0.64 x the value, or
            // the faint empty fill.
            const QColor drawn = shot.pixelColor(
                (cell->mapToScene(QPointF(side / 2, side / 2)) * ratio).toPoint());
            // The colour is worked out as paint over white. A value of 0.5 gives an alpha of 0.58:
            // red falls to about 107 while blue stays at 255. An empty day is black at 0.035,
            // about 246 in both channels. Red thus measures the strength and blue tells the tint
            // from the empty fill; 3 steps are allowed for rounding.
            const double v = values[row][column];
            const double alpha = v > 0 ? 0.26 + 0.64 * v : 0.035;
            const QColor ink = v > 0 ? QColor(0, 0, 255) : QColor(0, 0, 0);
            EXPECT_NEAR(drawn.red(), 255 * (1 - alpha) + ink.red() * alpha, 3);
            EXPECT_NEAR(drawn.blue(), 255 * (1 - alpha) + ink.blue() * alpha, 3);
        }
    }
    // The heatmap as a whole is a group that carries the label, while its days are named one by
    // one inside it.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(heatmap);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Three weeks"));
    save(shot, QStringLiteral("passport-heatmap-three-by-five"));
}

// What a popup or the page shows with this text, if anything.
QQuickItem* shownText(QQuickWindow& window, const QString& text) {
    // The search covers the whole window and not just the page, since a popup is placed outside
    // the page's own items. The text must match exactly, and an item that exists but is hidden
    // does not count.
    for (QQuickItem* item : testing_render::itemTree(window.contentItem()))
        if (item->isVisible() && item->property("text").toString() == text)
            return item;
    return nullptr;
}

TEST_F(PassportPageViews, OnlyARunnableSkillAttachesAndEveryRowSaysWhyOnHover) {
    // A roster agent: its skills come from the roster.
    const auto& lead = AgentOrgCatalog::departments().at(1).lead.name;
    // If no member is that lead, nothing is presented, and the assertion after the loop says so.
    for (const auto& member : store->members())
        if (member.isAgent && member.name == lead)
            store->setPresentedPassportAgent(member);
    ASSERT_TRUE(passport.presented());
    passport.selectTab(QStringLiteral("Skills"));
    // The rows come from the view model, and the test picks one of each kind by its state, so it
    // does not depend on which skills the roster gives this agent.
    const auto& rows = passport.skillRows();
    const auto runnable = std::find_if(
        rows.begin(), rows.end(), [](const PassportSkillRow& r) { return r.truth.isRunnable(); });
    const auto dimmed = std::find_if(rows.begin(), rows.end(), [](const PassportSkillRow& r) {
        return r.truth.kind == SkillRowTruth::Kind::toolOutOfReach;
    });
    ASSERT_NE(runnable, rows.end());
    ASSERT_NE(dimmed, rows.end()) << "no connector is mounted here";
    testing_render::SteppedAnimations animations;
    capture(
        false, "qml/passport/AgentPassportView.qml",
        {{"viewModel", QVariant::fromValue(&passport)}}, {720, 1400}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            // Skill rows share one object name, so they are told apart by the name given to the
            // screen reader.
            const auto rowNamed = [&](const std::string& name) -> QQuickItem* {
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (item->objectName() == "agent-passport-skill" && item->isVisible() &&
                        item->property("accessibleName").toString().toStdString() == name)
                        return item;
                return nullptr;
            };
            QQuickItem* off = rowNamed(dimmed->name);
            QQuickItem* on = rowNamed(runnable->name);
            ASSERT_NE(off, nullptr);
            ASSERT_NE(on, nullptr);
            const auto centre = [&](QQuickItem* item) {
                return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            };
            // The dimmed row explains itself on hover and does nothing when clicked.
            QTest::mouseMove(&window, centre(off));
            // Help on hover need not be there at once, so the search is repeated for up to two
            // seconds while events are handled.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return shownText(window, QString::fromStdString(dimmed->helpText())); },
                2000))
                << "no explanation on hover";
            // The dimmed row is clicked first, while no skill is pending and the page is open. The
            // runnable row changes both, so the other order could not show that this click did
            // nothing.
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre(off));
            EXPECT_FALSE(store->pendingSkillID().has_value());
            EXPECT_TRUE(passport.presented());

            // Held down, the runnable row keeps its size; let go, it attaches.
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *on, animations.driver));
            // The helper's release was the click. It must have had both effects: the runnable
            // skill is the one pending in the store, and the passport is dismissed.
            EXPECT_EQ(store->pendingSkillID(), runnable->skillID);
            EXPECT_FALSE(passport.presented()) << "the page closes";
        });
}

// The department line and each readiness chip are a symbol beside its text on one centre line:
// the 10-point people symbol on the caption, the 11-point chip symbol on its label.
TEST_F(PassportPageViews, TheDepartmentAndChipSymbolsSitOnTheirTextsCentre) {
    const auto& lead = AgentOrgCatalog::departments().at(1).lead.name;
    // An agent from the organisation is needed here because the department line must have text;
    // the two assertions below fail early if the agent or its department is missing.
    for (const auto& member : store->members())
        if (member.isAgent && member.name == lead)
            store->setPresentedPassportAgent(member);
    ASSERT_TRUE(passport.presented());
    ASSERT_FALSE(passport.departmentLine().isEmpty());
    capture(false, "qml/passport/AgentPassportView.qml",
            {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                const auto box = [&](QQuickItem* item) { return testing_render::boxIn(&root, item); };
                QQuickItem* text = testing_render::itemNamed(&root, "agent-passport-department");
                QQuickItem* description =
                    testing_render::itemNamed(&root, "agent-passport-description");
                ASSERT_TRUE(text && description);
                // The symbol is the text's one sibling in its row.
                const auto besideIt = [](QQuickItem* item) -> QQuickItem* {
                    // Gives the first sibling that is not the item itself, or null when the item
                    // is alone in its row. It relies on the row holding nothing but the symbol and
                    // the text.
                    for (QQuickItem* sibling : item->parentItem()->childItems())
                        if (sibling != item)
                            return sibling;
                    return nullptr;
                };
                QQuickItem* icon = besideIt(text);
                ASSERT_NE(icon, nullptr);
                EXPECT_NEAR(box(icon).height(), 10, 0.01);
                // Centred to the pixel: a centre anchor rounds to whole points.
                EXPECT_NEAR(box(icon).center().y(), box(text).center().y(), 0.5);
                // The department line stands 6 below the description, measured between the two
                // text boxes.
                EXPECT_NEAR(box(text).top() - box(description).bottom(), 6, 0.01);
                for (const QString title :
                     {"Agent runtime", "Connectors", "Skill tools", "Direct message"}) {
                    SCOPED_TRACE(title.toStdString());
                    QQuickItem* chip =
                        testing_render::itemNamed(&root, "agent-passport-chip:" + title, true);
                    ASSERT_NE(chip, nullptr);
                    QQuickItem* label = nullptr;
                    // The label is searched for inside its chip, so the same words elsewhere on
                    // the page cannot be taken for it. Its symbol is then the sibling beside it.
                    for (QQuickItem* item : testing_render::itemTree(chip))
                        if (item->property("text").toString() == title)
                            label = item;
                    ASSERT_NE(label, nullptr);
                    QQuickItem* symbol = besideIt(label);
                    ASSERT_NE(symbol, nullptr);
                    EXPECT_NEAR(box(symbol).height(), 11, 0.01);
                    // Half a point is allowed for the rounding of a centre anchor: a label centred
                    // at 20.5 may have its symbol at 20 or 21.
                    EXPECT_NEAR(box(symbol).center().y(), box(label).center().y(), 0.5);
                }
            });
}

// The card's name has no line limit: a long one wraps beside the badge, whole, and the badge
// stays on the card, centred on the name's lines.
TEST_F(PassportPageViews, TheProfileCardWrapsALongName) {
    // The agent is made up here and is not among the store's members; the card shows whichever
    // member is presented. It is set before the view model is made, and the name is checked at
    // once, so a failure below is about the layout.
    WorkspaceMember agent;
    agent.id = Uuid::random();
    agent.isAgent = true;
    agent.name = "Wilhelmina Featherstonehaugh of the Quarterly Planning Desk";
    store->setPresentedAgentProfile(agent);
    AgentProfileOverlayViewModel card(WorkspacePassportStore::over(store), nullptr, statistics);
    ASSERT_EQ(card.name().toStdString(), agent.name);
    capture(false, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(&card)}}, {700, 620}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                QQuickItem* name = testing_render::itemNamed(&root, "agent-profile-name");
                QQuickItem* badge = testing_render::itemNamed(&root, "agent-profile-badge");
                QQuickItem* cardItem = testing_render::itemNamed(&root, "agent-profile-card");
                ASSERT_TRUE(name && badge && cardItem);
                // The two checks belong together. Two lines alone could still end in an ellipsis,
                // and an untruncated text alone could be a single line running off the card.
                EXPECT_GE(name->property("lineCount").toInt(), 2);
                EXPECT_FALSE(name->property("truncated").toBool());
                const QRectF text = testing_render::boxIn(&root, name);
                const QRectF mark = testing_render::boxIn(&root, badge);
                EXPECT_NEAR(mark.left() - text.right(), 10, 0.5);
                // The badge must end at least 28 before the card's right edge, with half a point
                // of slack. A name that grew instead of wrapping would push it past that line.
                EXPECT_LE(mark.right(), testing_render::boxIn(&root, cardItem).right() - 28 + 0.5);
                // Centred on the whole block of lines, so with two lines the badge sits between
                // them and not beside the first.
                EXPECT_NEAR(mark.center().y(), text.center().y(), 0.5);
            });
}

// A skill the agent lists twice is two rows, in the order listed, and the rows around it stay.
TEST_F(PassportPageViews, ASkillListedTwiceIsDrawnAsTwoRows) {
    const auto& lead = AgentOrgCatalog::departments().at(1).lead.name;
    for (const auto& member : store->members())
        if (member.isAgent && member.name == lead)
            store->setPresentedPassportAgent(member);
    ASSERT_TRUE(passport.presented());
    const auto& catalog = SkillCatalog::all();
    ASSERT_GE(catalog.size(), 2u);
    const WorkspaceSkill& twice = catalog[0];
    const WorkspaceSkill& once = catalog[1];
    // The ids are listed as A, B, A. The rows are made from them and put straight into the
    // passport's skill list, so the agent's own skills play no part in what is drawn.
    passport.skills()->apply(skillListRows(
        PassportSkillRow::rows({twice.id, once.id, twice.id}, {}, {}, false)));
    const QColor ink(Qt::black);
    capture(false, "qml/passport/PassportSkillsList.qml",
            {{"viewModel", QVariant::fromValue(&passport)}, {"ink", ink}, {"inkTertiary", ink}},
            {600, 400}, {}, [&](QQuickWindow&, QQuickItem& root) {
                // Each row is noted with its top edge and the list is sorted by it, so the order
                // compared is the order seen from top to bottom and not the order of the items in
                // the tree, which a list view does not promise.
                std::vector<std::pair<double, std::string>> drawn;
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (item->objectName() == "agent-passport-skill" && item->isVisible())
                        drawn.emplace_back(
                            testing_render::boxIn(&root, item).top(),
                            item->property("accessibleName").toString().toStdString());
                std::sort(drawn.begin(), drawn.end());
                std::vector<std::string> names;
                for (const auto& [top, name] : drawn)
                    names.push_back(name);
                // Merging the repeated skill would leave two names, and grouping its rows would
                // give A, A, B; both fail here.
                EXPECT_EQ(names, (std::vector<std::string>{twice.name, once.name, twice.name}));
            });
}

TEST_F(PassportPageViews, AMemoryTabWithNothingToShowIsItsNoticeAndTheChosenTabCastsAShadow) {
    askAndPresentTheAnsweringAgent();
    finishTheAnswer();
    passport.selectTab(QStringLiteral("Memory"));
    // The notice is expected only when there is nothing remembered, so that condition is made
    // certain before the page is drawn.
    ASSERT_TRUE(passport.memoryLines().isEmpty());
    capture(false, "qml/passport/AgentPassportView.qml",
            {{"viewModel", QVariant::fromValue(&passport)}}, {720, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* title = nullptr;
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (item->objectName() == "notice-title" && item->isVisible())
                        title = item;
                // Not fatal, and the text is compared only if the notice was found, so the shadow
                // below is checked in either case.
                EXPECT_NE(title, nullptr) << "the memory tab's truth-state notice";
                if (title) {
                    EXPECT_EQ(title->property("text").toString(), passport.memoryNoticeTitle());
                }

                // Just below the chosen tab its shadow darkens the bar, and just above it too (the
                // whole shadow, nudged 1 down, spreads 4 round the tab); beside another it does not.
                const QImage picture = window.grabWindow();
                const qreal ratio = window.effectiveDevicePixelRatio();
                const auto at = [&](const char* name, bool under) {
                    QQuickItem* tab = testing_render::itemNamed(&root, QString::fromLatin1(name));
                    // Taken at the middle of the tab's width, away from its rounded ends, 1.5
                    // below it or 0.5 above it. A shadow that spreads 4 and is moved 1 down
                    // reaches 5 below and 3 above, so both points lie within it.
                    const QPointF point = tab->mapToScene(
                        QPointF(tab->width() / 2, under ? tab->height() + 1.5 : -0.5));
                    return picture.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
                };
                for (const bool under : {true, false}) {
                    // The unselected tab is read at the same offset, so the bar behind is the same
                    // and the difference in lightness is the shadow's. No fixed colour is needed.
                    EXPECT_LT(at("agent-passport-tab-Memory", under).lightness(),
                              at("agent-passport-tab-Skills", under).lightness())
                        << (under ? "below" : "above");
                }
                save(picture, QStringLiteral("passport-selected-tab"));
            });
}

}  // namespace
}  // namespace velnor
