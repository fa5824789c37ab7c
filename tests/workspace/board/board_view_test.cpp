// The issue board on screen over the fixture workspace: drawn in the light and the dark
// appearance, and a card dragged by the pointer onto another column lands there in the store
// (its preview follows the pointer while the card stays as drawn).
// First: the core headers, before Qt defines its keywords.
#include "core/stores/workspace/workspace_board_store.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/board/issue_board_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

struct BoardRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    IssueBoardViewModel board{WorkspaceBoardStore::over(store)};

    QVariantMap properties() { return {{"viewModel", QVariant::fromValue(&board)}}; }

    static QQuickItem* named(QQuickItem& root, const QString& name) {
        if (root.objectName() == name)
            return &root;
        for (auto* child : root.childItems())
            if (auto* found = named(*child, name))
                return found;
        return nullptr;
    }
};

TEST_F(BoardRenders, TheBoardInLightAndDark) {
    ASSERT_FALSE(store->state().issueColumns.empty());
    for (const bool dark : {false, true}) {
        save(capture(dark, "qml/board/IssueBoardView.qml", properties(), {1400, 900},
                     [dark](QQuickItem& item) {
                         item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f)
                                                      : Qt::white);
                     }),
             dark ? "issue-board-dark" : "issue-board-light");
    }
}

// A board narrower than its header: the title gives way onto a second line, whole, and the
// header grows to hold it; the toggle stays 12 + 20 + 12 points clear of it and centred on the
// row. With room, the title is one line, shown whole.
TEST_F(BoardRenders, TheTitleGivesWayToTheControlsInANarrowBoard) {
    for (const int width : {1400, 640}) {
        SCOPED_TRACE(width);
        const bool narrow = width < 1000;
        const QString firstColumn = QString::fromStdString(store->state().issueColumns.at(0).id);
        const QImage image =
            capture(false, "qml/board/IssueBoardView.qml", properties(), {width, 700}, {},
                    [&](QQuickWindow&, QQuickItem& root) {
                        auto* title = named(root, QStringLiteral("issue-board-title"));
                        auto* track = named(root, QStringLiteral("board-mode-track"));
                        auto* column = named(root, QStringLiteral("board-column:") + firstColumn);
                        ASSERT_TRUE(title && track && column);
                        const QRectF titleRect =
                            title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
                        const QRectF trackRect =
                            track->mapRectToScene(QRectF(0, 0, track->width(), track->height()));
                        EXPECT_GE(trackRect.left() - titleRect.right(), 44 - 0.5);
                        EXPECT_EQ(titleRect.left(), 34);
                        EXPECT_FALSE(title->property("truncated").toBool());
                        EXPECT_EQ(title->property("lineCount").toInt(), narrow ? 2 : 1);
                        // The row is as tall as the wrapped title, everything centred on it.
                        const qreal rowHeight = std::max<qreal>(40, title->height());
                        const qreal columnsTop = column->mapToScene({0, 0}).y();
                        EXPECT_EQ(columnsTop, 26 + rowHeight + 34);
                        EXPECT_EQ(columnsTop > 26 + 40 + 34 + 20, narrow);
                        EXPECT_NEAR(trackRect.center().y(), titleRect.center().y(), 0.5);
                        EXPECT_NEAR(titleRect.center().y(), 26 + rowHeight / 2, 0.5);
                        if (!narrow) {
                            EXPECT_EQ(title->width(), title->implicitWidth());
                        }
                    });
        if (narrow)
            save(image, "issue-board-narrow");
    }
}

