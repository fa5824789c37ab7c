// The calendar's event chip, drawn by one item, beside the same chip built from Qt Quick's own
// rectangles and texts: the same height, and the same picture (fill, dot, title elided where it
// has no room, time) for short, long, two-line and roomless titles at fractional sizes and
// places; a chip changed while hidden shows the change once shown; the inks its lines are drawn
// in, in light and dark; its accessible name.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

#include "tests/workspace/shown_view.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

// The chip as the tab drew it before it was one item: a rounded rectangle with a dot and two
// texts, under the software renderer drawn whole into a picture at twice its size.
constexpr char kScene[] = R"(
import QtQuick
import Velnor
import "../calendar"

Rectangle {
    width: 900; height: 300
    color: "white"

    component Reference: Rectangle {
        id: chip
        property string title
        property string time
        property color dot
        readonly property real linesHeight: titleText.implicitHeight + 3 + timeText.implicitHeight
        implicitHeight: linesHeight + 14
        radius: 10
        layer.enabled: GraphicsInfo.api === GraphicsInfo.Software
        layer.textureSize: Qt.size(Math.ceil(width * 2), Math.ceil(height * 2))
        layer.smooth: true
        function centre(h) { return Math.floor(h) % 2 ? (h + 1) / 2 : h / 2 }
        Rectangle {
            x: 9
            y: titleText.y + chip.centre(titleText.height) - chip.centre(height)
            width: 6; height: 6; radius: 3
            color: chip.dot
        }
        Text {
            id: titleText
            x: 20
            y: chip.centre(chip.height) - chip.centre(chip.linesHeight)
            width: chip.width - 29
            text: chip.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.roundedFont(11, "medium")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        Text {
            id: timeText
            x: 20
            y: titleText.y + titleText.height + 3
            text: chip.time
            textFormat: Text.PlainText
            font: Theme.roundedFont(10.5, "regular")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
    }

    Reference {
        objectName: "reference"
        x: 10.3; y: 10.6
        color: "#e0edfa"; dot: "#669ee6"
    }
    EventChip {
        objectName: "chip"
        x: 460.3; y: 10.6
        fill: "#e0edfa"; dot: "#669ee6"
    }
}
)";

// Both are drawn by the same painter, but the texts' edges are smoothed a little differently: a
// few pixels of a chip may differ by up to this much (a chip drawn a pixel off differs in a
// hundred or more).
constexpr int kTolerance = 102;
constexpr int kDiffering = 32;

struct ChipScene {
    // The app's fonts, before the scene lays out its texts.
    bool fontsLoaded = (AppearanceFonts::load(), true);
    testing_render::ShownView view{
        QByteArray(kScene),
        QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/calendar/Chips.qml")),
        {900, 300}};
    QQuickWindow& window = view.window;
    QQuickItem* reference = view.find("reference");
    QQuickItem* chip = view.find("chip");

    void set(const char* name, const QVariant& value) {
        reference->setProperty(name, value);
        chip->setProperty(name, value);
    }
    // The pixels of both chips, each with what surrounds it, that differ by more than `tolerance`
    // in a channel.
    int differingPixels(int tolerance) {
        // The reference's picture follows its size a frame late.
        window.grabWindow();
        const QImage image = window.grabWindow();
        const qreal ratio = image.devicePixelRatio();
        const QRectF shown = reference->mapRectToScene(reference->boundingRect());
        const QRect area = QRectF(shown.topLeft() * ratio, shown.size() * ratio)
                               .toAlignedRect()
                               .adjusted(-2, -2, 2, 2);
        const int offset = int(std::lround((chip->x() - reference->x()) * ratio));
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = image.pixel(x, y), b = image.pixel(x + offset, y);
                differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))}) > tolerance;
            }
        return differing;
    }
};

