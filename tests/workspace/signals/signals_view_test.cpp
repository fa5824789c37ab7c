// The signals tab and the files tab on screen over the fixture workspace, in the light and the
// dark appearance.
// First: the core headers, before Qt defines its keywords.
#include "core/design/palette.h"
#include "core/stores/workspace/workspace_files_store.h"
#include "core/stores/workspace/workspace_signals_store.h"
#include "tests/workspace/signals/fake_signals_store.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"
#include "workspace/viewmodels/signals/signals_tab_view_model.h"

// The state's member of that name, not Qt's keyword: every Qt header is in by now.
#undef signals

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

// The store is declared first because both view models are initialised from it, and members are
// initialised in declaration order. The view models are fixture members, so they outlive every
// capture that hands QML a pointer to them.
struct TabRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    SignalsTabViewModel signalsTab{WorkspaceSignalsStore::over(store)};
    FilesTabViewModel files{{WorkspaceFilesStore::over(store), {}}};
};

TEST_F(TabRenders, SignalsAndFilesInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // Colours the window behind the tab: white in the light appearance, and in the dark one a
        // near-black of about 36, 37, 41 in 8-bit channels.
        const auto onPanel = [dark](QQuickItem& item) {
            item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : Qt::white);
        };
        // The suffix keeps the appearances apart, so two passes over two tabs leave four images.
        // They are saved for viewing and not compared with anything here.
        save(capture(dark, "qml/signals/SignalsTabView.qml",
                     {{"viewModel", QVariant::fromValue(&signalsTab)}}, {1100, 800}, onPanel),
             "signals-tab" + suffix);
        save(capture(dark, "qml/files/FilesTabView.qml",
                     {{"viewModel", QVariant::fromValue(&files)}}, {1200, 800}, onPanel),
             "files-tab" + suffix);
    }
    // Guards the saved images: if the fixture stopped supplying signals or a file detail, they
    // would be drawn without the content they are meant to show.
    EXPECT_FALSE(signalsTab.showsNotice());
    EXPECT_TRUE(files.hasDetail());
}