TEST_F(BoardRenders, ACardDraggedOntoAnotherColumnMovesThere) {
    const auto columns = store->state().issueColumns;
    ASSERT_GE(columns.size(), 2u);
    ASSERT_FALSE(columns[0].tasks.empty());
    const auto task = columns[0].tasks.front().id;
    const auto target = columns[1].id;
    capture(
        false, "qml/board/IssueBoardView.qml", properties(), {1400, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            auto* card = named(root, QStringLiteral("issue-card:") + QString::fromStdString(task));
            auto* column =
                named(root, QStringLiteral("board-column:") + QString::fromStdString(target));
            ASSERT_NE(card, nullptr);
            ASSERT_NE(column, nullptr);
            const QPointF from = card->mapToScene(QPointF(card->width() / 2, 30));
            // The column's header: its free area, so the card goes to the end.
            const QPointF to = column->mapToScene(QPointF(column->width() / 2, 16));
            QTest::mousePress(&window, Qt::LeftButton, {}, from.toPoint());
            // Moves reach the scene once per frame: one frame for each step.
            for (int step = 1; step <= 12; ++step) {
                QTest::mouseMove(&window, (from + (to - from) * (step / 12.0)).toPoint());
                QTest::qWait(20);
            }
            auto* outline = named(*column, QStringLiteral("board-column-outline"));
            ASSERT_NE(outline, nullptr);
            EXPECT_EQ(outline->property("border").value<QObject*>()->property("width").toInt(), 2);
            // The preview follows the pointer; the card itself stays as it is drawn.
            auto* preview = named(root, QStringLiteral("issue-drag-preview"));
            ASSERT_NE(preview, nullptr);
            EXPECT_TRUE(preview->isVisible());
            for (auto* drawn : card->childItems())
                EXPECT_EQ(drawn->opacity(), 1);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, to.toPoint());
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return bool(!store->state().issueColumns[1].tasks.empty() &&
                            store->state().issueColumns[1].tasks.back().id == task);
            }));
            EXPECT_EQ(store->state().issueColumns[0].tasks.size(), columns[0].tasks.size() - 1);
            EXPECT_EQ(outline->property("border").value<QObject*>()->property("width").toInt(), 0);
        });
}

// What the header draws: the active mode segment stands on a shadow of its own (the inactive one
// does not), and New task is filled with its own near-black, seen through its dimming.
TEST_F(BoardRenders, TheActiveSegmentCastsAShadowAndNewTaskHasItsOwnFill) {
    CapabilitySnapshot snapshot;
    snapshot.entries[FeatureKey::boardListMode] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    QRectF boardSegment, listSegment, newTask;
    qreal newTaskOpacity = 0;
    const QImage image = capture(
        false, "qml/board/IssueBoardView.qml", properties(), {1400, 900},
        [](QQuickItem& item) { item.window()->setColor(Qt::white); },
        [&](QQuickWindow&, QQuickItem& root) {
            const auto sceneRect = [&](const char* name) {
                auto* item = named(root, QString::fromUtf8(name));
                return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                            : QRectF();
            };
            boardSegment = sceneRect("board-mode-board");
            listSegment = sceneRect("board-mode-list");
            newTask = sceneRect("board-new-task");
            if (auto* button = named(root, QStringLiteral("board-new-task")))
                newTaskOpacity = button->opacity();
        });
    ASSERT_FALSE(boardSegment.isEmpty());
    ASSERT_FALSE(listSegment.isEmpty());
    ASSERT_FALSE(newTask.isEmpty());
    const qreal ratio = image.devicePixelRatio();
    const auto pixel = [&](QPointF point) {
        return QColor(image.pixel((point * ratio).toPoint()));
    };
    // Just under each segment, still on the track.
    const QColor underBoard = pixel({boardSegment.center().x(), boardSegment.bottom() + 1});
    const QColor underList = pixel({listSegment.center().x(), listSegment.bottom() + 1});
    EXPECT_LT(underBoard.red() + 3, underList.red())
        << underBoard.name().toStdString() << " " << underList.name().toStdString();

    // Left of the label, inside the capsule: the fill over the window at the button's opacity.
    ASSERT_GT(newTaskOpacity, 0);
    const QColor behind = pixel({newTask.left() - 4, newTask.center().y()});
    const QColor fill = pixel({newTask.left() + 10, newTask.center().y()});
    const double ink[] = {0.145, 0.13, 0.14};
    const int shown[] = {fill.red(), fill.green(), fill.blue()};
    const int under[] = {behind.red(), behind.green(), behind.blue()};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shown[c], newTaskOpacity * ink[c] * 255 + (1 - newTaskOpacity) * under[c], 1.5)
            << "channel " << c << " " << fill.name().toStdString();
}

// The toggle's track and a column's fill as the window resolves them: black 4.5 % and 2.6 % in
// light, white 7.2 % and 4.16 % in dark.
TEST_F(BoardRenders, TheTrackAndTheColumnsAreWashedPerAppearance) {
    for (const bool dark : {false, true}) {
        QColor track, column;
        capture(dark, "qml/board/IssueBoardView.qml", properties(), {1400, 900}, {},
                [&](QQuickWindow&, QQuickItem& root) {
                    if (auto* item = named(root, QStringLiteral("board-mode-track")))
                        track = item->property("color").value<QColor>();
                    if (auto* item = named(root, QStringLiteral("board-column-fill")))
                        column = item->property("color").value<QColor>();
                });
        ASSERT_TRUE(track.isValid() && column.isValid()) << dark;
        EXPECT_EQ(track.lightness(), dark ? 255 : 0) << dark;
        EXPECT_NEAR(track.alphaF(), dark ? 0.072 : 0.045, 0.003) << dark;
        EXPECT_EQ(column.lightness(), dark ? 255 : 0) << dark;
        EXPECT_NEAR(column.alphaF(), dark ? 0.0416 : 0.026, 0.003) << dark;
    }
}

