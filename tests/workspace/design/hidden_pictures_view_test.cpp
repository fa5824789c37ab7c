// An icon or a generated avatar that is hidden when it is made (a row's hover buttons, a mark of a
// state not shown yet) asks for no picture until it is first shown, and keeps it once drawn; one
// shown from the start has its picture at once.
#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

#include "tests/workspace/shown_view.h"

namespace velnor {
namespace {

using testing_render::ShownView;

QString pictureOf(QQuickItem* item) {
    for (QQuickItem* child : item->childItems())
        if (child->inherits("QQuickImageBase"))
            return child->property("source").toUrl().toString();
    return QStringLiteral("<no image>");
}

bool pictureReady(QQuickItem* item) {
    for (QQuickItem* child : item->childItems())
        if (child->inherits("QQuickImageBase"))
            return child->property("status").toInt() == 1;  // Image.Ready
    return false;
}

TEST(HiddenPictures, AreAskedForWhenFirstShownAndKeptAfter) {
    ShownView view(QByteArray(R"(
        import QtQuick
        import Velnor
        Item {
            Item {
                objectName: "holder"
                visible: false
                Icon { objectName: "hidden-icon"; name: "gearshape"; size: 16 }
                ZaviAvatar { objectName: "hidden-avatar"; seed: "Ada"; size: 40 }
            }
            Icon { objectName: "shown-icon"; name: "gearshape"; size: 16 }
            ZaviAvatar { objectName: "shown-avatar"; seed: "Ada"; size: 40; x: 50 }
        })"),
                   QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/HiddenPicturesProbe.qml")),
                   {200, 100});
    ASSERT_NE(view.root, nullptr);
    auto* holder = testing_render::itemNamed(view.root, QStringLiteral("holder"));
    auto* icon = testing_render::itemNamed(view.root, QStringLiteral("hidden-icon"));
    auto* avatar = testing_render::itemNamed(view.root, QStringLiteral("hidden-avatar"));
    auto* shownIcon = testing_render::itemNamed(view.root, QStringLiteral("shown-icon"));
    auto* shownAvatar = testing_render::itemNamed(view.root, QStringLiteral("shown-avatar"));
    ASSERT_TRUE(holder && icon && avatar && shownIcon && shownAvatar);

    EXPECT_TRUE(pictureOf(shownIcon).startsWith("image://velnor/symbol/"));
    EXPECT_TRUE(pictureOf(shownAvatar).startsWith("image://velnor/zavi/"));
    EXPECT_TRUE(pictureReady(shownIcon));
    EXPECT_TRUE(shownAvatar->property("drawn").toBool());

    EXPECT_EQ(pictureOf(icon), QString());
    EXPECT_EQ(pictureOf(avatar), QString());
    // Nothing of a hidden avatar is waited for.
    EXPECT_TRUE(avatar->property("drawn").toBool());

    holder->setVisible(true);
    EXPECT_EQ(pictureOf(icon), pictureOf(shownIcon));
    EXPECT_EQ(pictureOf(avatar), pictureOf(shownAvatar));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictureReady(icon) && pictureReady(avatar); }, 2000));
    EXPECT_TRUE(avatar->property("drawn").toBool());

    holder->setVisible(false);
    EXPECT_EQ(pictureOf(icon), pictureOf(shownIcon)) << "kept once drawn";
    EXPECT_EQ(pictureOf(avatar), pictureOf(shownAvatar));
    EXPECT_TRUE(pictureReady(icon));
}

}  // namespace
}  // namespace velnor
