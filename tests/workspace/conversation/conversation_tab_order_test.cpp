// The conversation by keyboard in a real window, as a screen reader user meets it: Tab reaches
// the list on the newest row on screen, Up and Down move the current row (which takes the focus,
// so its label is what is heard), Tab goes on through the current row's own controls and then to
// the composer, passing no other row, Shift+Tab comes back the same way, and nothing of it
// scrolls the list away from where the reader was.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct ConversationTabOrder : WorkspaceStoreFixture {
    std::unique_ptr<ConversationViewModel> conversation;
    std::unique_ptr<ConversationWindow> ui;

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
    // A channel of `count` messages in a window that has the keyboard: its list, placed at its
    // end; none when the view did not come.
    QQuickItem* showChannelOf(int count) {
        conversation = std::make_unique<ConversationViewModel>(channelOf(count));
        ui = std::make_unique<ConversationWindow>(*conversation);
        QQuickItem* list = ui->focused("conversation-list");
        if (!list)
            return nullptr;
        QTest::qWait(0);  // the list is placed at its end
        return QTest::qWaitFor([&] { return list->property("atYEnd").toBool(); }) ? list
                                                                                   : nullptr;
    }
    QQuickItem* focusItem() const { return ui->window.activeFocusItem(); }
};

// The row of the list that holds `item` (the row itself or one of its controls); none outside.
QQuickItem* rowOf(QQuickItem* item, QQuickItem* list) {
    auto* content = list->property("contentItem").value<QQuickItem*>();
    while (item && item->parentItem() != content)
        item = item->parentItem();
    return item && item->property("messageId").isValid() ? item : nullptr;
}

TEST_F(ConversationTabOrder, ArrowsMoveTheCurrentRowAndTabLeavesToTheComposer) {
    QQuickItem* list = showChannelOf(60);
    ASSERT_NE(list, nullptr);
    const qreal atEnd = list->property("contentY").toReal();
    const int count = list->property("count").toInt();

    // Reached by Tab: the newest row, which is heard by its label.
    list->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QQuickItem* current = rowOf(focusItem(), list);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, focusItem()) << "the row itself has the focus";
    EXPECT_EQ(current->property("index").toInt(), count - 1);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(current);
    ASSERT_NE(heard, nullptr);
    EXPECT_TRUE(heard->state().focused);
    EXPECT_EQ(heard->role(), QAccessible::ListItem);
    EXPECT_EQ(heard->text(QAccessible::Name), current->property("accessibleLabel").toString());
    EXPECT_DOUBLE_EQ(list->property("contentY").toReal(), atEnd) << "reaching it scrolls nothing";

    // Up and Down, one row at a time, each one shown; Down stops at the newest.
    for (int step = 1; step <= 12; ++step) {
        QTest::keyClick(&ui->window, Qt::Key_Up);
        QQuickItem* row = rowOf(focusItem(), list);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->property("index").toInt(), count - 1 - step);
        const QRectF inList = row->mapRectToItem(list, row->boundingRect());
        EXPECT_TRUE(inList.bottom() > 0 && inList.top() < list->height()) << "row " << step;
    }
    for (int step = 0; step < 20; ++step)
        QTest::keyClick(&ui->window, Qt::Key_Down);
    EXPECT_EQ(rowOf(focusItem(), list)->property("index").toInt(), count - 1);

    // Tab: the current row's controls, if it has any, then the composer; no other row.
    std::vector<int> rowsPassed;
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(&ui->window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QQuickItem* row = rowOf(focusItem(), list);
        if (!row)
            break;
        rowsPassed.push_back(row->property("index").toInt());
    }
    for (int passed : rowsPassed)
        EXPECT_EQ(passed, count - 1) << "Tab stopped in another row";
    QQuickItem* composerStop = focusItem();
    ASSERT_NE(composerStop, nullptr);
    EXPECT_TRUE(composerStop->inherits("QQuickTextEdit")) << composerStop->metaObject()->className();
    EXPECT_TRUE(list->property("atYEnd").toBool()) << "the newest reply is still on screen";

    // Shift+Tab from the composer: back to the current row (through its controls). The row
    // may have been made anew since: it is known by its index.
    const auto onCurrentRow = [&] {
        QQuickItem* row = rowOf(focusItem(), list);
        return row && row == focusItem() &&
               row->property("index").toInt() == count - 1;
    };
    for (int step = 0; step < 12 && !onCurrentRow(); ++step) {
        QTest::keyClick(&ui->window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QQuickItem* row = rowOf(focusItem(), list);
        if (row) {
            EXPECT_EQ(row->property("index").toInt(), count - 1) << "Shift+Tab passed another row";
        }
    }
    EXPECT_TRUE(onCurrentRow());
}

// Scrolled up to read, the reader Tabs into the list and on: the current row is one on screen
// and the list stays where the reader had it, not at the top nor back at the newest row.
TEST_F(ConversationTabOrder, TabbingThroughKeepsTheListWhereTheReaderWas) {
    QQuickItem* list = showChannelOf(60);
    ASSERT_NE(list, nullptr);
    // Scrolled up as the wheel does it: the list moves and is no longer pinned to its end.
    list->setProperty("contentY", list->property("contentY").toReal() - 900);
    conversation->setProperty("atBottom", false);
    QCoreApplication::processEvents();
    const qreal reading = list->property("contentY").toReal();

    list->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QQuickItem* row = rowOf(focusItem(), list);
    ASSERT_NE(row, nullptr);
    const QRectF inList = row->mapRectToItem(list, row->boundingRect());
    EXPECT_TRUE(inList.top() >= -1 && inList.top() < list->height()) << "a row on screen";
    for (int step = 0; step < 12 && rowOf(focusItem(), list); ++step) {
        QTest::keyClick(&ui->window, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(rowOf(focusItem(), list), nullptr) << "Tab left the list";
    EXPECT_NEAR(list->property("contentY").toReal(), reading, 60.0);
}

// From a control before the conversation (the channel header, in the application), Tab lands on
// the current row itself: not on a control of whichever row the focus chain meets first, nor past
// the list on the composer.
TEST_F(ConversationTabOrder, TabFromAControlBeforeTheListLandsOnTheCurrentRow) {
    QQuickItem* list = showChannelOf(60);
    ASSERT_NE(list, nullptr);
    QQmlComponent component(&ui->engine);
    component.setData("import QtQuick.Controls\nButton { text: \"Channel\" }", QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* header = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(header, nullptr) << component.errorString().toStdString();
    header->setParentItem(ui->window.contentItem());
    header->stackBefore(ui->root);
    header->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(focusItem(), header);
    QTest::keyClick(&ui->window, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QQuickItem* row = rowOf(focusItem(), list);
    ASSERT_NE(row, nullptr) << (focusItem() ? focusItem()->metaObject()->className() : "none");
    EXPECT_EQ(row, focusItem()) << "the row itself has the focus";
    EXPECT_EQ(row->property("index").toInt(), list->property("count").toInt() - 1);
    EXPECT_TRUE(list->property("atYEnd").toBool()) << "the newest reply is still on screen";
}

}  // namespace
}  // namespace velnor::testing_workspace
