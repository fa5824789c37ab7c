#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <memory>

#include "core/platform/storage/user_defaults.h"
#include "workspace/services/design_image_provider.h"
#include "workspace/services/design_images.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

using namespace design_drawing;

const QString kGear = QStringLiteral(":/symbols/icons/emblems/emblem-system-symbolic.svg");

int maxAlpha(const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
}

TEST(DesignImages, ASymbolIsDrawnInTheColourAtTheRequestedSize) {
    const QImage opaque = tintedSymbol(kGear, QSize(32, 32), QColor(200, 40, 10));
    ASSERT_EQ(opaque.size(), QSize(32, 32));
    int covered = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor pixel = QColor::fromRgba(opaque.pixel(x, y));
            if (pixel.alpha() == 255) {
                ++covered;
                EXPECT_EQ(pixel.rgb(), QColor(200, 40, 10).rgb()) << x << "," << y;
            }
        }
    EXPECT_GT(covered, 50);
    // A translucent colour gives a translucent symbol, not the symbol's own grey mixed in.
    const QImage faint = tintedSymbol(kGear, QSize(32, 32), QColor(0, 0, 255, 102));
    EXPECT_EQ(maxAlpha(faint), 102);
    EXPECT_TRUE(tintedSymbol(QStringLiteral(":/no/such.svg"), QSize(16, 16), Qt::red).isNull());
}

TEST(DesignImages, AShadowIsTheBlurredShapeInItsColour) {
    const QColor colour(0, 0, 0, 128);
    const QImage shadow = softShadow(QSize(60, 40), 10, 12, colour);
    ASSERT_EQ(shadow.size(), QSize(84, 64));
    // Full colour well inside the shape, nothing at the image's edge, the same on both sides.
    EXPECT_NEAR(qAlpha(shadow.pixel(42, 32)), 128, 1);
    EXPECT_LE(qAlpha(shadow.pixel(0, 32)), 1);
    EXPECT_LE(qAlpha(shadow.pixel(42, 0)), 1);
    for (int x = 0; x < 84; ++x)
        EXPECT_NEAR(qAlpha(shadow.pixel(x, 32)), qAlpha(shadow.pixel(83 - x, 32)), 1) << x;
    // The blur falls off across the edge: half way at the edge itself.
    EXPECT_NEAR(qAlpha(shadow.pixel(12, 32)), 64, 8);
    // Without blur the edge is sharp.
    const QImage sharp = softShadow(QSize(60, 40), 0, 0, colour);
    EXPECT_EQ(qAlpha(sharp.pixel(0, 20)), 128);
    EXPECT_EQ(qAlpha(sharp.pixel(30, 20)), 128);
}

TEST(DesignImages, TheWheelRunsClockwiseFromThreeOClock) {
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::red};
    const QImage ring = colourWheel(QSize(100, 100), 90, 10, 0, colours);
    ASSERT_EQ(ring.size(), QSize(100, 100));
    const auto at = [&](int x, int y) { return QColor::fromRgba(ring.pixel(x, y)); };
    // Positions 0, 1/3 and 2/3 sit at 0, 120 and 240 degrees clockwise from 3 o'clock.
    const auto around = [&](double degrees) {
        const double radians = degrees * M_PI / 180;
        return at(50 + static_cast<int>(std::round(45 * std::cos(radians))),
                  50 + static_cast<int>(std::round(45 * std::sin(radians))));
    };
    EXPECT_GT(around(5).red(), 200);
    EXPECT_GT(around(120).green(), 200);
    EXPECT_GT(around(240).blue(), 200);
    EXPECT_GT(around(90).green(), around(90).blue());  // a quarter turn: from red towards green
    EXPECT_EQ(at(50, 50).alpha(), 0);                  // the hole of the ring
    EXPECT_TRUE(colourWheel(QSize(100, 100), 90, 0, 0, colours).isNull());  // nothing to stroke
}