// Each card as drawn: the badge in its level's colour at 10 % under the symbol in the full colour,
// in either appearance, a detail cut after its second line and a title on as many lines as it
// takes. The content sits 17 points in from either side with nothing above or below it: a card is
// 76 points tall until its content is taller, then exactly as tall as its content.
TEST_F(TabRenders, ASignalCardWearsItsLevelsTintAndCutsItsDetailAfterTwoLines) {
    using Level = WorkspaceSignal::Level;
    auto fake = std::make_shared<testing_workspace::FakeSignalsStore>();
    const std::string longDetail =
        "The delivery agent retried the webhook three times and each attempt timed out before the "
        "receiver answered; the queue keeps the messages and will try again once the receiver is "
        "reachable, and nothing has been lost so far, but the backlog keeps growing by the hour.";
    // Twelve repetitions of 53 characters make 636, enough to wrap past two lines in a 900 point
    // window and push the card beyond its minimum height.
    std::string longTitle;
    for (int i = 0; i < 12; ++i)
        longTitle += "The receiver of the nightly export stopped answering ";
    // The desktop's standard green, blue, orange and red.
    const struct {
        // The long detail and the long title sit in different cases, so each effect is seen alone:
        // a detail cut at two lines leaves the card at 76 points, and only the title makes one
        // grow.
        Level level;
        std::string title;
        std::string detail;
        AdaptiveColor tint;
    } cases[] = {
        {Level::positive, "Signal", "All clear.", velnor_palette::systemGreen},
        {Level::informational, "Signal", "For the record.", velnor_palette::systemBlue},
        {Level::warning, "Signal", longDetail, velnor_palette::systemOrange},
        {Level::critical, longTitle, "Down.", velnor_palette::systemRed},
    };
    // Signals go in in case order and the view model keeps the store's order, which is what lets
    // card i be compared with case i further down.
    for (const auto& c : cases)
        fake->current.signals.push_back(
            {Uuid::random(), c.title, c.detail, c.level, fake->now - std::chrono::minutes(5)});
    SignalsTabViewModel tab{fake};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        capture(dark, "qml/signals/SignalsTabView.qml", {{"viewModel", QVariant::fromValue(&tab)}},
                {900, 800}, {}, [&](QQuickWindow&, QQuickItem& root) {
                    std::vector<QQuickItem*> cards;
                    // Delegates may not exist yet when the callback starts, so the cards are
                    // collected afresh on every poll until all four are visible. Without the
                    // clear, a second poll would count the same card twice.
                    ASSERT_TRUE(QTest::qWaitFor([&] {
                        cards.clear();
                        for (auto* item : testing_render::itemTree(&root))
                            if (item->objectName() == QStringLiteral("signal-card") &&
                                item->isVisible())
                                cards.push_back(item);
                        return cards.size() == std::size(cases);
                    }));
                    // The order of the item tree need not be the order on screen; sorting by y
                    // brings the cards back in line with the cases.
                    std::sort(cards.begin(), cards.end(),
                              [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
                    // Looks only inside the given card, because every card uses the same object
                    // names for its parts.
                    const auto inside = [](QQuickItem* card, const char* name) {
                        return testing_render::itemNamed(card, QString::fromLatin1(name));
                    };
                    for (std::size_t i = 0; i < cards.size(); ++i) {
                        SCOPED_TRACE(i);
                        auto* badge = inside(cards[i], "signal-badge");
                        auto* symbol = inside(cards[i], "signal-symbol");
                        auto* detail = inside(cards[i], "signal-detail");
                        // A failed ASSERT returns from this callback only, not from the test, so
                        // the other appearance is still checked.
                        ASSERT_TRUE(badge && symbol && detail);
                        // The expected colour is resolved for the appearance being drawn, as a
                        // palette colour may differ between light and dark.
                        const Color wanted =
                            cases[i].tint.value(dark ? ColorScheme::dark : ColorScheme::light);
                        // Opacity is compared apart from the three channels, so one expected
                        // colour serves both the faint badge and the solid symbol. The tolerance
                        // of 0.01 leaves room for rounding to 8 bits, where one step is about
                        // 0.004.
                        const auto expectTint = [&](const QColor& shown, double opacity) {
                            EXPECT_NEAR(shown.redF(), wanted.red, 0.01);
                            EXPECT_NEAR(shown.greenF(), wanted.green, 0.01);
                            EXPECT_NEAR(shown.blueF(), wanted.blue, 0.01);
                            EXPECT_NEAR(shown.alphaF(), opacity, 0.01);
                        };
                        expectTint(badge->property("color").value<QColor>(), 0.10);
                        expectTint(symbol->property("color").value<QColor>(), 1.0);
                        // Only the warning case has the long detail: it must show two lines and be
                        // cut, while the others fit on one line uncut.
                        const bool isLong = cases[i].detail == longDetail;
                        EXPECT_EQ(detail->property("lineCount").toInt(), isLong ? 2 : 1);
                        EXPECT_EQ(detail->property("truncated").toBool(), isLong);
                        auto* title = inside(cards[i], "signal-title");
                        auto* texts = inside(cards[i], "signal-texts");
                        auto* time = inside(cards[i], "signal-time");
                        ASSERT_TRUE(title && texts && time);
                        const bool longHead = cases[i].title == longTitle;
                        // Only the critical case may exceed two title lines, and no title may be
                        // cut, however long.
                        EXPECT_EQ(title->property("lineCount").toInt() > 2, longHead);
                        EXPECT_FALSE(title->property("truncated").toBool());
                        // The text block sets the height once it passes the minimum: a block of 60
                        // points leaves the card at 76, one of 120 makes it exactly 120. Any added
                        // padding would break the equality.
                        EXPECT_DOUBLE_EQ(cards[i]->height(), std::max(76.0, texts->height()));
                        EXPECT_EQ(cards[i]->height() > 76, longHead);
                        EXPECT_DOUBLE_EQ(badge->x(), 17);
                        // The gap to the right of the time: in a card 800 wide, a time 90 wide at
                        // x 693 leaves 800 - 693 - 90 = 17. Both this and the badge's x assume
                        // positions measured from the card's own edge.
                        EXPECT_DOUBLE_EQ(cards[i]->width() - time->x() - time->width(), 17);
                    }
                });
    }
}

// With no signal, the notice stands 22 points under the header.
TEST_F(TabRenders, TheNoticeStands22PointsUnderTheHeader) {
    // The fake starts with no signals and no closed reason, so the notice shown is the one for an
    // empty tab.
    SignalsTabViewModel tab{std::make_shared<testing_workspace::FakeSignalsStore>()};
    ASSERT_TRUE(tab.showsNotice());
    capture(false, "qml/signals/SignalsTabView.qml", {{"viewModel", QVariant::fromValue(&tab)}},
            {900, 800}, {}, [&](QQuickWindow&, QQuickItem& root) {
                QQuickItem* header = nullptr;
                QQuickItem* notice = nullptr;
                // Existing and being visible is not enough: before layout the notice has no
                // height, and its position would not yet be final.
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    header = testing_render::itemNamed(&root, QStringLiteral("signals-header"));
                    notice = testing_render::itemNamed(&root, QStringLiteral("signals-notice"));
                    return header && notice && notice->isVisible() && notice->height() > 0;
                }));
                // Both rectangles are mapped to the scene because the items may have different
                // parents, whose local coordinates cannot be subtracted. A header ending at 80
                // needs a notice starting at 102.
                const QRectF above = header->mapRectToScene(header->boundingRect());
                const QRectF below = notice->mapRectToScene(notice->boundingRect());
                EXPECT_DOUBLE_EQ(below.top() - above.bottom(), 22);
            });
}

