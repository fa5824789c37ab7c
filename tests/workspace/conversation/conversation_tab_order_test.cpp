// The conversation by keyboard in a real window, as a screen reader user meets it, the reader
// having scrolled to the newest message: Tab reaches the list on the newest row on screen, Up and Down move the current row (which takes the focus,
// so its label is what is heard), Tab goes on through the current row's own controls and then to
// the composer, passing no other row, Shift+Tab comes back the same way, and nothing of it
// scrolls the list away from where the reader was.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/conversation/conversation_window.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor::testing_workspace {
namespace {

struct ConversationTabOrder : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> shownStore;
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
    // A channel of `count` messages in a window that has the keyboard: its list, which the
    // reader has scrolled to its end (the view opens it where it starts); none when the view did
    // not come.
    QQuickItem* showChannelOf(int count) {
        shownStore = channelOf(count);
        conversation = std::make_unique<ConversationViewModel>(shownStore);
        ui = std::make_unique<ConversationWindow>(*conversation);
        QQuickItem* list = ui->focused("conversation-list");
        if (!list)
            return nullptr;
        return toEnd(list) ? list : nullptr;
    }
    // The reader scrolls the list to its end, where it then stays pinned: placed there until the
    // rows laid out on the way have their heights.
    bool toEnd(QQuickItem* list) {
        return QTest::qWaitFor([&] {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            conversation->setAtBottom(true);
            return list->property("atYEnd").toBool() && conversation->isLastMessageVisible();
        });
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
    EXPECT_TRUE(composerStop->inherits("QQuickTextEdit"))
        << composerStop->metaObject()->className();
    EXPECT_TRUE(list->property("atYEnd").toBool()) << "the newest reply is still on screen";

    // Shift+Tab from the composer: back to the current row (through its controls). The row
    // may have been made anew since: it is known by its index.
    const auto onCurrentRow = [&] {
        QQuickItem* row = rowOf(focusItem(), list);
        return row && row == focusItem() && row->property("index").toInt() == count - 1;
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

// Page Up and Page Down scroll the list by most of its height, the keyboard staying on the list;
// Home goes to the oldest row and End back to the newest, at the list's end.
TEST_F(ConversationTabOrder, PageKeysScrollAndHomeAndEndGoToTheEnds) {
    QQuickItem* list = showChannelOf(60);
    ASSERT_NE(list, nullptr);
    const int count = list->property("count").toInt();
    const qreal height = list->height();
    const auto y = [&] { return list->property("contentY").toReal(); };
    const auto currentRow = [&] {
        QQuickItem* row = rowOf(focusItem(), list);
        return row ? row->property("index").toInt() : -1;
    };
    list->forceActiveFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(currentRow(), count - 1);

    // Each press moves the list by 0.9 of its height, as it is pressed.
    for (const auto key : {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown}) {
        const qreal before = y();
        QTest::keyClick(&ui->window, key);
        EXPECT_NEAR(y() - before, (key == Qt::Key_PageUp ? -0.9 : 0.9) * height, 1) << key;
        EXPECT_FALSE(list->property("atYEnd").toBool());
        EXPECT_TRUE(list->hasActiveFocus()) << "the keyboard left the list";
    }

    QTest::keyClick(&ui->window, Qt::Key_Home);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentRow(), 0);
    QTest::keyClick(&ui->window, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentRow(), count - 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("atYEnd").toBool(); }));
    EXPECT_TRUE(conversation->atBottom());
}