// The working ring's picture: the stroke runs along the circle of its square, half inside and half
// outside it, and its edges are blurred. Drawn large so that the 0.4-point blur spans pixels.
TEST(DesignImages, TheWheelsStrokeStraddlesItsCircleWithSoftEdges) {
    DesignImageProvider provider;
    QSize size;
    const QImage ring = provider.requestImage(QStringLiteral("wheel/20/2/0.4/ffff0000,ffff0000"),
                                              &size, QSize(244, 244));
    ASSERT_EQ(ring.size(), QSize(244, 244));
    // The 20-point square grown by 1 (half the stroke) and 1.2 (three deviations of the blur) on
    // each side spans 24.4 points: 10 pixels a point.
    EXPECT_DOUBLE_EQ(wheelMargin(2, 0.4), 2.2);
    const auto alphaAt = [&](double radius) {
        // The mean over the four directions, half a pixel off the axes to sit on pixel centres.
        double sum = 0;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            sum += qAlpha(ring.pixel(static_cast<int>(std::floor(122 + dx * radius)),
                                     static_cast<int>(std::floor(122 + dy * radius))));
        return sum / 4;
    };
    // Where the alpha crosses half way on the way in and on the way out.
    double inner = 0;
    double outer = 0;
    for (double r = 0.5; r < 121; r += 1) {
        if (inner == 0 && alphaAt(r) >= 127.5)
            inner = r;
        if (inner != 0 && outer == 0 && alphaAt(r) < 127.5)
            outer = r;
    }
    EXPECT_NEAR((inner + outer) / 2, 100, 1.5) << "the stroke is centred on the circle";
    EXPECT_NEAR(outer - inner, 20, 2) << "two points wide";
    EXPECT_GE(alphaAt(100.5), 250);
    // Soft: a deviation (4 pixels) beyond either edge some colour is left, none three deviations
    // past it.
    for (const double r : {90.5 - 4, 110.5 + 4}) {
        EXPECT_GT(alphaAt(r), 20) << r;
        EXPECT_LT(alphaAt(r), 70) << r;
    }
    EXPECT_LE(alphaAt(110.5 + 13), 1);
    EXPECT_LE(alphaAt(90.5 - 13), 1);
}

// The void family's core: two centred capsules, blurred. Along a capsule's straight sides the
// glow looks the same across (an ellipse would narrow towards its ends), and the blur softens it
// from the middle outward.
TEST(DesignImages, TheVoidAvatarsCoreIsTwoBlurredCapsules) {
    const int n = 400;
    for (const int palette : {0, 10, 32}) {
        SCOPED_TRACE(palette);
        const QImage avatar = zaviAvatar(
            QSize(n, n), AvatarFamily::void_,
            ZaviAvatarView::namedPalettes[static_cast<std::size_t>(palette)].palette);
        const auto grey = [&](double dx, double dy) {
            return qGray(avatar.pixel(n / 2 + static_cast<int>(dx * n),
                                      n / 2 + static_cast<int>(dy * n)));
        };
        // Both capsules run straight to 0.16 x size from the centre.
        for (const double dy : {0.0, 0.03, 0.06, 0.09, 0.12})
            for (const double dx : {0.1, -0.1})
                EXPECT_NEAR(grey(dx, dy), grey(0, dy), 3) << dx << ", " << dy;
        EXPECT_GT(grey(0, 0) - grey(0, 0.06), 6) << "blurred from the middle";
        EXPECT_NEAR(grey(0.2, 0.06), grey(-0.2, 0.06), 2) << "centred";
    }
}

