// The design primitives' motion, driven in a shown window: what hovering a plain button does,
// what turns the shimmer and the working ring, how a remote picture arrives and how the ambient
// background moves from one theme to the next.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/fixture_http_server.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_remote_avatar.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

struct Scene {
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> root;

    explicit Scene(const QByteArray& qml, RemoteAvatarService* avatars = nullptr) {
        appearance.setMode(QStringLiteral("light"));
        DesignTheme::attach(engine, appearance, avatars);
        window.resize(480, 360);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velnor\n" + qml,
                          QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/Scene.qml")));
        root.reset(component.create());
        auto* item = qobject_cast<QQuickItem*>(root.get());
        if (!item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        item->setParentItem(window.contentItem());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QObject* find(const char* name) const {
        return root->objectName() == QLatin1String(name) ? root.get()
                                                         : root->findChild<QObject*>(name);
    }
    template <typename Predicate>
    std::vector<QObject*> all(Predicate keep) const {
        std::vector<QObject*> found;
        for (QObject* child : root->findChildren<QObject*>())
            if (keep(child))
                found.push_back(child);
        return found;
    }
};

bool isA(const QObject* object, const char* className) {
    return QByteArray(object->metaObject()->className()).startsWith(className);
}

// Where each Behavior of `item` is taking its property; a Behavior that has not run has none.
std::vector<QVariant> behaviourTargets(QObject* item) {
    std::vector<QVariant> targets;
    for (QObject* child : item->children())
        if (isA(child, "QQuickBehavior") && child->property("targetValue").isValid())
            targets.push_back(child->property("targetValue"));
    return targets;
}

// The caller's content and the frosted pill, each as the kit gives it.
TEST(DesignMotion, AHoverScaleButtonIsLeftAsItIsByHoverAndShrinksOnlyWhilePressed) {
    const QByteArray buttons[] = {
        R"(
        HoverScaleButton {
            objectName: "card"
            x: 40; y: 40; width: 200; height: 120
            accessibleName: "Card"
            contentItem: Rectangle { color: "#d0d0d0" }
        })",
        R"(
        PillButton {
            objectName: "card"
            x: 40; y: 40; width: 200; height: 120
            symbol: "link"; text: "~/Drive"; status: "Not connected"
        })",
    };
    for (const QByteArray& qml : buttons) {
        SCOPED_TRACE(qml.constData());
        Scene scene(qml);
        auto* card = qobject_cast<QQuickItem*>(scene.find("card"));
        ASSERT_NE(card, nullptr);
        // From outside it: the pointer may still stand where the last scene left it.
        QTest::mouseMove(&scene.window, QPoint(5, 5));
        QTest::mouseMove(&scene.window, QPoint(140, 100));
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->property("hovered").toBool(); }));
        EXPECT_EQ(card->scale(), 1.0);
        for (const QVariant& target : behaviourTargets(card))
            EXPECT_EQ(target.toReal(), 1.0) << "hovering set something moving";

        QTest::mousePress(&scene.window, Qt::LeftButton, {}, QPoint(140, 100));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(card->scale(), 0.96); }));
        EXPECT_TRUE(qFuzzyCompare(card->opacity(), 0.82));
        QTest::mouseRelease(&scene.window, Qt::LeftButton, {}, QPoint(140, 100));
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->scale() == 1.0 && card->opacity() == 1.0; }))
            << "back to its own size under the pointer";
    }
}

// Reduced motion is the callers' to weigh (the store's motion effects set `active`): an active
// shimmer sweeps and a shown ring turns whatever the desktop asks.
TEST(DesignMotion, AnActiveShimmerSweepsAndAShownRingTurnsUnderReducedMotion) {
    Scene scene(R"(
        Column {
            ShimmerLabel { objectName: "shimmer"; text: "Working"; seed: "Scout"; active: true }
            WorkingRing { objectName: "ring"; size: 30 }
        })");
    scene.appearance.setReduceMotionOverride(QStringLiteral("on"));
    ASSERT_TRUE(scene.appearance.reduceMotion());
    auto* shimmer = scene.find("shimmer");
    auto* ring = scene.find("ring");
    EXPECT_TRUE(shimmer->property("animating").toBool());
    const double angle = ring->property("angle").toDouble();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ring->property("angle").toDouble() != angle; }))
        << "the ring stood still";
    shimmer->setProperty("active", false);
    EXPECT_FALSE(shimmer->property("animating").toBool());
}