// For a screen reader the list, unnamed, says how to walk it, and every row on screen is one it can reach
// (by the arrows), while Tab stops on one row only; the list's focused child follows the arrows.
TEST_F(ConversationTabOrder, EveryRowIsReachableForAScreenReader) {
    QAccessible::setActive(true);
    QQuickItem* list = showChannelOf(30);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* heardList = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(heardList, nullptr);
    EXPECT_EQ(heardList->role(), QAccessible::List);
    EXPECT_EQ(heardList->text(QAccessible::Name), QString()) << "a name of its own";
    EXPECT_TRUE(heardList->text(QAccessible::Description).contains(QStringLiteral("Up and Down")));
    auto* content = list->property("contentItem").value<QQuickItem*>();
    int rows = 0;
    for (QQuickItem* row : content->childItems()) {
        if (!row->isVisible() || !row->property("messageId").isValid())
            continue;
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(heard, nullptr);
        EXPECT_EQ(heard->role(), QAccessible::ListItem);
        EXPECT_TRUE(heard->state().focusable) << row->property("index").toInt();
        EXPECT_FALSE(row->activeFocusOnTab()) << "a row of its own in the Tab order";
        ++rows;
    }
    EXPECT_GE(rows, 3);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&ui->window, Qt::Key_Up);
    QQuickItem* current = rowOf(focusItem(), list);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(current)->state().focused);
    QAccessible::setActive(false);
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

// Scrolled up, the reader clicks the jump button: the list glides down to the newest row in one
// eased scroll, passing through the places in between and never moving back up (not
// even inside a frame, as a second scroll of the same position would make it), and ends with the
// last message's row at the bottom edge, the list's foot below it, where it stays. A new message
// then brings its own row there.
TEST_F(ConversationTabOrder, TheJumpButtonGlidesDownToTheNewestRow) {
    testing_render::SteppedAnimations animations;
    auto& frames = animations.driver;
    QQuickItem* list = showChannelOf(60);
    ASSERT_NE(list, nullptr);
    const qreal end = list->property("contentY").toReal();
    list->setProperty("contentY", end - 1500);
    conversation->setProperty("atBottom", false);
    QCoreApplication::processEvents();
    const qreal start = list->property("contentY").toReal();
    auto* jump = ui->find("jump-to-latest");
    ASSERT_NE(jump, nullptr);
    ASSERT_TRUE(frames.advanceUntil([&] { return jump->isVisible() && jump->opacity() == 1; }));
    // Every position the list is given, also those overwritten before a frame is drawn.
    QQmlComponent component(&ui->engine);
    component.setData(
        "import QtQuick\n"
        "QtObject { id: probe; property Item list; property real last\n"
        "  property real back: 0; property int writes: 0\n"
        "  property Connections watch: Connections { target: probe.list\n"
        "    function onContentYChanged() {\n"
        "      probe.back = Math.max(probe.back, probe.last - probe.list.contentY)\n"
        "      probe.last = probe.list.contentY; ++probe.writes } } }",
        QUrl());
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_NE(probe, nullptr) << component.errorString().toStdString();
    probe->setProperty("last", start);
    probe->setProperty("list", QVariant::fromValue(list));
    // Whether a scroll of the list runs.
    const auto scrolling = [&] {
        for (QObject* child : list->children())
            if (child->inherits("QQuickAbstractAnimation") && child->property("running").toBool())
                return true;
        return false;
    };
    QTest::mouseClick(&ui->window, Qt::LeftButton, {},
                      jump->mapToScene(QPointF(jump->width() / 2, jump->height() / 2)).toPoint());
    ASSERT_TRUE(scrolling());
    bool between = false;
    ASSERT_TRUE(frames.advanceUntil([&] {
        const qreal y = list->property("contentY").toReal();
        between = between || (y > start + 10 && y < end - 40);
        return !scrolling();
    }));
    EXPECT_TRUE(between) << "the list jumped instead of gliding";
    EXPECT_GT(probe->property("writes").toInt(), 3);
    EXPECT_EQ(probe->property("back").toReal(), 0.0) << "the list moved back up on its way down";
    // Where the last message's row ends, in the list.
    const auto lastRowBottom = [&] { return testing_workspace::lastRowBottom(list); };
    const qreal foot =
        list->property("footerItem").value<QQuickItem*>()->property("height").toReal();
    ASSERT_GT(foot, 0.0);
    EXPECT_NEAR(lastRowBottom(), list->height(), 0.5) << "not the last row at the bottom edge";
    EXPECT_NEAR(list->property("contentY").toReal(), end - foot, 0.5);
    EXPECT_TRUE(conversation->atBottom());
    EXPECT_TRUE(conversation->isLastMessageVisible());
    // The glide's own end places the list exactly; nothing moves it after that, also as the
    // rows above lay out.
    const qreal placed = list->property("contentY").toReal();
    frames.advanceBy(500);
    QCoreApplication::processEvents();
    EXPECT_NEAR(lastRowBottom(), list->height(), 0.5);
    EXPECT_EQ(list->property("contentY").toReal(), placed);

    const int count = list->property("count").toInt();
    auto next = message(*shownStore->selectedChannelID(), "One more.", 61);
    next.isSeeded = true;
    ASSERT_TRUE(shownStore->insertMessage(std::move(next)));
    QCoreApplication::processEvents();
    ASSERT_EQ(list->property("count").toInt(), count + 1);
    ASSERT_TRUE(frames.advanceUntil([&] { return !scrolling(); }));
    frames.advanceBy(100);
    QCoreApplication::processEvents();
    EXPECT_NEAR(lastRowBottom(), list->height(), 1.0)
        << "a new message after the jump does not bring its row to the bottom edge";
    EXPECT_FALSE(list->property("atYEnd").toBool()) << "the foot came into view";
}