// New task, Add task and the filter do not act yet: whether the snapshot opens their feature or
// closes it, each is off, dimmed to 45 % and explained (not launched while open, the snapshot's
// reason while closed), and a click on one changes nothing.
TEST_F(BoardRenders, TheHeaderButtonsAreOffAndSayWhy) {
    for (const bool open : {true, false}) {
        CapabilitySnapshot snapshot;
        const auto availability =
            open ? FeatureAvailability::available()
                 : FeatureAvailability::unavailable(AvailabilityReason::notInPlan);
        snapshot.entries[FeatureKey::boardTasks] = availability;
        snapshot.entries[FeatureKey::boardFilters] = availability;
        store->setCapabilities(snapshot);
        const auto columns = store->state().issueColumns;
        const QString reason = open
                                   ? QStringLiteral(
                                         ": Not available yet. This part of Velnor isn't finished. "
                                         "Nothing is stored yet.")
                                   : QStringLiteral(
                                         ": Not included in this plan. Ask a workspace owner about "
                                         "upgrading.");
        capture(false, "qml/board/IssueBoardView.qml", properties(), {1400, 900}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    for (const auto& [name, action] : {std::pair{"board-new-task", "New task"},
                                                       std::pair{"board-filter", "Board filters"},
                                                       std::pair{"board-add-task", "Add task"}}) {
                        auto* button = named(root, QString::fromUtf8(name));
                        ASSERT_NE(button, nullptr) << name;
                        EXPECT_FALSE(button->isEnabled()) << name;
                        ASSERT_TRUE(QTest::qWaitFor([&] {
                            return qFuzzyCompare(button->opacity(), 0.45);
                        })) << button->opacity();
                        EXPECT_EQ(button->property("unavailableReason").toString(),
                                  QString::fromUtf8(action) + reason)
                            << name << " open " << open;
                        QSignalSpy clicked(button, SIGNAL(clicked()));
                        const QPointF centre =
                            button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
                        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
                        EXPECT_EQ(clicked.size(), 0) << name;
                    }
                    EXPECT_EQ(store->state().issueColumns, columns);
                    save(window.grabWindow(), open ? QStringLiteral("board-header-open")
                                                   : QStringLiteral("board-header-closed"));
                });
    }
}

// Every column header ends in the decorative "…", 14 points in from the column's trailing edge.
TEST_F(BoardRenders, EachColumnHeaderEndsInAnEllipsis) {
    capture(false, "qml/board/IssueBoardView.qml", properties(), {1400, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                for (const auto& c : store->state().issueColumns) {
                    auto* column =
                        named(root, QStringLiteral("board-column:") + QString::fromStdString(c.id));
                    ASSERT_NE(column, nullptr);
                    auto* glyph = named(*column, QStringLiteral("board-column-ellipsis"));
                    ASSERT_NE(glyph, nullptr) << c.id;
                    EXPECT_TRUE(glyph->isVisible());
                    EXPECT_EQ(glyph->property("name").toString(), "ellipsis");
                    EXPECT_EQ(glyph->property("size").toReal(), 12);
                    const QRectF at = glyph->mapRectToItem(column, {0, 0, glyph->width(), 0});
                    EXPECT_NEAR(at.right(), column->width() - 14, 0.5) << c.id;
                }
            });
}

