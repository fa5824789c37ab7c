// Small texts in a frame scaled as the main canvas is below the design size keep the ink of every
// glyph, under the renderer that draws them, as the software renderer draws it. The canvas's
// pages are drawn offscreen by the panel that carries them, to cut them to its rounded corners;
// a picture of the panel's own size, shrunk with the frame and sampled nearest, dropped whole
// rows and columns of texels: "9:05" read "9:C5", "min" read "mir", descenders were cut.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <vector>

#include "tests/support/build_slowdown.h"
#include "tests/workspace/glyph_ink.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/shown_view.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/screen_pixels.h"

namespace velnor {
namespace {

// Texts of the views in the fonts the views draw them in, on the panel that carries the canvas's
// pages, in frames scaled as the canvas is at common window sizes (1400 x 950 gives 0.92). The
// letters are spaced apart, so that each glyph's ink can be told from its neighbours'.
constexpr char kScene[] = R"(
import QtQuick
import Velnor

Rectangle {
    color: Theme.detailPanelFill

    function spaced(font) {
        font.letterSpacing = 5
        return font
    }
    readonly property var texts: [
        { text: "9:05", font: spaced(Theme.roundedFont(12, "medium")) },
        { text: "Today", font: spaced(Theme.roundedFont(13, "medium")) },
        { text: "29 6", font: spaced(Theme.font("bodyMedium")) },
        { text: "Delivery planning", font: spaced(Theme.roundedFont(12, "medium")) },
        { text: "Worked for 1 min", font: spaced(Theme.roundedFont(11, "regular")) },
        { text: "Calendar", font: spaced(Theme.roundedFont(14, "regular")) },
        { text: "Kick something off", font: spaced(Theme.font("message")) }
    ]

    Repeater {
        model: [0.92, 0.94, 0.96]

        Item {
            required property real modelData
            required property int index

            y: index * 213.37
            width: 740
            height: 222
            transformOrigin: Item.TopLeft
            scale: modelData

            FloatingPanel {
                x: 13.3
                y: 7.7
                width: 700
                height: 206

                Column {
                    x: 18
                    y: 12
                    spacing: 4

                    Repeater {
                        model: texts

                        Text {
                            required property var modelData

                            objectName: "scaled-text"
                            text: modelData.text
                            font: modelData.font
                            color: Theme.primaryText
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
}
)";
constexpr QSize kSize{700, 640};

// Run again by the test with the software renderer, this binary draws the scene in that appearance
// into that file, and compares nothing.
constexpr char kReferenceFile[] = "VELNOR_SCALED_TEXT_REFERENCE";
constexpr char kReferenceAppearance[] = "VELNOR_SCALED_TEXT_APPEARANCE";

struct Scene {
    bool fontsLoaded = (AppearanceFonts::load(), true);
    testing_render::ShownView view{QByteArray(kScene),
                                   QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/Scene.qml")),
                                   kSize};

    explicit Scene(const QString& appearance) { view.appearance.setMode(appearance); }
};

// The software renderer's picture of the scene. One process draws with one renderer only: this
// test binary draws it, run again with that renderer.
QImage softwareReference(const QString& appearance) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("reference.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QSG_RHI_BACKEND", "VELNOR_TEST_RENDERER"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(kReferenceFile), file);
    environment.insert(QString::fromLatin1(kReferenceAppearance), appearance);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess drawing;
    drawing.setProcessEnvironment(environment);
    drawing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    drawing.setStandardOutputFile(QProcess::nullDevice());
    drawing.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2")
                       .arg(QString::fromLatin1(test->test_suite_name()),
                            QString::fromLatin1(test->name()))});
    const bool finished = drawing.waitForFinished(60'000 * test_timing::kSlowdown);
    EXPECT_TRUE(finished && drawing.exitStatus() == QProcess::NormalExit &&
                drawing.exitCode() == 0)
        << "the software renderer's picture was not drawn";
    return QImage(file);
}

// Drawn from a picture that lost texel columns and rows, each line has a glyph that keeps 60 % of
// its ink or less (a stem of "i", "r" or "n" a tenth of it); drawn whole, a glyph differs from the
// software renderer's only by how each renderer smooths its edges, by a fifth at most (thin
// letters vary most).
constexpr double kLeastShareOfInk = 0.70;

TEST(ScaledTextRenders, EveryGlyphKeepsTheInkTheSoftwareRendererGivesIt) {
    if (qEnvironmentVariableIsSet(kReferenceFile)) {
        Scene scene(qEnvironmentVariable(kReferenceAppearance));
        ASSERT_TRUE(scene.view.window.grabWindow().save(qEnvironmentVariable(kReferenceFile)));
        return;
    }
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Scene scene(appearance);
        const QImage drawn = scene.view.window.grabWindow();
        const QImage reference = softwareReference(appearance);
        ASSERT_EQ(reference.size(), drawn.size()) << appearance.toStdString();
        const auto* renderer = scene.view.window.rendererInterface();
        const QString drawnBy =
            renderer && renderer->graphicsApi() == QSGRendererInterface::Software
                ? QStringLiteral("software")
                : QStringLiteral("opengl");
        testing_render::save(drawn, QStringLiteral("scaled-texts-%1-%2").arg(drawnBy, appearance));
        testing_render::save(reference,
                             QStringLiteral("scaled-texts-reference-%1").arg(appearance));
        const std::vector<QQuickItem*> texts = scene.view.findAll("scaled-text");
        ASSERT_EQ(texts.size(), 21u);
        const QColor fill = scene.view.root->property("color").value<QColor>();
        for (const QQuickItem* text : texts) {
            const QString words = text->property("text").toString();
            const QString where =
                QStringLiteral("\"%1\" at %2, %3")
                    .arg(words, QString::number(ScreenPixels::onScreenScale(text), 'f', 2),
                         appearance);
            const QRect area =
                text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(),
                                            text->property("contentHeight").toReal()))
                    .toAlignedRect()
                    .adjusted(-2, -2, 2, 2)
                    .intersected(drawn.rect());
            const auto shares = testing_render::glyphInkShares(
                reference, drawn, area, {}, fill, text->property("color").value<QColor>());
            const QString letters = QString(words).remove(QLatin1Char(' '));
            // Each glyph stands apart in the reference: as many as the line has letters.
            ASSERT_EQ(qsizetype(shares.size()), letters.size()) << where.toStdString();
            for (std::size_t glyph = 0; glyph < shares.size(); ++glyph)
                EXPECT_GE(shares[glyph], kLeastShareOfInk)
                    << where.toStdString() << ": \""
                    << QString(letters[qsizetype(glyph)]).toStdString() << "\" lost ink";
        }
    }
}

}  // namespace
}  // namespace velnor
