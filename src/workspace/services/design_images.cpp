#include "workspace/services/design_images.h"

#include <QQmlEngine>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/platform/storage/velnor_resource_resolver.h"
#include "workspace/services/design_image_provider.h"

namespace velnor {
namespace {

const QString kSymbolRoot = QStringLiteral("qrc:/symbols/icons/");

QString argb(const QColor& color) {
    return color.name(QColor::HexArgb).mid(1);
}

QUrl imageUrl(const QString& id) {
    return QUrl(QStringLiteral("image://") + QLatin1String(design_drawing::kProviderName) +
                QLatin1Char('/') + id);
}

QString colorList(const QVariantList& colors) {
    QStringList hexes;
    for (const QVariant& color : colors)
        hexes << argb(color.value<QColor>());
    return hexes.join(QLatin1Char(','));
}

}  // namespace

DesignImages* DesignImages::create(QQmlEngine* engine, QJSEngine*) {
    if (engine)
        DesignImageProvider::install(*engine);
    return new DesignImages;  // the engine owns its singleton
}

QUrl DesignImages::symbol(const QUrl& symbolFile, const QColor& color) const {
    const QString file = symbolFile.toString();
    if (!file.startsWith(kSymbolRoot))
        return {};
    return imageUrl(QStringLiteral("symbol/") + argb(color) + QLatin1Char('/') +
                    file.mid(kSymbolRoot.size()));
}

QUrl DesignImages::templateImage(const QString& resourceName, const QColor& color) const {
    if (resourceName.isEmpty())
        return {};
    return imageUrl(QStringLiteral("template/") + argb(color) + QLatin1Char('/') + resourceName);
}

QVariantMap DesignImages::shadow(qreal width, qreal height, qreal corner, qreal blur,
                                 const QColor& color) const {
    const int w = qRound(width);
    const int h = qRound(height);
    if (w <= 0 || h <= 0)
        return {{QStringLiteral("source"), QUrl()},
                {QStringLiteral("left"), 0},
                {QStringLiteral("top"), 0}};
    const int spread = std::max(0, static_cast<int>(std::ceil(blur)));
    const int radius = std::max(0, qRound(std::min({corner, width / 2, height / 2})));
    // Along a side longer than two corners and their blur, the middle of the shadow is the same
    // all the way: one pixel of it is drawn and stretched. A shorter side is drawn at its size.
    const int span = 2 * (radius + spread) + 1;
    const int drawnWidth = std::min(w, span);
    const int drawnHeight = std::min(h, span);
    const int border = radius + 2 * spread;
    return {{QStringLiteral("source"), imageUrl(QStringLiteral("shadow/%1x%2/%3/%4/%5")
                                                    .arg(drawnWidth)
                                                    .arg(drawnHeight)
                                                    .arg(radius)
                                                    .arg(spread)
                                                    .arg(argb(color)))},
            {QStringLiteral("left"), drawnWidth < w ? border : 0},
            {QStringLiteral("top"), drawnHeight < h ? border : 0}};
}

QVariantMap DesignImages::wheel(qreal size, qreal stroke, qreal blur,
                                const QVariantList& colors) const {
    const int side = qRound(size);
    if (side <= 0 || stroke <= 0 || colors.isEmpty())
        return {};
    blur = std::max<qreal>(0, blur);
    return {{QStringLiteral("source"), imageUrl(QStringLiteral("wheel/%1/%2/%3/%4")
                                                    .arg(side)
                                                    .arg(stroke)
                                                    .arg(blur)
                                                    .arg(colorList(colors)))},
            {QStringLiteral("margin"), design_drawing::wheelMargin(stroke, blur)}};
}

QUrl DesignImages::glow(qreal size, const QVariantList& colors) const {
    const int side = qRound(size);
    if (side <= 0 || colors.isEmpty())
        return {};
    return imageUrl(QStringLiteral("glow/%1/%2").arg(side).arg(colorList(colors)));
}

QUrl DesignImages::strip(const QVariantList& stops) const {
    QStringList parts;
    for (const QVariant& stop : stops) {
        const QVariantMap fields = stop.toMap();
        parts << QString::number(fields.value(QStringLiteral("position")).toDouble()) +
                     QLatin1Char(':') + argb(fields.value(QStringLiteral("color")).value<QColor>());
    }
    if (parts.isEmpty())
        return {};
    return imageUrl(QStringLiteral("strip/") + parts.join(QLatin1Char(',')));
}

QUrl DesignImages::zavi(int family, int palette) const {
    if (family < 0 || palette < 0)
        return {};
    return imageUrl(QStringLiteral("zavi/%1/%2").arg(family).arg(palette));
}

QUrl DesignImages::resource(const QString& name, const QString& extension) {
    const auto path =
        VelnorResourceResolver::application().url(name.toStdString(), extension.toStdString());
    return path ? QUrl::fromLocalFile(QString::fromStdString(path->string())) : QUrl();
}

}  // namespace velnor
