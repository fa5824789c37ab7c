// The issue board on screen over the fixture workspace: drawn in the light and the dark
// appearance, and a card dragged by the pointer onto another column lands there in the store.
// First: the core headers, before Qt defines its keywords.
#include "core/stores/workspace/workspace_board_store.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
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
            QTest::mouseRelease(&window, Qt::LeftButton, {}, to.toPoint());
            QTRY_VERIFY(!store->state().issueColumns[1].tasks.empty() &&
                        store->state().issueColumns[1].tasks.back().id == task);
            EXPECT_EQ(store->state().issueColumns[0].tasks.size(), columns[0].tasks.size() - 1);
            EXPECT_EQ(outline->property("border").value<QObject*>()->property("width").toInt(), 0);
        });
}

}  // namespace
}  // namespace velnor