// Each bloom blob alone, read back from the drawn avatar: the blob in red over a blue base, the
// other blobs clear. The white gloss and the black rim shade touch every channel alike, so
// (red - green) / (red + blue - 2 green) is the blob's own opacity at each pixel, whatever lies
// over it. The expectations are the ellipse's coverage under a Gaussian of the blob's blur radius,
// integrated independently: the middle of a small blob stays below full opacity, and the soft
// edge is about as wide along the short axis as along the long one.
TEST(DesignImages, BloomBlobsAreEllipsesUnderAGaussianBlur) {
    const int n = 400;
    const Color red = Color::rgb(1, 0, 0);
    const Color clear = Color::rgb(0, 0, 0, 0);
    struct Blob {
        double cx, cy, degrees, opacity;
        double middle;             // coverage at the centre
        double half[2], width[2];  // 50% crossing and 25%-75% edge width, long then short axis
    };
    const Blob blobs[] = {
        {0.38, 0.37, -34, 0.9, 0.995, {0.321, 0.215}, {0.108, 0.101}},
        {0.70, 0.70, -30, 0.8, 0.931, {0.226, 0.167}, {0.121, 0.108}},
        {0.55, 0.55, 20, 0.5, 0.767, {0.186, 0.158}, {0.127, 0.115}},
    };
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const Blob& blob = blobs[index];
        const AvatarPalette palette{index == 0 ? red : clear, index == 2 ? red : clear,
                                    Color::rgb(0, 0, 1), index == 1 ? red : clear};
        const QImage avatar = zaviAvatar(QSize(n, n), AvatarFamily::bloom, palette);
        ASSERT_EQ(avatar.size(), QSize(n, n));
        const auto opacity = [&](double x, double y) {
            const QRgb pixel = avatar.pixel(std::clamp(static_cast<int>(x * n), 0, n - 1),
                                            std::clamp(static_cast<int>(y * n), 0, n - 1));
            const double base = qRed(pixel) + qBlue(pixel) - 2.0 * qGreen(pixel);
            return base > 0 ? (qRed(pixel) - qGreen(pixel)) / base / blob.opacity : 0.0;
        };
        const double middle = opacity(blob.cx, blob.cy);
        EXPECT_NEAR(middle, blob.middle, 0.02);
        const double turn = blob.degrees * M_PI / 180;
        const double axes[2][2] = {{std::cos(turn), std::sin(turn)},
                                   {-std::sin(turn), std::cos(turn)}};
        for (int axis = 0; axis < 2; ++axis)
            for (const double sense : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << "axis " << axis << ", sense " << sense);
                // Where the profile from the centre outward first falls to `level` x the middle.
                const auto crossing = [&](double level) {
                    double before = middle;
                    for (int step = 1; step < n / 2; ++step) {
                        const double t = static_cast<double>(step) / n;
                        const double value =
                            opacity(blob.cx + sense * t * axes[axis][0],
                                    blob.cy + sense * t * axes[axis][1]);
                        if (value <= level * middle)
                            return t - (level * middle - value) / (before - value) / n;
                        before = value;
                    }
                    return 1.0;
                };
                EXPECT_NEAR(crossing(0.5), blob.half[axis], 0.006);
                EXPECT_NEAR(crossing(0.25) - crossing(0.75), blob.width[axis], 0.006);
            }
    }
}

TEST(DesignImages, TheGlowIsASoftDiscOfTheColours) {
    const QImage aura = glow(QSize(71, 71), 40, {Qt::red, Qt::red});
    ASSERT_EQ(aura.size(), QSize(71, 71));
    EXPECT_EQ(qAlpha(aura.pixel(35, 35)), 255);
    EXPECT_EQ(QColor::fromRgba(aura.pixel(35, 35)).red(), 255);
    EXPECT_EQ(qAlpha(aura.pixel(0, 0)), 0);
    // Soft: the edge of the 51-point disc is neither clear nor solid.
    const int edge = qAlpha(aura.pixel(35 + 25, 35));
    EXPECT_GT(edge, 40);
    EXPECT_LT(edge, 215);
    // Blurred by 0.18 of the avatar's size (7.2 here): a deviation in, the disc is still
    // see-through, and a deviation out it has not yet faded away.
    const int inside = qAlpha(aura.pixel(35 + 18, 35));
    const int outside = qAlpha(aura.pixel(35 + 33, 35));
    EXPECT_GT(inside, 180);
    EXPECT_LT(inside, 240);
    EXPECT_GT(outside, 20);
    EXPECT_LT(outside, 80);
}

// Each engine has its own provider; a picture one of them drew is not drawn again for another,
// and a different size is a picture of its own.
TEST(DesignImages, EveryEngineSharesThePicturesDrawn) {
    const QString symbol = QStringLiteral("symbol/ff123456/emblems/emblem-system-symbolic.svg");
    QImage first;
    {
        DesignImageProvider provider;
        first = provider.requestImage(symbol, nullptr, QSize(22, 22));
    }
    DesignImageProvider another;
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(another.requestImage(symbol, nullptr, QSize(22, 22)).cacheKey(), first.cacheKey());
    const QImage larger = another.requestImage(symbol, nullptr, QSize(44, 44));
    EXPECT_EQ(larger.size(), QSize(44, 44));
    EXPECT_NE(larger.cacheKey(), first.cacheKey());
}

