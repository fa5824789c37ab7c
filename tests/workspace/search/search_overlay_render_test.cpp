// Renders the search overlay, the new-message canvas and the sidebar with its account row in the
// light and the dark appearance to PNG, and drives the overlay by keyboard through a real window:
// Down and Up move the highlight, Return opens the highlighted row, Escape closes.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

// A view model's text as its view reads it.
QString shownText(const QObject& viewModel, const char* property) {
    const QString value = viewModel.property(property).toString();
    EXPECT_FALSE(value.isEmpty()) << property;
    return value;
}

struct OverlayRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
};

TEST_F(OverlayRenders, TheOverlayTheNewMessageCanvasAndTheSidebarInLightAndDark) {
    SearchOverlayViewModel overlay(store);
    NewMessageCanvasViewModel canvas(store);
    ChannelSidebarViewModel sidebar(store);
    UnavailableUpdateService updates;
    SidebarAccountRowViewModel account(store, updates, nullptr);
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        overlay.present();
        overlay.setQuery(QStringLiteral("e"));
        overlay.moveSelection(1);
        save(capture(dark, "qml/search/SearchOverlayView.qml",
                     {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}),
             "search-overlay" + suffix);
        overlay.setQuery(QStringLiteral("zzzz"));
        save(capture(dark, "qml/search/SearchOverlayView.qml",
                     {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 700}, {},
                     expectReadable({shownText(overlay, "emptyTitle")},
                                    "search-overlay-empty" + suffix)),
             "search-overlay-empty" + suffix);
        overlay.dismiss();
        store->showNewMessage();
        canvas.setDraft(QStringLiteral("Plan the launch"));
        save(capture(dark, "qml/conversation/NewMessageCanvasView.qml",
                     {{"viewModel", QVariant::fromValue(&canvas)}}, {1000, 700}, {},
                     expectReadable({shownText(canvas, "title")}, "new-message-canvas" + suffix)),
             "new-message-canvas" + suffix);
        save(capture(dark, "qml/sidebar/ChannelSidebarView.qml",
                     {{"sidebar", QVariant::fromValue(&sidebar)},
                      {"accountRow", QVariant::fromValue(&account)}},
                     {300, 720}, {},
                     expectReadable({"New channel"}, "channel-sidebar-with-account" + suffix)),
             "channel-sidebar-with-account" + suffix);
    }
}

TEST_F(OverlayRenders, TheOverlayIsDrivenByArrowsReturnAndEscape) {
    SearchOverlayViewModel overlay(store);
    overlay.present();
    overlay.selectScope(QStringLiteral("Channels"));
    capture(false, "qml/search/SearchOverlayView.qml",
            {{"viewModel", QVariant::fromValue(&overlay)}}, {1200, 900}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                QTRY_VERIFY(window.activeFocusItem() &&
                            window.activeFocusItem()->objectName() == "search-field");
                QTest::keyClick(&window, Qt::Key_Down);
                QTest::keyClick(&window, Qt::Key_Down);
                QTest::keyClick(&window, Qt::Key_Up);
                EXPECT_EQ(overlay.activeIndex(), 1);
                const auto target =
                    overlay.results()
                        ->data(overlay.results()->index(2, 0), kSearchResultRoles.role("rowId"))
                        .toString();
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_FALSE(overlay.isPresented());
                ASSERT_TRUE(store->selectedChannelID());
                EXPECT_EQ(QStringLiteral("channel-") +
                              QString::fromStdString(store->selectedChannelID()->uuidString()),
                          target);
                // Shown again; Escape closes it and empties the query.
                overlay.present();
                QTRY_VERIFY(window.activeFocusItem() &&
                            window.activeFocusItem()->objectName() == "search-field");
                QTest::keyClick(&window, Qt::Key_A);
                QTest::keyClick(&window, Qt::Key_B);
                EXPECT_EQ(store->state().globalSearchText, "ab");
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_FALSE(overlay.isPresented());
                EXPECT_EQ(store->state().globalSearchText, "");
            });
}

// The item named `name` inside `root`, or a failure.
QQuickItem* named(QQuickItem& root, const char* name) {
    auto* item = root.findChild<QQuickItem*>(QString::fromLatin1(name));
    EXPECT_TRUE(item) << name;
    return item;
}

void clickOn(QQuickWindow& window, QQuickItem* item) {
    ASSERT_TRUE(item);
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

TEST_F(OverlayRenders, TheNewMessageToolsAnswerClicksAndReturnAsksForAChannel) {
    NewMessageCanvasViewModel canvas(store);
    store->showNewMessage();
    capture(false, "qml/conversation/NewMessageCanvasView.qml",
            {{"viewModel", QVariant::fromValue(&canvas)}}, {1000, 700}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* voice = named(root, "new-message-voice");
                ASSERT_TRUE(voice);
                EXPECT_TRUE(voice->isEnabled());
                clickOn(window, voice);
                EXPECT_EQ(store->toastMessage(), "Voice mode ready");
                EXPECT_EQ(voice->property("symbol").toString(), "waveform");
                clickOn(window, voice);
                EXPECT_EQ(store->toastMessage(), "Voice mode stopped");
                EXPECT_EQ(voice->property("symbol").toString(), "mic");
                clickOn(window, named(root, "new-message-add-from-device"));
                EXPECT_EQ(store->toastMessage(), "Device sources are ready");
                EXPECT_TRUE(named(root, "new-message-add-files")->isEnabled());
                // Spaces alone: Return does nothing; a draft: Return asks for a channel and keeps
                // it, the field keeping the focus.
                auto* field = named(root, "new-message-composer-field");
                clickOn(window, field);
                QTRY_VERIFY(field->hasActiveFocus());
                store->showToast("before");
                QTest::keyClicks(&window, QStringLiteral("  "));
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(store->toastMessage(), "before");
                EXPECT_FALSE(named(root, "new-message-send")->isEnabled());
                QTest::keyClicks(&window, QStringLiteral("Plan"));
                EXPECT_TRUE(named(root, "new-message-send")->isEnabled());
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(store->toastMessage(), WorkspaceStore::kChooseChannelToast);
                EXPECT_EQ(canvas.draft(), "  Plan");
                EXPECT_TRUE(field->hasActiveFocus());
            });
}

}  // namespace
}  // namespace velnor