// The working ring as shown: its stroke runs along the circle of its square, half of it past the
// square's edge, not inside the square.
TEST(DesignMotion, AWorkingRingsStrokeStraddlesTheCircleOfItsSquare) {
    Scene scene(R"(
        Rectangle {
            width: 480; height: 360; color: "white"
            WorkingRing { objectName: "ring"; x: 100; y: 100; size: 80 }
        })");
    ASSERT_NE(scene.find("ring"), nullptr);
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = scene.window.grabWindow();
        return qGray(shot.pixel(140, 100)) < 250;  // the picture has arrived
    }));
    const double scale = shot.width() / 480.0;
    // How far from white the ring is at `radius` from its centre, the mean over a full turn.
    const auto ink = [&](double radius) {
        double sum = 0;
        for (int step = 0; step < 36; ++step) {
            const double angle = step * 10 * M_PI / 180;
            const QRgb pixel =
                shot.pixel(static_cast<int>((140 + radius * std::cos(angle)) * scale),
                           static_cast<int>((140 + radius * std::sin(angle)) * scale));
            sum += 765 - qRed(pixel) - qGreen(pixel) - qBlue(pixel);
        }
        return sum / 36;
    };
    // The stroke is 5.6 wide about the radius of 40: from 37.2 to 42.8.
    EXPECT_GT(ink(40), 120);
    EXPECT_GT(ink(41.8), 90) << "the outer half lies past the square";
    EXPECT_LT(ink(35.8), 20) << "nothing inside the stroke";
    EXPECT_LT(ink(44.5), 20);
}

// A loading row's indicator is the platform's indeterminate one: it turns under reduced motion
// too, where the kit's other spinners rest upright; the row is heard as one element.
TEST(DesignMotion, ALoadingRowsIndicatorTurnsUnderReducedMotion) {
    testing_workspace::ScreenReaderOn reader;
    Scene scene(R"(
        import "../conversation"
        Column {
            Spinner { objectName: "spinner"; running: true }
            TruthStateLoadingRow {
                objectName: "loading"
                row: ({ text: "Loading agents\u2026", accessibleText: "Loading Agents." })
            }
        })");
    scene.appearance.setReduceMotionOverride(QStringLiteral("on"));
    ASSERT_TRUE(scene.appearance.reduceMotion());
    auto* resting = scene.find("spinner");
    auto* loading = qobject_cast<QQuickItem*>(scene.find("loading"));
    auto* turning = scene.find("loading-spinner");
    ASSERT_TRUE(resting && loading && turning);
    const double angle = turning->property("angle").toDouble();
    EXPECT_TRUE(QTest::qWaitFor([&] { return turning->property("angle").toDouble() != angle; }))
        << "the loading indicator stood still";
    EXPECT_FALSE(resting->property("spinning").toBool());
    EXPECT_EQ(std::fmod(resting->property("angle").toDouble(), 360.0), 0.0);

    auto* heard = QAccessible::queryAccessibleInterface(loading);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("Loading Agents."));
    for (int i = 0; i < heard->childCount(); ++i)
        ADD_FAILURE() << "heard again: " << heard->child(i)->role() << " "
                      << heard->child(i)->text(QAccessible::Name).toStdString();
}

