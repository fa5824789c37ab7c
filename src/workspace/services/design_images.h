#pragma once

// `DesignImages`: the image URLs of the design system's pictures that are drawn once on the CPU
// (see DesignImageProvider) instead of by effect layers. The first use in an engine installs the
// provider there, so a view never asks before the provider is in place.
//
//   Image { source: DesignImages.symbol(Theme.symbolSource("gearshape"), Theme.secondaryText)
//           sourceSize: Qt.size(32, 32) }

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace velnor {

class DesignImages : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DesignImages)
    QML_SINGLETON

  public:
    // Installs the provider in `engine` (when given). QML makes the instance through this, never
    // through a default constructor, which would skip the installing.
    static DesignImages* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // The bundled symbol file (a URL from Theme.symbolSource) with every pixel in `color`.
    Q_INVOKABLE QUrl symbol(const QUrl& symbolFile, const QColor& color) const;

    // The application resource `resourceName` (a PNG, by name only) drawn as a template image:
    // every pixel in `color`, with the picture's own alpha. None without the resource.
    Q_INVOKABLE QUrl templateImage(const QString& resourceName, const QColor& color) const;

    // How to draw the shadow of a `width` x `height` rounded rectangle with `corner` corners,
    // blurred over `blur` points, as a nine-slice image: {source, left, top} where left (right
    // the same) and top (bottom the same) are the borders of the slices, 0 along a side the image
    // spans at its own size. The image covers the rectangle grown by ceil(blur) on every side.
    Q_INVOKABLE QVariantMap shadow(qreal width, qreal height, qreal corner, qreal blur,
                                   const QColor& color) const;

    // A circle of `size` stroked `stroke` wide along it with `colors` clockwise from 3 o'clock,
    // blurred over `blur` points: {source, margin}, the picture covering the circle's square grown
    // by `margin` on every side.
    Q_INVOKABLE QVariantMap wheel(qreal size, qreal stroke, qreal blur,
                                  const QVariantList& colors) const;

    // The blurred colour disc behind an avatar of `size`, on a square of 1.78 x size.
    Q_INVOKABLE QUrl glow(qreal size, const QVariantList& colors) const;

    // A horizontal gradient strip through stops given as {position, color} maps.
    Q_INVOKABLE QUrl strip(const QVariantList& stops) const;

    // The generated avatar of a family and a named palette (indexes into their tables).
    Q_INVOKABLE QUrl zavi(int family, int palette) const;

    // The application's resource file "<name>.<extension>", looked up afresh on every call
    // (VelnorResourceResolver::application); empty when there is none.
    Q_INVOKABLE static QUrl resource(const QString& name, const QString& extension);

  private:
    DesignImages() = default;
};

}  // namespace velnor