// The jump button is a white disc in both appearances, its arrow drawn dark on it: in the dark
// appearance neither the disc takes the dark raised fill nor the arrow the light text colour.
TEST_F(ConversationTabOrder, TheJumpButtonIsAWhiteDiscWithADarkArrowInBothAppearances) {
    testing_render::SteppedAnimations animations;
    QQuickItem* list = showChannelOf(60);
    ASSERT_NE(list, nullptr);
    list->setProperty("contentY", list->property("contentY").toReal() - 1500);
    conversation->setProperty("atBottom", false);
    QCoreApplication::processEvents();
    auto* jump = ui->find("jump-to-latest");
    ASSERT_NE(jump, nullptr);
    ASSERT_TRUE(
        animations.driver.advanceUntil([&] { return jump->isVisible() && jump->opacity() == 1; }));
    auto* theme = ui->engine.singletonInstance<DesignTheme*>(qmlTypeId("Velnor", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    for (const auto& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(mode.toStdString());
        theme->appearance()->setMode(mode);
        ASSERT_EQ(theme->dark(), mode == QStringLiteral("dark"));
        animations.driver.advanceBy(64);
        const QImage image = ui->window.grabWindow();
        const qreal dpr = image.devicePixelRatio();
        const QPointF centre = jump->mapToScene(QPointF(jump->width() / 2, jump->height() / 2));
        const auto at = [&](qreal dx, qreal dy) {
            return image.pixelColor(((centre + QPointF(dx, dy)) * dpr).toPoint());
        };
        // Inside the disc, clear of the arrow (14 points across) and of the rim.
        for (const QPointF& off : {QPointF(11, 0), QPointF(-11, 0), QPointF(0, 11)}) {
            const QColor disc = at(off.x(), off.y());
            EXPECT_GE(std::min({disc.red(), disc.green(), disc.blue()}), 245)
                << "the disc at " << off.x() << "," << off.y() << " is "
                << disc.name().toStdString();
        }
        // The arrow's darkest ink.
        int darkest = 255;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx)
                darkest = std::min(darkest, qGray(at(dx, dy).rgb()));
        EXPECT_LT(darkest, 110) << "the arrow does not stand out on the disc";
    }
}

// A new message brings the newest row to the bottom edge with the follow's ease-out scroll, also
// while the desktop asks for reduced motion: the list does not jump there.
TEST_F(ConversationTabOrder, ANewMessageFollowsWithItsEasedScrollAlsoUnderReducedMotion) {
    auto store = channelOf(60);
    testing_render::SteppedAnimations animations;
    conversation = std::make_unique<ConversationViewModel>(store);
    ui = std::make_unique<ConversationWindow>(*conversation);
    QQuickItem* list = ui->focused("conversation-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(toEnd(list));
    auto* theme =
        ui->engine.singletonInstance<DesignTheme*>(qmlTypeId("Velnor", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    theme->appearance()->setReduceMotionOverride(QStringLiteral("on"));
    ASSERT_TRUE(theme->reduceMotion());
    const auto scrolling = [&] {
        for (QObject* child : list->children())
            if (child->inherits("QQuickAbstractAnimation") && child->property("running").toBool())
                return true;
        return false;
    };
    auto next = message(*store->selectedChannelID(), "One more.", 61);
    next.isSeeded = true;
    ASSERT_TRUE(store->insertMessage(std::move(next)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(scrolling()) << "the newest row was jumped to, not scrolled to";
    ASSERT_TRUE(animations.driver.advanceUntil([&] { return !scrolling(); }));
    EXPECT_TRUE(animations.driver.advanceUntil([&] { return lastRowAtBottomEdge(list); }));
}

// A long channel shows from where its list starts; a new message there brings the reader down
// to it with the same eased follow, but only across about the last screen (the rows made there
// may still move the end a little): no frame of the follow stands thousands of rows above where
// it ends, each a screen of rows made for one frame, and it ends within its 0.22 s.
TEST_F(ConversationTabOrder, ANewMessageFarBelowTheReaderEasesOnlyTheLastScreen) {
    auto store = channelOf(400);
    testing_render::SteppedAnimations animations;
    conversation = std::make_unique<ConversationViewModel>(store);
    ui = std::make_unique<ConversationWindow>(*conversation);
    QQuickItem* list = ui->shown("conversation-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&ui->window));
    const qreal height = list->height();
    ASSERT_LT(list->property("contentY").toReal(), list->property("originY").toReal() + 1)
        << "the channel opens where its list starts";
    const auto scrolling = [&] {
        for (QObject* child : list->children())
            if (child->inherits("QQuickAbstractAnimation") && child->property("running").toBool())
                return true;
        return false;
    };
    auto next = message(*store->selectedChannelID(), "One more.", 401);
    next.isSeeded = true;
    ASSERT_TRUE(store->insertMessage(std::move(next)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(scrolling()) << "the newest row was jumped to, not scrolled to";
    std::vector<qreal> frames{list->property("contentY").toReal()};
    qint64 ran = 0;
    while (scrolling() && ran < 2000) {
        animations.driver.advanceBy(16);
        ran += 16;
        frames.push_back(list->property("contentY").toReal());
    }
    EXPECT_LE(ran, 22 * 16) << "the follow outlasted its 0.22 s";
    ASSERT_TRUE(animations.driver.advanceUntil([&] { return lastRowAtBottomEdge(list); }));
    const qreal end = list->property("contentY").toReal();
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_GE(frames[i], end - 1.5 * height) << "frame " << i << " of the follow";
    EXPECT_GT(end - frames.front(), height / 2) << "it eased a screen, not nothing";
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

// Below 940 points the column and the composer are centred; from 940 the column sits 46 and the
// composer 60 points left of the centre, the composer raised 13 points off its 10 and 3 padding.
TEST_F(ConversationTabOrder, AWideWindowMovesTheColumnAndTheComposerLeftOfTheCentre) {
    struct Row {
        int width;
        qreal columnShift;
        qreal composerShift;
    };
    for (const Row row : {Row{939, 0, 0}, Row{940, -46, -60}}) {
        conversation = std::make_unique<ConversationViewModel>(channelOf(3));
        ui = std::make_unique<ConversationWindow>(*conversation, QSize(row.width, 760));
        QQuickItem* list = ui->shown("conversation-list");
        ASSERT_NE(list, nullptr);
        auto* content = list->property("contentItem").value<QQuickItem*>();
        QQuickItem* frame = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QQuickItem* child : content->childItems())
                if (child->property("columnX").isValid() && child->width() > 0)
                    frame = child;
            return frame != nullptr;
        }));
        const qreal columnWidth = frame->property("columnWidth").toReal();
        EXPECT_DOUBLE_EQ(frame->property("columnX").toReal(),
                         (frame->width() - columnWidth) / 2 + row.columnShift)
            << row.width;
        QQuickItem* composer = ui->find("conversation-composer");
        ASSERT_NE(composer, nullptr);
        const QPointF at = composer->mapToItem(ui->root, QPointF(0, 0));
        EXPECT_DOUBLE_EQ(at.x(), (row.width - composer->width()) / 2 + row.composerShift)
            << row.width;
        EXPECT_DOUBLE_EQ(at.y() + composer->height(), 760 - 3 - 13) << row.width;
        EXPECT_DOUBLE_EQ(list->height(), 760 - (10 + composer->height() + 3)) << row.width;
    }
}

// The person's own message carries its files inside its bubble, under the text, a file's chip
// as wide as the bubble lets it be (the row drawn on its own).
TEST_F(ConversationTabOrder, AnOwnMessagesAttachmentsSitInsideItsBubble) {
    auto store = makeStore();
    conversation = std::make_unique<ConversationViewModel>(store);
    const Uuid channel = *store->selectedChannelID();
    auto own = message(channel, "The brief, attached.", 1);
    WorkspaceMember me;
    me.id = Uuid::random();
    me.name = "Ada";
    me.avatarStyle = WorkspaceMember::AvatarStyle::currentUser;
    own.author = me;
    WorkspaceAttachment file;
    file.id = Uuid::random();
    file.url = "file:///tmp/brief.pdf";
    file.name = "brief.pdf";
    own.attachments = {file};
    ConversationRow row;
    row.id = own.id.uuidString();
    row.kind = ConversationRow::Kind::userMessage;
    row.authorName = QStringLiteral("Ada");
    row.text = QString::fromStdString(own.text);
    row.attachmentNames = {QStringLiteral("brief.pdf")};
    row.attachments = own.attachments;
    ConversationMessageListModel model(
        [row](const Uuid&, int) { return std::optional<ConversationRow>(row); });
    model.sync({own.id});
    const QStringList wanted{"messageId",   "index",           "topPadding",
                             "reactions",   "accessibleLabel", "authorName",
                             "authorRole",  "avatarStyle",     "avatarURL",
                             "text",        "timeText",        "timeAccessibleText",
                             "delivery",    "deliveryText",    "attachmentNames",
                             "attachments", "hasMentions",     "styledText"};
    QVariantMap properties{{"conversation", QVariant::fromValue(conversation.get())},
                           {"columnWidth", 700},
                           {"width", 900},
                           {"index", 0}};
    const auto roles = model.roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        if (wanted.contains(QString::fromUtf8(it.value())))
            properties.insert(QString::fromUtf8(it.value()), model.data(model.index(0), it.key()));
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(900, 300);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/UserMessageRow.qml")));
    std::unique_ptr<QObject> view(component.createWithInitialProperties(properties));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem* bubble = nullptr;
    QQuickItem* files = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bubble = testing_render::itemNamed(item, QStringLiteral("user-bubble"), true);
        files = testing_render::itemNamed(item, QStringLiteral("user-attachments"), true);
        return bubble && files && files->height() > 0;
    }));
    const QRectF outer =
        bubble->mapRectToItem(item, QRectF(0, 0, bubble->width(), bubble->height()));
    const QRectF inner = files->mapRectToItem(item, QRectF(0, 0, files->width(), files->height()));
    EXPECT_TRUE(outer.contains(inner)) << "files inside the bubble";
    // A file's chip takes the whole width the full bubble offers it, inside its 16-point sides.
    EXPECT_DOUBLE_EQ(bubble->width(), 563);
    auto* chip = testing_render::itemNamed(files, QStringLiteral("attachment-entry"), true);
    ASSERT_NE(chip, nullptr);
    EXPECT_DOUBLE_EQ(chip->width(), bubble->width() - 32);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A membership event names its agents by avatar and name; a click on an agent the workspace has
// opens its profile card.
TEST_F(ConversationTabOrder, AClickOnAnEventsAgentOpensItsProfile) {
    auto store = makeStore();
    const Uuid channel = *store->selectedChannelID();
    const auto& members = store->members();
    const auto agent = std::ranges::find_if(members, &WorkspaceMember::isAgent);
    const auto human = std::ranges::find_if(members, [](const auto& m) { return !m.isAgent; });
    ASSERT_NE(agent, members.end());
    ASSERT_NE(human, members.end());
    auto event = message(channel, "", 1);
    event.kind = WorkspaceMessage::Kind::system;
    event.channelMembershipEvent =
        ChannelMembershipEvent{ChannelMembershipEvent::Action::added, *human, {*agent}};
    ASSERT_TRUE(store->insertMessage(std::move(event)));
    conversation = std::make_unique<ConversationViewModel>(store);
    ui = std::make_unique<ConversationWindow>(*conversation);
    auto* list = ui->shown("conversation-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(toEnd(list));  // the event is the newest message
    std::vector<QQuickItem*> presses;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        presses.clear();
        auto* line = testing_render::itemNamed(ui->root, QStringLiteral("event-full-line"), true);
        if (line)
            for (QQuickItem* item : testing_render::itemTree(line))
                if (item->objectName() == QStringLiteral("event-token-press"))
                    presses.push_back(item);
        return presses.size() == 2;
    }));
    const auto click = [&](QQuickItem* item) {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&ui->window, Qt::LeftButton, {}, at.toPoint());
    };
    click(presses[0]);
    EXPECT_FALSE(store->presentedAgentProfile()) << "a person's token opens nothing";
    click(presses[1]);
    ASSERT_TRUE(store->presentedAgentProfile());
    EXPECT_EQ(store->presentedAgentProfile()->id, agent->id);
}

// Dragged by the pointer, slowly (no flick), by `pixels` (the content down when positive), over
// `over`; back once the list has stopped moving.
void drag(QQuickWindow& window, QQuickItem* over, int pixels) {
    QPoint at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2)).toPoint();
    at.setY(at.y() - pixels / 2);
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    const int step = pixels > 0 ? 4 : -4;
    for (int moved = 0; std::abs(moved) < std::abs(pixels); moved += step) {
        at.ry() += step;
        QTest::mouseMove(&window, at, 16);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !over->property("moving").toBool(); }));
}