TEST(EventChipRenders, DrawsWhatItsRectanglesAndTextsDrew) {
    ChipScene scene;
    ASSERT_NE(scene.chip, nullptr);
    struct Case {
        const char* what;
        double width;
        QString title, time;
    };
    const Case cases[] = {
        {"a short title", 150.5, "Standup", "9:00 AM"},
        {"a title elided", 120.5, "Quarterly planning with the whole design team", "10:30 AM"},
        {"a title just too long", 101, "Design review", "1:00 PM"},
        {"two lines", 160.5, "Retro\nnotes and actions", "4:30 PM"},
        {"no room for the title", 27.5, "Standup", "9:00 AM"},
        {"an empty title", 140, "", "11:00 AM"},
        {"characters of another script", 150.5, QStringLiteral("Planung \u00fc\u00e9 \u65e5\u672c"),
         "9:00 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.set("width", c.width);
        scene.set("title", c.title);
        scene.set("time", c.time);
        EXPECT_DOUBLE_EQ(scene.chip->implicitHeight(), scene.reference->implicitHeight());
        scene.set("height", scene.reference->implicitHeight());
        EXPECT_LE(scene.differingPixels(kTolerance), kDiffering);
    }
}

TEST(EventChipRenders, AChipChangedWhileHiddenShowsItsChange) {
    ChipScene scene;
    ASSERT_NE(scene.chip, nullptr);
    scene.set("width", 150);
    scene.set("title", "Standup");
    scene.set("time", "9:00 AM");
    scene.set("height", scene.reference->implicitHeight());
    ASSERT_LE(scene.differingPixels(kTolerance), kDiffering);
    scene.chip->setVisible(false);
    scene.differingPixels(kTolerance);  // a frame drawn without it
    scene.set("title", "Roadmap");
    scene.set("dot", QColor("#e07a5f"));
    scene.chip->setVisible(true);
    EXPECT_LE(scene.differingPixels(kTolerance), kDiffering);
}

// The title is drawn in the primary text colour and the time in the secondary one; in dark the
// pale fill stays, and both lines keep the dark inks of light cards. Lines of solid blocks leave
// pixels of the ink itself to read.
TEST(EventChipRenders, DrawsItsLinesInTheTextColours) {
    ChipScene scene;
    ASSERT_NE(scene.chip, nullptr);
    auto* theme =
        scene.view.engine.singletonInstance<DesignTheme*>(qmlTypeId("Velnor", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    const QString blocks = QStringLiteral("\u2588\u2588\u2588\u2588");
    scene.chip->setProperty("width", 150);
    scene.chip->setProperty("title", blocks);
    scene.chip->setProperty("time", blocks);
    scene.chip->setProperty("height", scene.chip->implicitHeight());
    // The pixel of `area` (in the chip) farthest from the chip's fill.
    const auto inkIn = [&](const QImage& image, QRectF area) {
        const qreal ratio = image.devicePixelRatio();
        const QRectF shown = scene.chip->mapRectToScene(area);
        const QRect pixels = QRectF(shown.topLeft() * ratio, shown.size() * ratio).toAlignedRect();
        const QColor fill = scene.chip->property("fill").value<QColor>();
        QColor darkest = fill;
        int farthest = -1;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor at = image.pixelColor(x, y);
                const int distance = std::abs(at.red() - fill.red()) +
                                     std::abs(at.green() - fill.green()) +
                                     std::abs(at.blue() - fill.blue());
                if (distance > farthest) {
                    farthest = distance;
                    darkest = at;
                }
            }
        return darkest;
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                         std::abs(a.blue() - b.blue())}) <= 2;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        scene.view.appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        ASSERT_EQ(theme->dark(), dark);
        const QColor ink = dark ? theme->lightCardInk() : theme->primaryText();
        const QColor secondary = dark ? theme->lightCardSecondaryInk() : theme->secondaryText();
        ASSERT_FALSE(near(ink, secondary));
        scene.window.grabWindow();
        const QImage image = scene.window.grabWindow();
        const QRectF title = scene.chip->property("titleRect").toRectF();
        const QRectF time(title.left(), title.bottom() + 3, title.width(),
                          scene.chip->height() - 7 - title.bottom() - 3);
        const QColor drawnTitle = inkIn(image, title);
        const QColor drawnTime = inkIn(image, time);
        EXPECT_TRUE(near(drawnTitle, ink)) << "title in " << drawnTitle.name().toStdString()
                                           << ", not " << ink.name().toStdString();
        EXPECT_TRUE(near(drawnTime, secondary)) << "time in " << drawnTime.name().toStdString()
                                                << ", not " << secondary.name().toStdString();
    }
}

TEST(EventChipRenders, NamesItsTitleAndTime) {
    ChipScene scene;
    ASSERT_NE(scene.chip, nullptr);
    scene.chip->setProperty("title", "Standup");
    scene.chip->setProperty("time", "9:00 AM");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(scene.chip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Standup, 9:00 AM");
}

}  // namespace
}  // namespace velnor
