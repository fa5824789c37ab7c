// The conversation by keyboard in a real window, as a screen reader user meets it: Tab reaches
// the list on the newest row on screen, Up and Down move the current row (which takes the focus,
// so its label is what is heard), Tab goes on through the current row's own controls and then to
// the composer, passing no other row, Shift+Tab comes back the same way, and nothing of it
// scrolls the list away from where the reader was.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <string>
#include <vector>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct ConversationTabOrder : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> channelOf(int count) {
        auto store = makeStore();
        const Uuid channel = *store->selectedChannelID();
        const auto members = store->members();
        for (int i = 0; i < count; ++i) {
            auto m = message(channel, "Message " + std::to_string(i) + ".", i);
            if (!members.empty())
                m.author = members[static_cast<std::size_t>(i) % members.size()];
            m.isSeeded = true;
            EXPECT_TRUE(store->insertMessage(std::move(m)));
        }
        return store;
    }
};

// The row of the list that holds `item` (the row itself or one of its controls); none outside.
QQuickItem* rowOf(QQuickItem* item, QQuickItem* list) {
    auto* content = list->property("contentItem").value<QQuickItem*>();
    while (item && item->parentItem() != content)
        item = item->parentItem();
    return item && item->property("messageId").isValid() ? item : nullptr;
}

TEST_F(ConversationTabOrder, ArrowsMoveTheCurrentRowAndTabLeavesToTheComposer) {
    auto store = channelOf(60);
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window));
    auto* list = ui.find("conversation-list");
    ASSERT_NE(list, nullptr);
    QTest::qWait(0);  // the list is placed at its end
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("atYEnd").toBool(); }));
    const qreal atEnd = list->property("contentY").toReal();
    const int count = list->property("count").toInt();

    // Reached by Tab: the newest row, which is heard by its label.
    list->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QQuickItem* current = rowOf(ui.window.activeFocusItem(), list);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, ui.window.activeFocusItem()) << "the row itself has the focus";
    EXPECT_EQ(current->property("index").toInt(), count - 1);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(current);
    ASSERT_NE(heard, nullptr);
    EXPECT_TRUE(heard->state().focused);
    EXPECT_EQ(heard->role(), QAccessible::ListItem);
    EXPECT_EQ(heard->text(QAccessible::Name), current->property("accessibleLabel").toString());
    EXPECT_DOUBLE_EQ(list->property("contentY").toReal(), atEnd) << "reaching it scrolls nothing";

    // Up and Down, one row at a time, each one shown; Down stops at the newest.
    for (int step = 1; step <= 12; ++step) {
        QTest::keyClick(&ui.window, Qt::Key_Up);
        QQuickItem* row = rowOf(ui.window.activeFocusItem(), list);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->property("index").toInt(), count - 1 - step);
        const QRectF inList = row->mapRectToItem(list, row->boundingRect());
        EXPECT_TRUE(inList.bottom() > 0 && inList.top() < list->height()) << "row " << step;
    }
    for (int step = 0; step < 20; ++step)
        QTest::keyClick(&ui.window, Qt::Key_Down);
    EXPECT_EQ(rowOf(ui.window.activeFocusItem(), list)->property("index").toInt(), count - 1);

    // Tab: the current row's controls, if it has any, then the composer; no other row.
    std::vector<int> rowsPassed;
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(&ui.window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QQuickItem* row = rowOf(ui.window.activeFocusItem(), list);
        if (!row)
            break;
        rowsPassed.push_back(row->property("index").toInt());
    }
    for (int passed : rowsPassed)
        EXPECT_EQ(passed, count - 1) << "Tab stopped in another row";
    QQuickItem* composerStop = ui.window.activeFocusItem();
    ASSERT_NE(composerStop, nullptr);
    EXPECT_TRUE(composerStop->inherits("QQuickTextEdit")) << composerStop->metaObject()->className();
    EXPECT_TRUE(list->property("atYEnd").toBool()) << "the newest reply is still on screen";

    // Shift+Tab from the composer: back to the current row (through its controls). The row
    // may have been made anew since: it is known by its index.
    const auto onCurrentRow = [&] {
        QQuickItem* row = rowOf(ui.window.activeFocusItem(), list);
        return row && row == ui.window.activeFocusItem() &&
               row->property("index").toInt() == count - 1;
    };
    for (int step = 0; step < 12 && !onCurrentRow(); ++step) {
        QTest::keyClick(&ui.window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QQuickItem* row = rowOf(ui.window.activeFocusItem(), list);
        if (row) {
            EXPECT_EQ(row->property("index").toInt(), count - 1) << "Shift+Tab passed another row";
        }
    }
    EXPECT_TRUE(onCurrentRow());
}

// Scrolled up to read, the reader Tabs into the list and on: the current row is one on screen
// and the list stays where the reader had it, not at the top nor back at the newest row.
TEST_F(ConversationTabOrder, TabbingThroughKeepsTheListWhereTheReaderWas) {
    auto store = channelOf(60);
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window));
    auto* list = ui.find("conversation-list");
    ASSERT_NE(list, nullptr);
    QTest::qWait(0);
    // Scrolled up as the wheel does it: the list moves and is no longer pinned to its end.
    list->setProperty("contentY", list->property("contentY").toReal() - 900);
    conversation.setProperty("atBottom", false);
    QCoreApplication::processEvents();
    const qreal reading = list->property("contentY").toReal();

    list->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QQuickItem* row = rowOf(ui.window.activeFocusItem(), list);
    ASSERT_NE(row, nullptr);
    const QRectF inList = row->mapRectToItem(list, row->boundingRect());
    EXPECT_TRUE(inList.top() >= -1 && inList.top() < list->height()) << "a row on screen";
    for (int step = 0; step < 12 && rowOf(ui.window.activeFocusItem(), list); ++step) {
        QTest::keyClick(&ui.window, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(rowOf(ui.window.activeFocusItem(), list), nullptr) << "Tab left the list";
    EXPECT_NEAR(list->property("contentY").toReal(), reading, 60.0);
}

}  // namespace
}  // namespace velnor::testing_workspace
