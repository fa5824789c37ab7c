// A message's image attachments, drawn: each is as tall as its picture at the box's width, cut at
// 190 points with no floor, and its corners are cut round like its border, not left square.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/composer/composer_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

WorkspaceAttachment solidImage(const QTemporaryDir& folder, const QString& name, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(220, 20, 20));
    const QString path = folder.filePath(name);
    EXPECT_TRUE(picture.save(path));
    WorkspaceAttachment attachment;
    attachment.url = QUrl::fromLocalFile(path).toString().toStdString();
    attachment.name = name.toStdString();
    return attachment;
}

bool reddish(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

TEST(ConversationRender, MessageImagesTakeTheirOwnHeightAndRoundedCorners) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A thin panorama, a tall portrait: at 260 points wide, 10 points and (cut) 190 points tall.
    const std::vector<WorkspaceAttachment> attachments{
        solidImage(folder, QStringLiteral("panorama.png"), {1040, 40}),
        solidImage(folder, QStringLiteral("portrait.png"), {200, 800})};
    attachment_policy::PreviewRoots roots;
    roots.attachmentFolder = folder.path().toStdString();
    const QVariantList maps = attachmentMaps(attachments, roots);
    ASSERT_EQ(maps.size(), 2);
    ASSERT_FALSE(maps[1].toMap().value("previewSource").toUrl().isEmpty());

    std::vector<QRectF> boxes;
    QImage drawn;
    bool shaders = true;
    const QImage picture = capture(
        false, QStringLiteral("qml/conversation/AttachmentList.qml"),
        {{"attachments", maps}, {"width", 500}}, {500, 260}, {},
        [&](QQuickWindow& window, QQuickItem& list) {
            const auto* renderer = window.rendererInterface();
            shaders = !renderer || renderer->graphicsApi() != QSGRendererInterface::Software;
            // The delegates are not the list's QObject children: wait here for both pictures.
            std::vector<QQuickItem*> entries, previews;
            for (auto* entry : list.childItems())
                if (entry->objectName() == QStringLiteral("attachment-entry")) {
                    entries.push_back(entry);
                    if (auto* preview =
                            entry->findChild<QQuickItem*>(QStringLiteral("attachment-preview")))
                        previews.push_back(preview);
                }
            ASSERT_EQ(previews.size(), 2u);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return std::ranges::all_of(previews, [](QQuickItem* preview) {
                    return preview->property("status").toInt() == 1;  // Image.Ready
                });
            }));
            // A picture that has just loaded lays its entry out on the next polish, and the list
            // moves the entries below on the one after: wait for both (the checks judge them).
            ASSERT_EQ(entries.size(), 2u);
            (void)QTest::qWaitFor(
                [&] { return entries[0]->height() < 100 && entries[1]->y() < 100; }, 2000);
            QTest::qWait(0);
            for (auto* entry : entries)
                boxes.push_back(entry->mapRectToScene(entry->boundingRect()));
            // The pixels are read from a frame drawn with this layout.
            drawn = window.grabWindow();
        });
    save(picture, QStringLiteral("attachment-images-light"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].size(), QSizeF(260, 10));
    EXPECT_EQ(boxes[1].size(), QSizeF(260, 190));

    ASSERT_FALSE(drawn.isNull());
    const qreal ratio = drawn.devicePixelRatio();
    const auto at = [&](QPointF point) { return drawn.pixel((point * ratio).toPoint()); };
    const QRectF portrait = boxes[1];
    EXPECT_TRUE(reddish(at(portrait.center())));
    // Just inside each corner of the box, outside the radius-12 curve: the window shows through,
    // with shaders or without.
    for (const QPointF corner :
         {portrait.topLeft() + QPointF(2, 2), portrait.topRight() + QPointF(-3, 2),
          portrait.bottomLeft() + QPointF(2, -3), portrait.bottomRight() + QPointF(-3, -3)})
        EXPECT_FALSE(reddish(at(corner))) << corner.x() << "," << corner.y() << " with shaders "
                                          << shaders;
    // Along the edges, away from the corners, the picture reaches the border.
    EXPECT_TRUE(reddish(at(portrait.topLeft() + QPointF(130, 3))));
    EXPECT_TRUE(reddish(at(portrait.topLeft() + QPointF(3, 95))));
    // Cropped, not spilling: nothing red below the portrait's box.
    EXPECT_FALSE(reddish(at(portrait.bottomLeft() + QPointF(130, 4))));
}

}  // namespace
}  // namespace velnor
