// A long channel in a real window: the view does not move the list when it first shows it, nor
// when another channel is chosen. The first frame shows the channel where its list starts, also
// when the list's height changes before that frame (as the main window's does when its saved
// placement is applied), only the rows on screen are made, and the jump button offers the newest.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <string>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"

namespace velnor::testing_workspace {
namespace {

const QString kNewest = QStringLiteral("The newest message of the channel.");

// The message bodies under `item` whose text is `text`.
void findBodies(QQuickItem* item, const QString& text, QList<QQuickItem*>& out) {
    if (item->objectName() == QStringLiteral("message-body") &&
        item->property("text").toString() == text)
        out << item;
    for (auto* child : item->childItems())
        findBodies(child, text, out);
}

struct Frame {
    bool atStart = false;
    bool atEnd = false;
    bool newestInView = false;
    bool newestAsked = false;  // a view asked for the newest row's data
    int topOnScreen = -1;      // the row at the list's top edge
    int oldestAsked = -1;      // the oldest row whose data a view asked for
};

// What the list showed in the window's first frame.
Frame firstFrame(ConversationWindow& ui, ConversationViewModel& conversation) {
    std::optional<Frame> seen;
    // Cut before `seen` goes: the window draws on after this returns.
    const QMetaObject::Connection watching =
        QObject::connect(&ui.window, &QQuickWindow::frameSwapped, &ui.window, [&] {
            if (seen)
                return;
            auto* list = ui.find("conversation-list");
            Frame frame;
            frame.atStart =
                list->property("contentY").toReal() == list->property("originY").toReal();
            frame.atEnd = list->property("atYEnd").toBool();
            QList<QQuickItem*> newest;
            findBodies(list, kNewest, newest);
            for (auto* body : newest) {
                const QRectF inList = body->mapRectToItem(list, body->boundingRect());
                frame.newestInView = body->isVisible() && inList.top() >= 0 &&
                                     inList.bottom() <= list->height() && inList.height() > 0;
            }
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, frame.topOnScreen),
                                      Q_ARG(qreal, list->width() / 2),
                                      Q_ARG(qreal, list->property("contentY").toReal()));
            auto* rows = conversation.messages();
            for (int i = 0; i < rows->rowCount() && frame.oldestAsked < 0; ++i)
                if (rows->keptAt(i))
                    frame.oldestAsked = i;
            frame.newestAsked = rows->rowCount() > 0 && rows->keptAt(rows->rowCount() - 1);
            seen = frame;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 10000));
    QObject::disconnect(watching);
    return seen.value_or(Frame{});
}

struct ConversationFirstFrame : WorkspaceStoreFixture {
    // A channel of 2,000 messages whose rows differ in height: one to four sentences, and
    // reactions under some.
    std::shared_ptr<WorkspaceStore> longChannel() {
        auto store = makeStore();
        const Uuid channel = *store->selectedChannelID();
        const auto members = store->members();
        for (int i = 0; i < 2000; ++i) {
            std::string text = "Message " + std::to_string(i) + ".";
            for (int sentence = 0; sentence < i % 4; ++sentence)
                text +=
                    " The launch checklist moves on: the copy review is done and the pricing "
                    "page needs one more pass before it goes out.";
            if (i == 1999)
                text = kNewest.toStdString();
            auto m = message(channel, std::move(text), i);
            if (!members.empty())
                m.author = members[static_cast<std::size_t>(i) % members.size()];
            if (i % 5 == 0)
                m.reactions = std::vector<MessageReaction>{{"🎉", "Ada"}};
            m.isSeeded = true;
            EXPECT_TRUE(store->insertMessage(std::move(m)));
        }
        return store;
    }
};

TEST_F(ConversationFirstFrame, ShowsTheChannelWhereItsListStarts) {
    // Sized as the window was made, or grown and shrunk again before the first frame, the
    // height and then the width changing on its own.
    struct Case {
        const char* name;
        bool resized;
    };
    for (const Case& c : {Case{"as made", false}, Case{"resized before the frame", true}}) {
        SCOPED_TRACE(c.name);
        auto store = longChannel();
        ConversationViewModel conversation(store);
        ConversationWindow ui(conversation);
        ASSERT_NE(ui.root, nullptr);
        if (c.resized) {
            ui.root->setHeight(ui.root->height() + 87);
            ui.root->setWidth(ui.root->width() - 40);
            ui.root->setHeight(ui.root->height() - 87.4);
        }
        const Frame frame = firstFrame(ui, conversation);
        EXPECT_TRUE(frame.atStart);
        EXPECT_FALSE(frame.atEnd);
        EXPECT_FALSE(frame.newestInView);
        // Only the rows on screen were made: from the first, and nothing near the newest.
        EXPECT_EQ(frame.topOnScreen, 0);
        EXPECT_EQ(frame.oldestAsked, 0);
        EXPECT_FALSE(frame.newestAsked);
        EXPECT_FALSE(conversation.atBottom());
        // The newest message is off screen: the jump button offers it.
        auto* jump = ui.find("jump-to-latest");
        ASSERT_NE(jump, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return jump->isEnabled() && jump->isVisible(); }));
    }
}

// Another channel chosen is not moved either: the list shows it from its start, the reader's place
// at the end of the first channel notwithstanding.
TEST_F(ConversationFirstFrame, AnotherChannelIsNotScrolledToItsEnd) {
    auto store = longChannel();
    const Uuid first = *store->selectedChannelID();
    const auto other = std::ranges::find_if(
        store->channels(), [&](const WorkspaceChannel& c) { return c.id != first; });
    ASSERT_NE(other, store->channels().end());
    const Uuid second = other->id;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(
            store->insertMessage(message(second, "Second channel " + std::to_string(i), i)));
    ConversationViewModel conversation(store);
    ConversationWindow ui(conversation);
    auto* list = ui.shown("conversation-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window));
    // The reader goes to the newest message of the first channel.
    conversation.jumpToLatest();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lastRowAtBottomEdge(list) && conversation.isLastMessageVisible(); }, 10000))
        << "the last row ends at " << lastRowBottom(list) << " in a list " << list->height()
        << " high, at " << list->property("contentY").toReal() << " of "
        << list->property("contentHeight").toReal() << ", pinned to the row "
        << list->property("pinsLastRow").toBool();

    QSignalSpy scrolls(&conversation, &ConversationViewModel::scrollToBottomRequested);
    store->openChannel(second);
    ASSERT_EQ(store->selectedChannelID(), second);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window));
    QTest::qWait(0);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui.window));
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_EQ(list->property("contentY").toReal(), list->property("originY").toReal());
    EXPECT_FALSE(list->property("atYEnd").toBool()) << "the channel was put at its end";
    int top = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, top),
                              Q_ARG(qreal, list->width() / 2),
                              Q_ARG(qreal, list->property("contentY").toReal()));
    EXPECT_EQ(top, 0);
    EXPECT_FALSE(conversation.isLastMessageVisible());
    QDir().mkpath(QStringLiteral("renders"));
    ui.window.grabWindow().save(QStringLiteral("renders/conversation-another-channel.png"));
}

}  // namespace
}  // namespace velnor::testing_workspace