// The files tab's own fills as the window resolves them: Preview on the same near-black in both
// appearances, Download on black 4.5 % (light) or white 7.2 % (dark), the selected row on black
// 3.5 % or white 5.6 %, a row's divider black 6 % or white 9.6 %.
TEST_F(TabRenders, TheFileActionsAndRowsKeepTheirOwnFillsInEitherAppearance) {
    for (const bool dark : {false, true}) {
        // A default QColor is invalid, so the isValid checks below fail if an item was never
        // found. Declaring them inside the loop keeps a light result from passing for a dark one.
        QColor preview, download, selectedRow, divider;
        capture(dark, "qml/files/FilesTabView.qml", {{"viewModel", QVariant::fromValue(&files)}},
                {1200, 800}, {}, [&](QQuickWindow&, QQuickItem& root) {
                    // By the visual tree: the rows are delegates of a list.
                    std::vector<QQuickItem*> items;
                    std::vector<QQuickItem*> pending{&root};
                    while (!pending.empty()) {
                        // Taking from the back makes the walk depth-first, last child first. It
                        // does not follow the order on screen, so items are told apart by name
                        // alone.
                        QQuickItem* at = pending.back();
                        pending.pop_back();
                        items.push_back(at);
                        for (QQuickItem* child : at->childItems())
                            pending.push_back(child);
                    }
                    for (auto* item : items) {
                        if (item->objectName() == "file-preview-fill")
                            preview = item->property("color").value<QColor>();
                        if (item->objectName() == "file-download-fill")
                            download = item->property("color").value<QColor>();
                        const QColor color = item->property("color").value<QColor>();
                        // Every row's fill has the same name; those with zero alpha are passed
                        // over, which leaves the fill that is actually seen, the selected row's.
                        if (item->objectName() == "file-row-fill" && color.alpha() > 0)
                            selectedRow = color;
                        // Hidden dividers are skipped, so the colour comes from one that is drawn.
                        if (item->objectName() == "file-row-divider" && item->isVisible())
                            divider = color;
                    }
                });
        ASSERT_TRUE(preview.isValid()) << dark;
        ASSERT_TRUE(download.isValid()) << dark;
        // The tolerance of 0.003 is less than one 8-bit step of about 0.0039. The expected values
        // correspond to 49, 45 and 48, and a channel one step off already fails.
        EXPECT_NEAR(preview.redF(), 0.192, 0.003) << dark;
        EXPECT_NEAR(preview.greenF(), 0.176, 0.003) << dark;
        EXPECT_NEAR(preview.blueF(), 0.188, 0.003) << dark;
        EXPECT_EQ(preview.alphaF(), 1.0) << dark;
        // Lightness ignores opacity and reaches 255 only for white and 0 only for black, so this
        // one number settles all three channels. The opacity is checked on the next line.
        EXPECT_EQ(download.lightness(), dark ? 255 : 0) << dark;
        EXPECT_NEAR(download.alphaF(), dark ? 0.072 : 0.045, 0.003) << dark;
        ASSERT_TRUE(selectedRow.isValid()) << dark;
        EXPECT_EQ(selectedRow.lightness(), dark ? 255 : 0) << dark;
        // The selected row is fainter than the Download button in both appearances, 0.035 against
        // 0.045 and 0.056 against 0.072; a tolerance of 0.003 still tells them apart.
        EXPECT_NEAR(selectedRow.alphaF(), dark ? 0.056 : 0.035, 0.003) << dark;
        ASSERT_TRUE(divider.isValid()) << dark;
        EXPECT_NEAR(divider.alphaF(), dark ? 0.096 : 0.06, 0.003) << dark;
    }
}