// No scroll bar. A few points up the last row is still on screen: no jump button. Once it has left
// the screen the button shows, and brings the last row back.
TEST_F(ConversationTabOrder, TheJumpButtonShowsOnceTheLastRowHasLeftTheScreen) {
    QQuickItem* list = showChannelOf(60);
    ASSERT_NE(list, nullptr);
    // The list shows no scroll indicator.
    for (auto* child : list->findChildren<QQuickItem*>())
        EXPECT_FALSE(QByteArray(child->metaObject()->className()).contains("ScrollBar"));
    const qreal atEnd = list->property("contentY").toReal();
    drag(ui->window, list, 40);
    ASSERT_LT(list->property("contentY").toReal(), atEnd - 20) << "the drag scrolled the list";
    EXPECT_TRUE(conversation->isLastMessageVisible());
    EXPECT_FALSE(conversation->showsJumpButton());

    drag(ui->window, list, 500);
    EXPECT_FALSE(conversation->isLastMessageVisible());
    EXPECT_TRUE(conversation->showsJumpButton());

    // The button brings it back.
    QQuickItem* jump = ui->find("jump-to-latest");
    ASSERT_NE(jump, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return jump->isVisible() && jump->opacity() == 1; }));
    QTest::mouseClick(&ui->window, Qt::LeftButton, {},
                      jump->mapToScene(QPointF(jump->width() / 2, jump->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return conversation->isLastMessageVisible(); }));
    EXPECT_FALSE(conversation->showsJumpButton());
}

}  // namespace
}  // namespace velnor::testing_workspace
