// The connector gallery's grid and the rows of it that are on screen: the grid wraps as a flow
// of columns at least 300 wide would, only the rows near the visible band are handed out, and a
// new gallery keeps the rows that stay in view (no remove and insert for them).

#include "workspace/viewmodels/connectors/connector_gallery_window.h"
#include "workspace/viewmodels/connectors/connectors_list_models.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace velnor {
namespace {

ConnectorGalleryRow header(const QString& group) {
    ConnectorGalleryRow row;
    row.key_ = "header:" + group;
    row.kind = QStringLiteral("header");
    return row;
}

ConnectorGalleryRow connector(const QString& id, int position) {
    ConnectorGalleryRow row;
    row.key_ = "row:" + id;
    row.kind = QStringLiteral("row");
    row.connectorID = id;
    row.positionInSection = position;
    return row;
}

ConnectorGalleryRow overflow(const QString& group) {
    ConnectorGalleryRow row;
    row.key_ = "overflow:" + group;
    row.kind = QStringLiteral("overflow");
    return row;
}

// One heading and `count` connectors "c0", "c1", ...
std::vector<ConnectorGalleryRow> section(const QString& group, int count) {
    std::vector<ConnectorGalleryRow> rows{header(group)};
    for (int i = 0; i < count; ++i)
        rows.push_back(connector(group + QString::number(i), i));
    return rows;
}

QStringList keys(const ConnectorGalleryWindowModel& model) {
    QStringList out;
    for (const auto& row : model.rows())
        out << row.key();
    return out;
}

TEST(ConnectorGalleryGrid, WrapsLikeAFlowOfColumns) {
    // 700 wide: two columns of 339, 22 apart; 1000 wide: three of 318; 250 wide: one of 250.
    struct Case {
        qreal width;
        int columns;
        qreal cell;
    };
    for (const Case& c : {Case{700, 2, 339}, Case{1000, 3, 318}, Case{250, 1, 250}}) {
        SCOPED_TRACE(c.width);
        auto rows = section("a", 4);
        rows.push_back(overflow("a"));
        rows.push_back(header("b"));
        rows.push_back(connector("b0", 0));
        const auto layout = layOutConnectorGallery(rows, {.width = c.width, .headerHeight = 57});

        qreal lineTop = 57;
        for (int i = 0; i < 4; ++i) {
            const auto& row = layout.rows[static_cast<std::size_t>(1 + i)];
            const int column = i % c.columns;
            if (i > 0 && column == 0)
                lineTop += 56;
            EXPECT_EQ(row.x, column * (c.cell + 22)) << i;
            EXPECT_EQ(row.y, lineTop) << i;
            EXPECT_EQ(row.lastInLine, column == c.columns - 1) << i;
            EXPECT_EQ(row.width, c.cell + (row.lastInLine ? 0 : 22)) << i;
        }
        // The overflow row, the next heading and its first row each start a line.
        const qreal overflowTop = lineTop + 56;
        EXPECT_EQ(layout.rows[5].x, 0);
        EXPECT_EQ(layout.rows[5].y, overflowTop);
        EXPECT_EQ(layout.rows[5].width, c.width);
        EXPECT_EQ(layout.rows[6].y, overflowTop + 56);
        EXPECT_EQ(layout.rows[7].y, overflowTop + 56 + 57);
        EXPECT_EQ(layout.height, overflowTop + 56 + 57 + 56);
    }
}

struct GalleryWindow : ::testing::Test {
    ConnectorGalleryWindow window;
    QAbstractItemModelTester tester{window.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};

    // One column of 300 connectors under one heading 32 high: row i is at 32 + 56 i.
    void SetUp() override {
        window.setHeaderHeight(32);
        window.setWidth(320);
        window.setBandHeight(680);
        window.setGallery(section("c", 300));
    }
};

TEST_F(GalleryWindow, HandsOutOnlyTheRowsNearTheBand) {
    // 680 high with 136 beyond each edge: the heading and the rows starting above 816.
    EXPECT_EQ(window.height(), 32 + 300 * 56);
    auto shown = keys(*window.rows());
    ASSERT_EQ(shown.size(), 1 + 14);  // rows 0..13 start above 816
    EXPECT_EQ(shown.front(), "header:c");
    EXPECT_EQ(shown.back(), "row:c13");

    // Scrolled to row 100: rows from 97 (ending past 5632 - 136) to 114 (starting above
    // 5632 + 680 + 136).
    window.setBandTop(32 + 100 * 56);
    shown = keys(*window.rows());
    EXPECT_EQ(shown.front(), "row:c97");
    EXPECT_EQ(shown.back(), "row:c114");

    // Past the end, nothing but what stays kept.
    window.setBandTop(1e6);
    EXPECT_EQ(window.rows()->rowCount(), 0);
}

TEST_F(GalleryWindow, KeepsTheSelectedAndTheFocusedRowWhereverTheyAre) {
    auto rows = section("c", 300);
    rows[201].selected = true;  // c200
    window.setGallery(rows);
    window.setFocusedKey("row:c250");
    auto shown = keys(*window.rows());
    ASSERT_EQ(shown.size(), 1 + 14 + 2);
    EXPECT_EQ(shown.at(15), "row:c200");
    EXPECT_EQ(shown.at(16), "row:c250");
    EXPECT_EQ(window.rows()->at(15).y, 32 + 200 * 56);

    window.setFocusedKey({});
    EXPECT_FALSE(keys(*window.rows()).contains("row:c250"));
}

TEST_F(GalleryWindow, ANarrowerGalleryKeepsTheRowsThatStayInView) {
    QSignalSpy removed(window.rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(window.rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(window.rows(), &QAbstractItemModel::rowsMoved);
    // A keystroke leaves every other connector: c0, c2, c4, ... move up the column.
    std::vector<ConnectorGalleryRow> narrowed{header("c")};
    for (int i = 0; i < 300; i += 2)
        narrowed.push_back(connector("c" + QString::number(i), i / 2));
    window.setGallery(narrowed);

    const auto shown = keys(*window.rows());
    ASSERT_EQ(shown.size(), 1 + 14);
    EXPECT_EQ(shown.back(), "row:c26");
    // c0..c12 stayed made; the odd ones left and c14..c26 came in.
    int removedRows = 0;
    for (const auto& signal : removed)
        removedRows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
    EXPECT_EQ(removedRows, 7);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_FALSE(inserted.isEmpty());
    EXPECT_EQ(window.rows()->at(*window.rows()->rowOf("row:c10")).y, 32 + 5 * 56);
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// An inspector row is its label and value together: a new value for a label is another row in
// the old one's place, not the old row changed; an unchanged pair stays the row it was.
TEST(ConnectorFieldRows, AChangedValueIsANewRow) {
    ConnectorFieldListModel fields;
    fields.apply({{"Status", "Connected"}, {"Freshness", "Checked at 10:00"}});
    QSignalSpy changed(&fields, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&fields, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&fields, &QAbstractItemModel::rowsInserted);
    fields.apply({{"Status", "Connected"}, {"Freshness", "Checked at 10:05"}});
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.front().at(1).toInt(), 1);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 1);
    EXPECT_EQ(fields.rowCount(), 2);
}

}  // namespace
}  // namespace velnor