TEST(DesignImages, TheProviderAnswersWellFormedRequestsAndNothingElse) {
    DesignImageProvider provider;
    QSize size;
    EXPECT_EQ(provider.requestImage(QStringLiteral("shadow/20x10/4/3/80000000"), &size, {}).size(),
              QSize(26, 16));
    EXPECT_EQ(size, QSize(26, 16));
    EXPECT_EQ(
        provider
            .requestImage(QStringLiteral("symbol/ffff0000/emblems/emblem-system-symbolic.svg"),
                          &size, QSize(24, 24))
            .size(),
        QSize(24, 24));
    EXPECT_EQ(
        provider.requestImage(QStringLiteral("wheel/20/2/0.4/ffff0000,ff00ff00"), &size, {}).size(),
        QSize(25, 25));
    EXPECT_EQ(provider.requestImage(QStringLiteral("glow/40/ffff0000"), &size, {}).size(),
              QSize(72, 72));
    const QImage strip =
        provider.requestImage(QStringLiteral("strip/0:ffff0000,1:ff0000ff"), &size, {});
    ASSERT_EQ(strip.size(), QSize(256, 1));
    EXPECT_GE(qRed(strip.pixel(0, 0)), 253);
    EXPECT_GE(qBlue(strip.pixel(255, 0)), 253);
    EXPECT_NEAR(qRed(strip.pixel(128, 0)), 127, 2);
    for (const char* bad : {
             "",
             "nonsense/1/2",
             "shadow/20/4/3/80000000",         // no height
             "shadow/20x10/4/3/red",           // not AARRGGBB
             "shadow/100000x10/4/3/80000000",  // far too large
             "shadow/20x10/-4/3/80000000",
             "symbol/ffff0000/../symbol_table.tsv",  // only files of the icon set
             "symbol/ffff0000/emblems/no-such-symbolic.svg",
             "wheel/0/2/0.4/ffff0000",
             "wheel/20/2/0.4/",
             "wheel/20/0/0.4/ffff0000",  // no stroke
             "wheel/20/2/ffff0000",      // no blur
             "glow/40/ff0000",
             "strip/0:ffff0000,x:ff0000ff",
         })
        EXPECT_TRUE(provider.requestImage(QString::fromLatin1(bad), &size, {}).isNull()) << bad;
}

// The shadow a view shows, a small picture stretched in nine slices, is the shadow drawn at the
// full size: for long sides, short sides, no corners and no blur.
TEST(DesignImages, TheStretchedShadowEqualsTheShadowDrawnAtFullSize) {
    struct Case {
        int width, height, corner, blur;
    };
    const Case cases[] = {{200, 60, 30, 14}, {220, 160, 24, 18}, {80, 28, 14, 6},
                          {20, 20, 4, 8},    {100, 50, 12, 0},   {120, 80, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " corner " << c.corner << " blur " << c.blur);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Beside the design files, so their components need no import.
        component.setData(QStringLiteral("import QtQuick\n"
                                         "Rectangle { width: 360; height: 260; color: 'white'\n"
                                         "  SoftShadow { x: 50; y: 40; width: %1; height: %2;\n"
                                         "    radius: %3; blur: %4; color: '#80000000' } }")
                              .arg(c.width)
                              .arg(c.height)
                              .arg(c.corner)
                              .arg(c.blur)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/ShadowProbe.qml")));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        std::unique_ptr<QObject> object(component.create());
        QQuickWindow window;
        window.resize(360, 260);
        qobject_cast<QQuickItem*>(object.get())->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);

        QImage expected(360, 260, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter(&expected).drawImage(
            50 - c.blur, 40 - c.blur,
            softShadow(QSize(c.width, c.height), c.corner, c.blur, QColor(0, 0, 0, 128)));
        int worst = 0;
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 360; ++x)
                worst = std::max(worst,
                                 std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y))));
        EXPECT_LE(worst, 4);
    }
}

