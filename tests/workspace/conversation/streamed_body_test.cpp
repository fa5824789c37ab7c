// The bodies of a streamed answer: the plain text cut into settled pieces and an open tail, and a
// structured answer's blocks as a list model, both followed as the text grows.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/conversation/message_body_format.h"
#include "workspace/viewmodels/conversation/settled_text_model.h"
#include "workspace/viewmodels/conversation/structured_block_list_model.h"

namespace velnor {
namespace {

// One Text item with the whole text beside the pieces and tail the conversation stacks.
constexpr char kSideBySide[] = R"(
import QtQuick
import Velnor
Item {
    property alias text: whole.text
    property real boxWidth: 420
    Text {
        id: whole
        objectName: "whole"
        width: parent.boxWidth
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: "Inter"
        font.pixelSize: 14
        lineHeight: 1.2
    }
    Column {
        objectName: "pieces"
        width: parent.boxWidth
        SettledTextModel {
            objectName: "model"
            id: settled
            text: whole.text
            font: open.font
            width: open.width
        }
        Repeater {
            model: settled
            delegate: Text {
                required property string piece
                objectName: "piece"
                width: open.width
                text: piece
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: open.font
                lineHeight: 1.2
            }
        }
        Text {
            id: open
            objectName: "open"
            width: parent.width
            text: settled.tail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: "Inter"
            font.pixelSize: 14
            lineHeight: 1.2
        }
    }
}
)";

struct SideBySide {
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> root;

