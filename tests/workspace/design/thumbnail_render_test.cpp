// Small image previews, drawn with the renderer the application picks: a file's thumbnail tile and
// the composer's pending attachment show the picture itself, cut to their rounded corners. The
// software renderer has no shaders, so a preview that is only ever drawn through the rounded-corner
// shader shows nothing there, and one merely clipped keeps its square corners.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/composer/composer_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

bool reddish(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

struct Preview {
    QString file;
    QString imageName;
    QVariantMap properties;
    qreal radius;
};

TEST(ThumbnailRender, ImagePreviewsShowThePicture) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(QColor(220, 20, 20));
    const QString path = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(picture.save(path));
    const QUrl source = QUrl::fromLocalFile(path);

    const Preview previews[] = {
        {QStringLiteral("qml/design/FileThumbnailTile.qml"), QStringLiteral("thumbnail-image"),
         {{"source", source}, {"symbol", "photo"}, {"size", 38}, {"cornerRadius", 11}},
         11},
        {QStringLiteral("qml/composer/PendingAttachmentChip.qml"),
         QStringLiteral("pending-thumbnail"),
         {{"composer", QVariant::fromValue<ComposerViewModel*>(nullptr)},
          {"model", QVariantMap{{"id", "a1"},
                                {"name", "red.png"},
                                {"symbol", "photo"},
                                {"isImage", true},
                                {"previewSource", source},
                                {"removeLabel", "Remove red.png"}}},
          {"nameWidthLimit", 200}},
         6},
    };
    for (const Preview& preview : previews) {
        QRectF box;
        QImage drawn;
        capture(false, preview.file, preview.properties, {200, 80}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    auto* image = root.findChild<QQuickItem*>(preview.imageName);
                    ASSERT_TRUE(image) << preview.file.toStdString();
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return image->property("status").toInt() == 1; }));  // Ready
                    QTest::qWait(0);
                    // What of the picture lies inside the drawn control (the window).
                    box = image->mapRectToScene(image->boundingRect())
                              .intersected(root.mapRectToScene(root.boundingRect()));
                    drawn = window.grabWindow();
                });
        ASSERT_FALSE(drawn.isNull()) << preview.file.toStdString();
        save(drawn, QStringLiteral("thumbnail-") + preview.imageName);
        ASSERT_FALSE(box.isEmpty()) << preview.file.toStdString();
        const QPoint centre = (box.center() * drawn.devicePixelRatio()).toPoint();
        EXPECT_TRUE(reddish(drawn.pixel(centre)))
            << preview.file.toStdString() << " at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height() << " shows " << QColor(drawn.pixel(centre)).name().toStdString();
        // The pixel one in from each corner of the frame lies outside the rounded corner's curve:
        // not the picture.
        const qreal in = 1;
        for (const QPointF corner : {box.topLeft() + QPointF(in, in), box.topRight() + QPointF(-in, in),
                                     box.bottomLeft() + QPointF(in, -in),
                                     box.bottomRight() + QPointF(-in, -in)}) {
            const QRgb pixel = drawn.pixel((corner * drawn.devicePixelRatio()).toPoint());
            EXPECT_FALSE(reddish(pixel)) << preview.file.toStdString() << " at " << corner.x()
                                         << "," << corner.y() << " shows "
                                         << QColor(pixel).name().toStdString();
        }
        // Along an edge, away from the corners, the picture reaches the frame.
        const QPointF edge = box.topLeft() + QPointF(box.width() / 2, 2);
        EXPECT_TRUE(reddish(drawn.pixel((edge * drawn.devicePixelRatio()).toPoint())))
            << preview.file.toStdString();
    }
}

}  // namespace
}  // namespace velnor