// A drag that carries no text is refused by a column and by a card; one whose text is no task ID
// is taken, and the board stays as it was.
TEST_F(BoardRenders, ADropWithNoTextIsRefused) {
    const auto columns = store->state().issueColumns;
    ASSERT_FALSE(columns[1].tasks.empty());
    capture(false, "qml/board/IssueBoardView.qml", properties(), {1400, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                // A drag inside the window hands its text over as the source's task ID (Qt 6.4 does
                // not deliver an internal drag's data); one with neither carries no text.
                QQmlComponent source(qmlEngine(&root));
                source.setData(R"(
                import QtQuick
                Item {
                    id: dragged
                    property var taskID
                    width: 4; height: 4
                    Drag.keys: ["text/plain"]
                    function dropAt(x, y) {
                        dragged.x = x; dragged.y = y
                        Drag.active = true
                        const action = Drag.drop()
                        Drag.active = false
                        return action
                    }
                })",
                               QUrl());
                ASSERT_FALSE(source.isError()) << source.errorString().toStdString();
                auto* column = named(
                    root, QStringLiteral("board-column:") + QString::fromStdString(columns[1].id));
                auto* card = named(root, QStringLiteral("issue-card:") +
                                             QString::fromStdString(columns[1].tasks.front().id));
                ASSERT_NE(column, nullptr);
                ASSERT_NE(card, nullptr);
                for (const bool withText : {false, true}) {
                    std::unique_ptr<QObject> object(source.create());
                    auto* dragged = qobject_cast<QQuickItem*>(object.get());
                    ASSERT_NE(dragged, nullptr);
                    if (withText) {
                        dragged->setProperty("taskID", QStringLiteral("dragged in from elsewhere"));
                    }
                    dragged->setParentItem(&root);
                    for (QQuickItem* target : {column, card}) {
                        // The column's header, or the card's middle.
                        const QPointF at = target->mapToItem(
                            &root, QPointF(target->width() / 2, target == column ? 16 : 30));
                        QVariant action;
                        QMetaObject::invokeMethod(dragged, "dropAt", Q_RETURN_ARG(QVariant, action),
                                                  Q_ARG(QVariant, at.x()), Q_ARG(QVariant, at.y()));
                        EXPECT_EQ(action.toInt(),
                                  withText ? int(Qt::MoveAction) : int(Qt::IgnoreAction))
                            << withText << " " << target->objectName().toStdString();
                    }
                }
                QCoreApplication::processEvents();
                EXPECT_EQ(store->state().issueColumns, columns);
            });
}

// Each member's avatar takes 27 points, overlapping the next by 9, with its 2-point ring on the
// circle's edge and no room of its own, so n avatars (four at most) take 18n + 9 of the pill; Add
// task is as wide as its label and 12 either side, at the column's leading edge; a card under the
// pointer shows no hover look; the mode segment is a plain button.
TEST_F(BoardRenders, AvatarsAddTaskAndCardsTakeOnlyTheirOwnRoom) {
    capture(false, "qml/board/IssueBoardView.qml", properties(), {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const int shown = board.members()->rowCount();
                ASSERT_GT(shown, 0);
                ASSERT_LE(shown, 4);
                auto* pill = named(root, QStringLiteral("board-members"));
                ASSERT_NE(pill, nullptr);
                auto* overflow = named(*pill, QStringLiteral("board-member-overflow"));
                ASSERT_NE(overflow, nullptr);
                // With more members than shown, the count follows 7 on and the pill ends 13 after.
                const qreal trailing =
                    board.memberOverflow().isEmpty() ? 6 : 7 + overflow->width() + 13;
                EXPECT_EQ(pill->width(), 6 + 18 * shown + 9 + trailing);
                auto* avatar = named(*pill, QStringLiteral("board-member-avatar"));
                auto* ring = named(*pill, QStringLiteral("board-member-ring"));
                ASSERT_TRUE(avatar && ring);
                EXPECT_EQ(avatar->width(), 27);
                EXPECT_EQ(ring->width(), 29);
                EXPECT_EQ(ring->property("border").value<QObject*>()->property("width").toReal(),
                          2);

                const auto& first = store->state().issueColumns.front();
                auto* column =
                    named(root, QStringLiteral("board-column:") + QString::fromStdString(first.id));
                ASSERT_NE(column, nullptr);
                auto* add = named(*column, QStringLiteral("board-add-task"));
                ASSERT_NE(add, nullptr);
                const QRectF at = add->mapRectToItem(column, {0, 0, add->width(), add->height()});
                EXPECT_EQ(at.left(), 6);
                EXPECT_LT(at.width(), 120);
                auto* label = add->property("contentItem").value<QQuickItem*>()->childItems().at(0);
                EXPECT_EQ(at.width(), label->width() + 24);
                EXPECT_EQ(column->height() - at.bottom(), 8) << "the column ends 8 under it";

                ASSERT_FALSE(first.tasks.empty());
                auto* card = named(root, QStringLiteral("issue-card:") +
                                             QString::fromStdString(first.tasks.front().id));
                ASSERT_NE(card, nullptr);
                QTest::mouseMove(
                    &window, card->mapToScene({card->width() / 2, card->height() / 2}).toPoint());
                QCoreApplication::processEvents();
                EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);

                // The Board segment is a plain button: held down, it neither shrinks nor dims.
                auto* segment = named(root, QStringLiteral("board-mode-board"));
                ASSERT_NE(segment, nullptr);
                EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *segment));
            });
}

