// The conversation in a real window: a message typed with a mention and a slash command is sent
// and shows in the list, and a streamed answer grows in its row.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <utility>

#include "tests/core/stores/workspace/fed_reply_road.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {
namespace {

using FedRoad = FedReplyRoad;

// The message bodies the list has built, by their text.
QStringList bodies(QQuickItem* item) {
    // The walk is depth first, an item before its children, so the texts come in the order of the
    // item tree. A caller should not take that for the order on screen.
    QStringList out;
    // An item named as a body but without a valid `text` property adds nothing, yet its children
    // are still walked, because the descent below does not depend on this test.
    if (item->objectName() == QStringLiteral("message-body") && item->property("text").isValid())
        out << item->property("text").toString();
    for (auto* child : item->childItems())
        out << bodies(child);
    return out;
}

void type(QWindow& window, const char* text) {
    // Each key goes to the window and lands on whatever item has the focus there. The text is
    // taken byte by byte up to its terminating zero, so a test should type plain ASCII.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

struct ConversationTyping : WorkspaceStoreFixture {};

TEST_F(ConversationTyping, AMessageWithAMentionAndASlashCommandIsSentAndShown) {
    auto store = makeStore();
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    auto* editor = ui.focused("composer-editor");
    ASSERT_NE(editor, nullptr);
    // The keys below are sent to the window and not to this item, so the editor must hold the
    // active focus before the first of them.
    editor->forceActiveFocus();

    type(ui.window, "@vel");
    QTest::keyClick(&ui.window, Qt::Key_Tab);  // the coordinator, offered first
    EXPECT_EQ(conversation.composer()->draft(), QStringLiteral("@Velnor "));
    type(ui.window, "/sched");
    QTest::keyClick(&ui.window, Qt::Key_Return);  // commits "Create Schedule"
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::calendar);
    // Committing the command takes its "/sched" out of the draft again and leaves what stood
    // before it, so the mention chosen earlier can still be sent.
    EXPECT_EQ(conversation.composer()->draft(), QStringLiteral("@Velnor "));
    type(ui.window, "plan the launch");
    QTest::keyClick(&ui.window, Qt::Key_Return);  // sends

    const auto& sent = store->messages(*store->selectedChannelID()).back();
    EXPECT_EQ(sent.text, "@Velnor plan the launch");
    ASSERT_TRUE(sent.mentions && sent.mentions->size() == 1);
    auto* list = ui.find("conversation-list");
    ASSERT_NE(list, nullptr);
    // The new row is built and shown, its mention as a chip over escaped text.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The closing tag directly before " plan the launch" shows that the chip ends with the
        // name and that the rest of the message stays outside it.
        const QString shown = bodies(list).join(u'\n');
        return shown.contains(QStringLiteral("font-weight:500")) &&
               shown.contains(QStringLiteral("@Velnor</span> plan the launch"));
    })) << bodies(list).join(u'\n').toStdString();
}

TEST_F(ConversationTyping, AStreamedAnswerGrowsInItsRow) {
    auto road = std::make_shared<FedRoad>();
    auto store = makeAnsweringStore(road);
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    auto* list = ui.shown("conversation-list");
    ASSERT_NE(list, nullptr);

    ASSERT_TRUE(store->sendMessage("Plan the launch"));
    // A delta has to pass through the executor and then through Qt's events before a body shows
    // it, so both are run on every try. The list is searched for a body equal to the text, so a
    // longer body does not count as a match.
    const auto growsTo = [&](const QString& text) {
        return executor.runUntil([&] {
            QCoreApplication::processEvents();
            return bodies(list).contains(text);
        });
    };
    road->feed("Drafting");
    EXPECT_TRUE(growsTo(QStringLiteral("Drafting")));
    // Counted after the first delta is on screen, when the answer surely has its row; from then on
    // more text must not change the count.
    const int rows = conversation.messages()->rowCount();
    road->feed(" the milestones");
    EXPECT_TRUE(growsTo(QStringLiteral("Drafting the milestones")));
    EXPECT_EQ(conversation.messages()->rowCount(), rows) << "the same row grew";
    road->feed("");
    EXPECT_TRUE(
        executor.runUntil([&] { return !store->isReplyPending(*store->selectedChannelID()); }));
}

// The items under `item` named `name`.
QList<QQuickItem*> named(QQuickItem* item, const QString& name) {
    QList<QQuickItem*> out;
    if (item->objectName() == name)
        out << item;
    for (auto* child : item->childItems())
        out << named(child, name);
    return out;
}

TEST_F(ConversationTyping, ALongStreamedAnswerLaysOutOnlyItsLastLinesAgain) {
    auto road = std::make_shared<FedRoad>();
    auto store = makeAnsweringStore(road);
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    auto* list = ui.shown("conversation-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(store->sendMessage("Plan the launch"));

    std::string answer;
    // A QPointer turns null when its item is destroyed, so a line that was built again is found
    // out without touching a dangling pointer.
    QList<QPointer<QQuickItem>> settled;
    for (int delta = 0; delta < 120; ++delta) {
        // Deltas 14, 29 and so on up to 119 start a new part, which makes eight breaks in 120
        // deltas; the others lengthen the current part.
        const std::string piece =
            delta % 15 == 14 ? "\n\nNext part: " : "and the next step of the plan ";
        answer += piece;
        road->feed(piece);
        ASSERT_TRUE(executor.runUntil([&] {
            QCoreApplication::processEvents();
            return bodies(list).contains(QString::fromStdString(answer));
        })) << "delta "
            << delta;
        // Every settled line keeps the item it was first drawn with.
        const auto now = named(list, QStringLiteral("settled-text"));
        // Just the items known from the delta before are compared, so newly settled lines may join
        // at the end. If the list has become shorter, `value(i)` gives a null pointer and the
        // comparison fails without reading out of range.
        for (qsizetype i = 0; i < settled.size(); ++i) {
            ASSERT_FALSE(settled[i].isNull()) << "delta " << delta;
            EXPECT_EQ(settled[i].data(), now.value(i)) << "delta " << delta;
        }
        settled = {now.begin(), now.end()};
    }
    // Without this the loop above could pass with nothing settled and so nothing compared.
    EXPECT_GE(settled.size(), 5);
    road->feed("");
    EXPECT_TRUE(
        executor.runUntil([&] { return !store->isReplyPending(*store->selectedChannelID()); }));
}

}  // namespace
}  // namespace velnor::testing_workspace
