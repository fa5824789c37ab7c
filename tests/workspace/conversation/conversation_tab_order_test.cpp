// Tab through a channel's rows in a real window: the controls of the rows come in the order the
// rows stand on screen, from the top down (Shift+Tab the other way), though the list makes its
// rows newest first when it opens at its end; and each control Tab reaches is scrolled into view.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct Stop {
    int row = -1;       // the index of the row holding the focused control; -1 outside the rows
    bool shown = false;  // the control lies within the list's height
};

Stop focusedStop(QQuickWindow& window, QQuickItem* list) {
    QQuickItem* item = window.activeFocusItem();
    auto* content = list->property("contentItem").value<QQuickItem*>();
    QQuickItem* row = item;
    while (row && row->parentItem() != content)
        row = row->parentItem();
    if (!item || !row || item == list || !row->property("messageId").isValid())
        return {};
    const QRectF inList = item->mapRectToItem(list, item->boundingRect());
    return {row->property("index").toInt(),
            inList.top() >= 0 && inList.bottom() <= list->height() + 0.5};
}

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

TEST_F(ConversationTabOrder, RowsComeFromTheTopDownAndEachStopIsInView) {
    auto store = channelOf(60);
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    ASSERT_NE(ui.root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
    auto* list = ui.find("conversation-list");
    ASSERT_NE(list, nullptr);
    QTest::qWait(0);  // the list is placed at its end
    // Rows above the screen are made too, as the reader scrolls up and back.
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&ui.window, Qt::Key_PageUp);
    QTest::keyClick(&ui.window, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("atYEnd").toBool(); }));

    for (const auto& [key, modifiers, downwards] :
         {std::tuple{Qt::Key_Tab, Qt::NoModifier, true},
          std::tuple{Qt::Key_Backtab, Qt::ShiftModifier, false}}) {
        SCOPED_TRACE(downwards ? "Tab" : "Shift+Tab");
        list->forceActiveFocus(Qt::TabFocusReason);
        std::vector<int> rows;
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(&ui.window, key, modifiers);
            QCoreApplication::processEvents();
            const Stop stop = focusedStop(ui.window, list);
            if (stop.row < 0)
                break;
            EXPECT_TRUE(stop.shown) << "row " << stop.row;
            rows.push_back(stop.row);
        }
        std::string seen = "rows of the stops: ";
        for (int r : rows)
            seen += std::to_string(r) + " ";
        SCOPED_TRACE(seen);
        ASSERT_GE(rows.size(), 3u);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (downwards)
                EXPECT_GE(rows[i], rows[i - 1]) << "stop " << i;
            else
                EXPECT_LE(rows[i], rows[i - 1]) << "stop " << i;
        }
    }
}

}  // namespace
}  // namespace velnor::testing_workspace