// Typing into the drawn search field narrows the table; its clear button, named for the files
// search, empties the query.
TEST_F(TabRenders, TheFileSearchTakesTypingAndItsClearButtonEmptiesIt) {
    capture(false, "qml/files/FilesTabView.qml", {{"viewModel", QVariant::fromValue(&files)}},
            {1200, 800}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                // The search field can hold the keyboard focus only in an active window; without
                // this the typed keys might not reach it.
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // Gives the first visible match of a depth-first walk, or null. An item under a
                // hidden parent also counts as not visible, so a match is one that can be clicked.
                const auto find = [&](const std::function<bool(QQuickItem*)>& match) {
                    std::vector<QQuickItem*> pending{&root};
                    while (!pending.empty()) {
                        QQuickItem* at = pending.back();
                        pending.pop_back();
                        if (at->isVisible() && match(at))
                            return at;
                        for (QQuickItem* child : at->childItems())
                            pending.push_back(child);
                    }
                    // The cast is needed because both returns of the lambda must deduce the same
                    // type, and a bare nullptr has its own.
                    return static_cast<QQuickItem*>(nullptr);
                };
                // Scene coordinates are also the window's coordinates, which is what mouseClick
                // expects.
                const auto centre = [](QQuickItem* item) {
                    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2))
                        .toPoint();
                };
                auto* field = find([](QQuickItem* item) { return item->objectName() == "files-search"; });
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->property("accessibleName").toString(), "Search files");
                // The click gives the field the focus, so the key clicks that follow end up in it.
                QTest::mouseClick(&window, Qt::LeftButton, {}, centre(field));
                for (const char c : std::string("PDF"))
                    QTest::keyClick(&window, c);
                // Read with no wait in between: the typed text has to reach the view model while
                // the key events are handled.
                EXPECT_EQ(files.query(), "PDF");
                // Looked up after the typing, when there is a query to clear, since find passes
                // over a button that is hidden.
                auto* clear = find([](QQuickItem* item) {
                    return item->objectName() == "search-field-clear";
                });
                ASSERT_NE(clear, nullptr);
                EXPECT_EQ(clear->property("accessibleName").toString(), "Clear file search");
                QTest::mouseClick(&window, Qt::LeftButton, {}, centre(clear));
                EXPECT_EQ(files.query(), "");
            });
}

// The title "Signals" is heard as the text it is: nothing on the tab is a heading.
TEST_F(TabRenders, TheTitleIsPlainTextNotAHeading) {
    // Made before the view is loaded and kept until the test ends, so it covers both the building
    // of the items and every accessibility query below.
    const testing_workspace::ScreenReaderOn screenReader;
    capture(false, "qml/signals/SignalsTabView.qml",
            {{"viewModel", QVariant::fromValue(&signalsTab)}}, {900, 800}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* title = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    // The assignment inside the condition is deliberate: it keeps the item found
                    // by the last poll for the checks that follow.
                    return (title = testing_render::itemNamed(&root, "signals-title")) != nullptr;
                }));
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
                // The query gives null for an object without an accessible interface, so this has
                // to hold before the role and the name are read.
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::StaticText);
                EXPECT_EQ(face->text(QAccessible::Name), "Signals");
                // Counted from the window down, so a heading anywhere in the view fails the test,
                // even when the title itself has the right role.
                EXPECT_EQ(testing_workspace::countRole(
                              QAccessible::queryAccessibleInterface(&window), QAccessible::Heading),
                          0);
            });
}

}  // namespace
}  // namespace velnor