    SideBySide() {
        AppearanceFonts::load();
        QQmlComponent component(&engine);
        component.setData(kSideBySide, QUrl(QStringLiteral("qrc:/side_by_side.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root)
            ADD_FAILURE() << component.errorString().toStdString();
    }
    template <typename T = QQuickItem>
    T* find(const char* name) const {
        return root->findChild<T*>(QString::fromUtf8(name));
    }
    QList<QQuickItem*> pieces() const {
        QList<QQuickItem*> out;
        for (auto* item : find("pieces")->childItems())
            if (item->objectName() == QStringLiteral("piece"))
                out << item;
        return out;
    }
    // The pieces and the tail, stacked, wrap to the lines of the whole text, take its height and
    // hold its characters (less the line feeds that end pieces).
    void expectSameLayout(const std::string& where) const {
        auto* open = find("open");
        int lines = open->property("lineCount").toInt();
        qreal height = open->implicitHeight();
        QString joined;
        for (auto* piece : pieces()) {
            lines += piece->property("lineCount").toInt();
            height += piece->implicitHeight();
            joined += piece->property("text").toString();
        }
        joined += open->property("text").toString();
        auto* whole = find("whole");
        EXPECT_EQ(lines, whole->property("lineCount").toInt()) << where;
        EXPECT_NEAR(height, whole->implicitHeight(), 0.01) << where;
        EXPECT_EQ(joined.remove(QLatin1Char('\n')),
                  whole->property("text").toString().remove(QLatin1Char('\n')))
            << where;
    }
};

TEST(SettledText, PiecesAndTailWrapExactlyAsOneTextAndSettledPiecesKeepTheirItems) {
    SideBySide view;
    ASSERT_TRUE(view.root);
    auto* model = view.find<SettledTextModel>("model");
    ASSERT_NE(model, nullptr);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Deltas as an answer streams them: running prose, paragraphs and blank lines, a word longer
    // than a line, a line feed that ends a delta, text outside the Latin script.
    const QStringList deltas = {
        QStringLiteral("Drafting the milestones from the roadmap and the last stand-ups, "),
        QStringLiteral("with owners, dates and the risks each of them carries, as agreed. "),
        QStringLiteral("\n\nNext, "),
        QStringLiteral("the launch checklist: "),
        QStringLiteral("https://example.com/a/very/long/link/that/wraps/anywhere/because/it/"
                       "has/no/space/to/break/at/when/it/is/laid/out/in/the/card "),
        QStringLiteral("and the review.\n"),
        QStringLiteral("Überprüfung der Termine — 日本語のテキストも入ります。 "),
    };
    QList<QPointer<QQuickItem>> earlier;
    QStringList earlierTexts;
    QString text;
    for (int round = 0; round < 12; ++round) {
        for (const auto& delta : deltas) {
            text += delta;
            view.root->setProperty("text", text);
            view.expectSameLayout("at " + std::to_string(text.size()) + " characters");
            // The items of pieces settled before stay as they were.
            const auto now = view.pieces();
            for (qsizetype i = 0; i < earlier.size(); ++i) {
                ASSERT_FALSE(earlier[i].isNull());
                EXPECT_EQ(earlier[i].data(), now.value(i));
                EXPECT_EQ(earlier[i]->property("text").toString(), earlierTexts[i]);
            }
            earlier.clear();
            earlierTexts.clear();
            for (auto* piece : now) {
                earlier << piece;
                earlierTexts << piece->property("text").toString();
            }
            // Only the last lines stay open to be laid out again.
            EXPECT_LT(model->tail().size(), SettledTextModel::kMeasuredLength + delta.size());
        }
    }
    EXPECT_GT(model->count(), 5);

    // Another width lays the pieces out anew, as does text that is not the old one grown.
    view.root->setProperty("boxWidth", 300);
    view.expectSameLayout("narrower");
    view.root->setProperty("text", text.mid(40));
    view.expectSameLayout("replaced");
    // A piece that ends at a line feed: the next piece starts the line.
    view.root->setProperty("text", text + QStringLiteral("\nThe end."));
    view.expectSameLayout("after a line feed");
    EXPECT_EQ(model->tail(), QStringLiteral("The end."));
    view.root->setProperty("text", QStringLiteral("Short"));
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(model->tail(), QStringLiteral("Short"));
}

// The blocks the model shows, as message_body::structuredBlocks gives them.
QVariantList shownBlocks(const StructuredBlockListModel& model) {
    QVariantList out;
    const auto roles = model.roleNames();
    for (int row = 0; row < model.rowCount(); ++row) {
        QVariantMap block;
        for (auto it = roles.begin(); it != roles.end(); ++it)
            block.insert(QString::fromUtf8(it.value()), model.data(model.index(row), it.key()));
        out << block;
    }
    return out;
}

TEST(StructuredBlocks, AGrowingAnswerParsesAsAWholeAndAnnouncesOnlyItsOpenBlock) {
    const std::string answer =
        "# Launch plan\n\n## Milestones\n- **Beta** by March, <i>if</i> the review holds\n"
        "1. Freeze the scope\n2. Ship the **release** notes\n   \nA closing paragraph with "
        "**bold and \xE2\x80\x94 a dash**.\n## Risks\n- Budget\n";
    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, answer.size()}) {
        StructuredBlockListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        for (std::size_t end = step; end < answer.size() + step; end += step) {
            const auto text = answer.substr(0, std::min(end, answer.size()));
            const int countBefore = model.count();
            changed.clear();
            model.setText(QString::fromStdString(text));
            ASSERT_EQ(shownBlocks(model), message_body::structuredBlocks(text))
                << "step " << step << " at " << text.size();
            // Only the block of the line being written can change; finished ones stay quiet.
            for (const auto& signal : changed)
                EXPECT_GE(signal.at(0).toModelIndex().row(), countBefore - 1);
        }
        EXPECT_EQ(removed.count(), 0);
        EXPECT_EQ(reset.count(), 0);
    }

    // Text that is not the old one grown gives its own blocks.
    StructuredBlockListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setText(QString::fromStdString(answer));
    for (const std::string other : {"# Other\n- one", "plain", "", "- x\n- y\n- z\n- w"}) {
        model.setText(QString::fromStdString(other));
        EXPECT_EQ(shownBlocks(model), message_body::structuredBlocks(other)) << other;
    }
}

}  // namespace
}  // namespace velnor
