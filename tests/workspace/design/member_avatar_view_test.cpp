// The signed-in user's badge as drawn: its brown gradient runs from the frame's top-leading corner
// to its bottom-trailing one, so each point of the circle shows the colour of its place along the
// frame's diagonal; the rim, short of the corners, is never the pure end colour.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>

#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

TEST(MemberAvatarRenders, TheCurrentUserBadgeRunsCornerToCornerOfItsFrame) {
    constexpr int side = 160;
    const QColor start = QColor::fromRgbF(0.69f, 0.41f, 0.18f);
    const QColor end = QColor::fromRgbF(0.95f, 0.72f, 0.52f);
    for (const bool dark : {false, true})
        save(
            capture(
                dark, "qml/design/MemberAvatar.qml",
                {{"name", "Ada"}, {"avatarStyle", "currentUser"}, {"size", side}}, {side, side}, {},
                [&](QQuickWindow& window, QQuickItem&) {
                    const qreal ratio = window.effectiveDevicePixelRatio();
                    QImage picture;
                    const auto at = [&](double x, double y) {
                        return picture.pixelColor(int(x * ratio), int(y * ratio));
                    };
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] {
                            picture = window.grabWindow();
                            return at(side * 0.2, side * 0.2) != window.color();
                        },
                        2000))
                        << "the badge was never painted";
                    // The colour of frame point (x, y): its share of the way along the diagonal.
                    const auto expected = [&](double x, double y) {
                        const double t = (x + y) / (2.0 * side);
                        const auto mix = [t](double a, double b) { return a + (b - a) * t; };
                        return QColor::fromRgbF(float(mix(start.redF(), end.redF())),
                                                float(mix(start.greenF(), end.greenF())),
                                                float(mix(start.blueF(), end.blueF())));
                    };
                    const double c = side / 2.0;
                    const auto check = [&](double distance, double degrees) {
                        const double a = degrees * M_PI / 180.0;
                        const double x = c + distance * std::cos(a);
                        const double y = c - distance * std::sin(a);
                        const QColor want = expected(x, y);
                        const QColor got = at(x, y);
                        EXPECT_NEAR(got.red(), want.red(), 3) << degrees << " at " << distance;
                        EXPECT_NEAR(got.green(), want.green(), 3) << degrees << " at " << distance;
                        EXPECT_NEAR(got.blue(), want.blue(), 3) << degrees << " at " << distance;
                    };
                    // Around the symbol, and just inside the white rim on the two diagonals: there
                    // about 16 % and 84 % of the way, not the end colours.
                    for (int degrees = 0; degrees < 360; degrees += 45)
                        check(c * 0.8, degrees);
                    check(c - 4, 135);
                    check(c - 4, 315);
                }),
            dark ? QStringLiteral("current-user-badge-dark")
                 : QStringLiteral("current-user-badge-light"));
}

// As a screen reader hears an avatar: one graphic named by the member's name, whatever style it
// is drawn in (the persona's style is no name of anyone else's).
TEST(MemberAvatarRenders, EveryAvatarIsHeardByItsMembersName) {
    const testing_workspace::ScreenReaderOn screenReader;
    const struct {
        const char* name;
        bool isAgent;
        const char* style;
        QStringList heard;
    } avatars[] = {
        {"Teku", true, "teku", {"Teku"}},      {"Rook", true, "teku", {"Rook"}},
        {"Ada", false, "neutral", {"Ada"}},    {"Ada", false, "currentUser", {"Ada"}},
        {"Scout", true, "neutral", {"Scout"}},
    };
    for (const auto& avatar : avatars)
        capture(false, "qml/design/MemberAvatar.qml",
                {{"name", avatar.name}, {"isAgent", avatar.isAgent}, {"avatarStyle", avatar.style}},
                {40, 40}, {}, [&](QQuickWindow& window, QQuickItem&) {
                    QStringList heard;
                    testing_workspace::eachAccessible(
                        QAccessible::queryAccessibleInterface(&window),
                        [&](QAccessibleInterface& face) {
                            if (!qobject_cast<QQuickItem*>(face.object()))
                                return;
                            EXPECT_EQ(face.role(), QAccessible::Graphic) << avatar.name;
                            heard << face.text(QAccessible::Name);
                        });
                    EXPECT_EQ(heard, avatar.heard) << avatar.name << " " << avatar.style;
                });
}

}  // namespace
}  // namespace velnor