// A card of a long list casts the frosted card's shadow, blurred 14 points and 5 down, as
// drawn at full size, from the pictures the kit keeps (so a list of cards blurs nothing as it
// draws); read around the card, in the renderer the run uses.
TEST(CardRenders, ACardCastsTheBlurredShadowOfTheFrostedCard) {
    struct Case {
        int width, height;
    };
    // A short card, and one taller and wider than its shadow's picture.
    for (const Case c : {Case{220, 60}, Case{300, 180}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        InMemoryUserDefaults defaults;
        AppearanceController appearance(defaults);
        appearance.setMode(QStringLiteral("light"));
        QQmlEngine engine;
        DesignTheme::attach(engine, appearance);
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\n"
                                         "Rectangle { width: 420; height: 280; color: 'white'\n"
                                         "  Card { x: 50; y: 40; width: %1; height: %2;\n"
                                         "    fillOpacity: 1; shadowOpacity: 0.5 } }")
                              .arg(c.width)
                              .arg(c.height)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/CardProbe.qml")));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        std::unique_ptr<QObject> object(component.create());
        QQuickWindow window;
        window.resize(420, 280);
        qobject_cast<QQuickItem*>(object.get())->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QImage shown;
        // The shadow's picture may arrive a frame after the card.
        const QRect below(50, 40 + c.height + 2, c.width, 14);
        const auto darkened = [&] {
            shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
            return qGray(shown.pixel(below.center())) < 250;
        };
        EXPECT_TRUE(QTest::qWaitFor(darkened, 2000));

        QImage expected(420, 280, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter(&expected).drawImage(
            50 - 14, 40 + 5 - 14,
            softShadow(QSize(c.width, c.height), 21, 14, QColor(0, 0, 0, qRound(0.5 * 255))));
        // Outside the card's box and its edge's smoothing.
        const QRect card(50 - 1, 40 - 1, c.width + 2, c.height + 2);
        int worst = 0;
        QPoint at;
        for (int y = 0; y < 280; ++y)
            for (int x = 0; x < 420; ++x) {
                if (card.contains(x, y))
                    continue;
                const int off = std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
                if (off > worst) {
                    worst = off;
                    at = {x, y};
                }
            }
        EXPECT_LE(worst, 4) << "at " << at.x() << "," << at.y();
        QDir().mkpath(QStringLiteral("renders"));
        shown.save(QStringLiteral("renders/card-shadow-%1x%2.png").arg(c.width).arg(c.height));
    }
}

TEST(DesignImages, ShadowSlicesStretchOnlyAlongLongSides) {
    const std::unique_ptr<DesignImages> owned(DesignImages::create(nullptr, nullptr));
    const DesignImages& images = *owned;
    // A wide pill: stretched along its width, drawn at its height.
    const QVariantMap pill = images.shadow(200, 28, 14, 6, Qt::black);
    EXPECT_EQ(pill.value(QStringLiteral("source")).toUrl().toString(),
              QStringLiteral("image://velnor/shadow/41x28/14/6/ff000000"));
    EXPECT_EQ(pill.value(QStringLiteral("left")).toInt(), 26);
    EXPECT_EQ(pill.value(QStringLiteral("top")).toInt(), 0);
    // A corner larger than the shape is the shape's half, as a rounded rectangle draws it.
    const QVariantMap square = images.shadow(10, 10, 30, 2.5, QColor(0, 0, 0, 128));
    EXPECT_EQ(square.value(QStringLiteral("source")).toUrl().toString(),
              QStringLiteral("image://velnor/shadow/10x10/5/3/80000000"));
    // Not yet laid out: no picture.
    EXPECT_TRUE(
        images.shadow(0, 40, 4, 4, Qt::black).value(QStringLiteral("source")).toUrl().isEmpty());
}

// Graphical effects compile their shaders when a view first shows them and keep a layer each:
// the views draw their shadows, tints and glows from DesignImages instead.
TEST(DesignImages, NoViewUsesTheGraphicalEffectsModule) {
    int files = 0;
    QDirIterator it(QStringLiteral(":/qt/qml/Velnor/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        EXPECT_FALSE(file.readAll().contains("Qt5Compat")) << file.fileName().toStdString();
    }
    EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace velnor