// As a screen reader hears the board: "Issue tracking" plain text, no heading; the members pill
// one element with nothing heard inside it; a card no element
// of its own, its title, priority and due date each heard as the text it is; and the mode
// segments plain buttons, never checked, the active one still drawn raised.
TEST_F(BoardRenders, TheTitleCardsAndSegmentsAreHeardAsWhatTheyAre) {
    const testing_workspace::ScreenReaderOn screenReader;
    CapabilitySnapshot snapshot;
    snapshot.entries[FeatureKey::boardListMode] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    const auto columns = store->state().issueColumns;
    ASSERT_FALSE(columns.empty());
    ASSERT_FALSE(columns[0].tasks.empty());
    const auto& task = columns[0].tasks.front();
    capture(
        false, "qml/board/IssueBoardView.qml", properties(), {1400, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            auto* title = named(root, QStringLiteral("issue-board-title"));
            ASSERT_NE(title, nullptr);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::StaticText);
            EXPECT_EQ(face->text(QAccessible::Name), "Issue tracking");

            // The members pill is one element, its label the whole count: no member inside it
            // is heard by name.
            auto* pill = named(root, QStringLiteral("board-members"));
            ASSERT_NE(pill, nullptr);
            ASSERT_GT(board.members()->rowCount(), 0);
            QAccessibleInterface* members = QAccessible::queryAccessibleInterface(pill);
            ASSERT_NE(members, nullptr);
            EXPECT_EQ(members->text(QAccessible::Name), board.membersAccessibleText());
            EXPECT_EQ(members->childCount(), 0);
            testing_workspace::eachAccessible(
                QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface& face) {
                    auto* item = qobject_cast<QQuickItem*>(face.object());
                    EXPECT_FALSE(item && pill->isAncestorOf(item))
                        << face.text(QAccessible::Name).toStdString() << " is heard in the pill";
                });

            auto* slot = named(root, QStringLiteral("issue-card:") + QString::fromStdString(task.id));
            ASSERT_NE(slot, nullptr);
            // The card is no element of its own: its title, priority and due date are each
            // heard as a text (the owner's avatar is the member avatar's picture).
            QStringList texts;
            testing_workspace::eachAccessible(
                QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface& face) {
                    auto* item = qobject_cast<QQuickItem*>(face.object());
                    if (!item || (item != slot && !slot->isAncestorOf(item)))
                        return;
                    EXPECT_NE(face.role(), QAccessible::ListItem)
                        << face.text(QAccessible::Name).toStdString();
                    if (face.role() == QAccessible::StaticText)
                        texts << face.text(QAccessible::Name);
                });
            EXPECT_EQ(texts, (QStringList{QString::fromStdString(task.title),
                                          QString::fromUtf8(enumName(task.priority)),
                                          QString::fromStdString(task.dueLabel)}));

            const auto expectPlainSegments = [&](bool boardActive) {
                for (const auto& [name, label, active] :
                     {std::tuple{"board-mode-board", "Board", boardActive},
                      std::tuple{"board-mode-list", "List", !boardActive}}) {
                    auto* segment = named(root, QString::fromUtf8(name));
                    ASSERT_NE(segment, nullptr) << name;
                    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(segment);
                    ASSERT_NE(element, nullptr) << name;
                    EXPECT_EQ(element->role(), QAccessible::Button) << name;
                    EXPECT_EQ(element->text(QAccessible::Name), label);
                    EXPECT_FALSE(element->state().checkable) << name;
                    EXPECT_FALSE(element->state().checked) << name;
                    auto* shadow = named(*segment, QStringLiteral("board-mode-shadow"));
                    ASSERT_NE(shadow, nullptr) << name;
                    EXPECT_EQ(shadow->isVisible(), active) << name;
                }
            };
            expectPlainSegments(true);
            auto* list = named(root, QStringLiteral("board-mode-list"));
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(&window, Qt::LeftButton, {},
                              list->mapToScene({list->width() / 2, list->height() / 2}).toPoint());
            ASSERT_FALSE(board.boardMode());
            expectPlainSegments(false);
        });
}

}  // namespace
}  // namespace velnor