QByteArray png() {
    QImage image(QSize(16, 16), QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

TEST(DesignMotion, ARemotePictureEasesInOverItsPlaceholder) {
    const std::string picture = png().toStdString();
    // The picture comes once the avatar is drawn: one there before its fades are set up would
    // show at once.
    auto arrival = std::make_shared<FixtureGate>();
    auto http = std::make_shared<FakeHttpTransport>([&picture, arrival](const HttpRequest&) {
        arrival->pass();
        return FakeHttpReply::text(200, picture);
    });
    RemoteAvatarService avatars(http);
    testing_render::SteppedAnimations animations;
    Scene scene(R"(
        RemoteAvatar {
            objectName: "avatar"
            size: 32
            address: "https://cdn.example.com/ada.png"
            placeholder: Component { Rectangle { objectName: "initials"; color: "grey" } }
        })",
                &avatars);
    auto* avatar = scene.find("avatar");
    const auto pictures =
        scene.all([](QObject* o) { return qobject_cast<RemoteAvatarPicture*>(o) != nullptr; });
    ASSERT_EQ(pictures.size(), 1u);
    auto* shown = qobject_cast<QQuickItem*>(pictures.front());
    auto* placeholder = avatar->findChild<QObject*>("remote-avatar-placeholder");
    ASSERT_NE(placeholder, nullptr);
    // What its loader holds: an item let go of is only deleted by a later turn of the loop.
    const auto placeholderShown = [&] {
        auto* item = placeholder->property("item").value<QObject*>();
        return item && item->objectName() == QStringLiteral("initials");
    };
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(shown->opacity(), 0.0);
    arrival->open();

    // The first look after the picture arrived: the fade has only begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->property("showsPicture").toBool(); }, 10000));
    EXPECT_LT(shown->opacity(), 1.0);
    EXPECT_TRUE(placeholderShown()) << "the placeholder fades as the picture comes";
    ASSERT_TRUE(animations.driver.advanceUntil(
        [&] { return shown->opacity() == 1.0 && !placeholderShown(); }));
}

// A placeholder of another size than the avatar's is drawn at its own size, centred on the
// avatar's square: not stretched over it. Both a legacy address and none keep it.
TEST(DesignMotion, ARemoteAvatarsPlaceholderKeepsItsOwnSizeCentred) {
    for (const char* address : {"", "portrait:ada"}) {
        SCOPED_TRACE(address);
        Scene scene(QByteArray(R"(
            Rectangle {
                width: 480; height: 360; color: "white"
                RemoteAvatar {
                    objectName: "avatar"
                    x: 100; y: 100; size: 40
                    address: ")") + address + R"("
                    placeholder: Component {
                        Rectangle { objectName: "initials"; width: 20; height: 12; color: "red" }
                    }
                }
            })");
        auto* avatar = qobject_cast<QQuickItem*>(scene.find("avatar"));
        ASSERT_NE(avatar, nullptr);
        auto* shown = avatar->findChild<QQuickItem*>("initials");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->size(), QSizeF(20, 12));
        QImage shot;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            shot = scene.window.grabWindow();
            return QColor(shot.pixel(shot.width() * 120 / 480, shot.height() * 120 / 360)) ==
                   QColor(Qt::red);
        })) << "the placeholder is not drawn at the avatar's centre";
        const double scale = shot.width() / 480.0;
        const auto at = [&](double x, double y) {
            return QColor(shot.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)));
        };
        // Its 20 x 12 about the centre (120, 120), and white beyond it within the avatar's 40.
        EXPECT_EQ(at(111, 115), QColor(Qt::red));
        EXPECT_EQ(at(129, 125), QColor(Qt::red));
        for (const auto& [x, y] : {std::pair{102.0, 102.0}, {120.0, 103.0}, {105.0, 120.0},
                                   {138.0, 138.0}, {120.0, 128.0}})
            EXPECT_EQ(at(x, y), QColor(Qt::white)) << x << ", " << y;
    }
}

// The colours the background's gradients are drawn with, in order, as 8-bit values: an eased
// colour ends on its target within the rounding of its steps.
std::vector<QRgb> stopColours(const Scene& scene) {
    std::vector<QRgb> colours;
    for (QObject* stop : scene.all([](QObject* o) { return isA(o, "QQuickGradientStop"); }))
        colours.push_back(stop->property("color").value<QColor>().rgba());
    return colours;
}

bool near(const std::vector<QRgb>& a, const std::vector<QRgb>& b) {
    if (a.size() != b.size())
        return false;
    const auto close = [](int x, int y) { return std::abs(x - y) <= 1; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!close(qRed(a[i]), qRed(b[i])) || !close(qGreen(a[i]), qGreen(b[i])) ||
            !close(qBlue(a[i]), qBlue(b[i])) || !close(qAlpha(a[i]), qAlpha(b[i])))
            return false;
    return true;
}

QRgb baseColour(const Scene& scene) {
    for (QObject* child : scene.all([](QObject* o) { return isA(o, "QQuickRectangle"); }))
        return child->property("color").value<QColor>().rgba();
    return {};
}

TEST(DesignMotion, AChangeOfThemeCrossFadesTheTintsAndAChangeOfAppearanceDoesNot) {
    const QByteArray qml = R"(
        AmbientBackground { objectName: "background"; width: 480; height: 360; themeIndex: %1 })";
    testing_render::SteppedAnimations animations;
    auto& frames = animations.driver;
    Scene from(QByteArray(qml).replace("%1", "0"));
    Scene to(QByteArray(qml).replace("%1", "1"));
    const std::vector<QRgb> before = stopColours(from);
    const std::vector<QRgb> after = stopColours(to);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_NE(before, after);

    from.find("background")->setProperty("themeIndex", 1);
    EXPECT_EQ(stopColours(from), before) << "the tints jumped to the next theme";
    ASSERT_TRUE(frames.advanceUntil([&] { return stopColours(from) != before; }));
    EXPECT_FALSE(near(stopColours(from), after)) << "between the two themes on the way";
    ASSERT_TRUE(frames.advanceUntil([&] { return near(stopColours(from), after); }));
    auto* background = from.find("background");
    ASSERT_TRUE(frames.advanceUntil([&] { return !background->property("fading").toBool(); }));

    // Dark: drawn at once, base and tints.
    from.appearance.setMode(QStringLiteral("dark"));
    to.appearance.setMode(QStringLiteral("dark"));
    EXPECT_EQ(baseColour(from), baseColour(to));
    EXPECT_EQ(stopColours(from), stopColours(to));
}

}  // namespace
}  // namespace velnor
