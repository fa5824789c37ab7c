#include "workspace/services/design_image_provider.h"

#include "core/design/motion.h"
#include "core/platform/storage/velnor_resource_resolver.h"
#include "workspace/services/first_frame_warm_up.h"

#include <QCache>
#include <QConicalGradient>
#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QRadialGradient>
#include <QStringList>
#include <QSvgRenderer>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace velnor {

namespace design_drawing {
namespace {

// The largest picture the provider draws on either side: a request beyond it is a fault of the
// caller, not a reason to allocate without bound.
constexpr int kMaxSide = 4096;

bool sensible(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide &&
           size.height() <= kMaxSide;
}

// Blurs a coverage buffer in place with a normalised Gaussian of `sigma`, `extent` taps to each
// side, horizontally then vertically; outside the buffer is transparent. False, the buffer half
// blurred, when `stop` is requested before it is done: it is asked between rows.
bool blur(std::vector<float>& alpha, int width, int height, double sigma, int extent,
          const std::stop_token& stop) {
    if (sigma <= 0 || extent <= 0)
        return true;
    std::vector<float> kernel(static_cast<std::size_t>(2 * extent + 1));
    double sum = 0;
    for (int i = -extent; i <= extent; ++i) {
        const double weight = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(i + extent)] = static_cast<float>(weight);
        sum += weight;
    }
    for (float& weight : kernel)
        weight = static_cast<float>(weight / sum);
    const float* taps = kernel.data() + extent;  // taps[-extent] ... taps[extent]
    std::vector<float> pass(alpha.size(), 0.0f);
    float* data = alpha.data();
    float* out = pass.data();
    // Each source pixel spreads into its neighbours; transparent pixels, most of a shadow's
    // margin, cost nothing.
    for (int y = 0; y < height; ++y) {
        if (stop.stop_requested())
            return false;
        const float* row = data + static_cast<std::ptrdiff_t>(y) * width;
        float* target = out + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float value = row[x];
            if (value == 0.0f)
                continue;
            const int from = std::max(-extent, -x);
            const int to = std::min(extent, width - 1 - x);
            for (int k = from; k <= to; ++k)
                target[x + k] += taps[k] * value;
        }
    }
    std::fill(alpha.begin(), alpha.end(), 0.0f);
    for (int y = 0; y < height; ++y) {
        if (stop.stop_requested())
            return false;
        const float* row = out + static_cast<std::ptrdiff_t>(y) * width;
        const int from = std::max(-extent, -y);
        const int to = std::min(extent, height - 1 - y);
        for (int k = from; k <= to; ++k) {
            float* target = data + static_cast<std::ptrdiff_t>(y + k) * width;
            const float weight = taps[k];
            for (int x = 0; x < width; ++x)
                target[x] += weight * row[x];
        }
    }
    return true;
}

std::vector<float> coverage(const QImage& image) {
    std::vector<float> alpha(static_cast<std::size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            alpha[static_cast<std::size_t>(y * image.width() + x)] =
                static_cast<float>(qAlpha(line[x])) / 255.0f;
    }
    return alpha;
}

// A premultiplied picture of `color` at each pixel's coverage.
QImage paintCoverage(const std::vector<float>& alpha, QSize size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const double a = color.alphaF();
    // The colour's components once, not per pixel.
    const float red = color.redF();
    const float green = color.greenF();
    const float blue = color.blueF();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float* coverage = alpha.data() + static_cast<std::ptrdiff_t>(y) * size.width();
        for (int x = 0; x < size.width(); ++x) {
            const double c = a * std::clamp(static_cast<double>(coverage[x]), 0.0, 1.0);
            line[x] = qRgba(qRound(red * c * 255), qRound(green * c * 255), qRound(blue * c * 255),
                            qRound(c * 255));
        }
    }
    return image;
}

QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Blurs a premultiplied picture with a Gaussian of deviation `sigma` pixels, three deviations to
// each side. Each channel blurs on its own, premultiplied, so the colours blend across the edge.
// Null when `stop` is requested before it is done.
QImage blurred(const QImage& picture, double sigma, const std::stop_token& stop) {
    const int width = picture.width();
    const int height = picture.height();
    const int extent = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> channels[4];
    for (auto& channel : channels)
        channel.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto i = static_cast<std::size_t>(y * width + x);
            channels[0][i] = static_cast<float>(qRed(line[x]));
            channels[1][i] = static_cast<float>(qGreen(line[x]));
            channels[2][i] = static_cast<float>(qBlue(line[x]));
            channels[3][i] = static_cast<float>(qAlpha(line[x]));
        }
    }
    for (auto& channel : channels)
        if (!blur(channel, width, height, sigma, extent, stop))
            return {};
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto i = static_cast<std::size_t>(y * width + x);
            const int a = std::clamp(qRound(channels[3][i]), 0, 255);
            const auto channel = [&](int n) { return std::clamp(qRound(channels[n][i]), 0, a); };
            line[x] = qRgba(channel(0), channel(1), channel(2), a);
        }
    }
    return image;
}

// The wheel's brush: the colours evenly spaced clockwise from 3 o'clock around `centre`. Qt's
// conical gradient runs counter-clockwise, so the stops are laid out mirrored.
QConicalGradient wheelBrush(QPointF centre, const QList<QColor>& colors) {
    QConicalGradient gradient(centre, 0);
    const qsizetype last = colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 0.0 : 1.0 - static_cast<qreal>(i) / last, colors[i]);
    return gradient;
}

std::optional<int> parseInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QList<QColor>> parseColors(const QString& text) {
    QList<QColor> colors;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const auto color = parseColor(part);
        if (!color)
            return std::nullopt;
        colors << *color;
    }
    return colors;
}

}  // namespace

std::optional<QColor> parseColor(const QString& hex) {
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

QImage tintedSymbol(const QString& svgPath, QSize size, const QColor& color) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    const QSize natural = renderer.defaultSize();
    const QSize target = size.isValid() && !size.isEmpty() ? size : natural;
    if (!sensible(target))
        return {};
    QImage image = blank(target);
    QPainter painter(&image);
    // Fit, centred, keeping the drawing's proportions.
    QSizeF fitted = QSizeF(natural).scaled(QSizeF(target), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((target.width() - fitted.width()) / 2,
                                             (target.height() - fitted.height()) / 2),
                                     fitted));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// An application resource's picture with every pixel in `color`, keeping its alpha; fitted,
// centred, into `size` when one is asked for.
QImage templateImage(const QString& name, QSize size, const QColor& color) {
    const auto path = VelnorResourceResolver::application().url(name.toStdString(), "png");
    if (!path)
        return {};
    QImage source(QString::fromStdString(path->string()));
    if (source.isNull())
        return {};
    const QSize target = size.isValid() && !size.isEmpty() ? size : source.size();
    if (!sensible(target))
        return {};
    QImage image = blank(target);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(source.size()).scaled(QSizeF(target), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((target.width() - fitted.width()) / 2,
                                     (target.height() - fitted.height()) / 2),
                             fitted),
                      source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QImage softShadow(QSize shape, int corner, int blurRadius, const QColor& color,
                  const std::stop_token& stop) {
    if (shape.isEmpty() || blurRadius < 0 || corner < 0)
        return {};
    const QSize size = shape.grownBy(QMargins(blurRadius, blurRadius, blurRadius, blurRadius));
    if (!sensible(size))
        return {};
    QImage mask = blank(size);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const qreal radius = std::min<qreal>(corner, std::min(shape.width(), shape.height()) / 2.0);
        painter.drawRoundedRect(QRectF(blurRadius, blurRadius, shape.width(), shape.height()),
                                radius, radius);
    }
    std::vector<float> alpha = coverage(mask);
    if (!blur(alpha, size.width(), size.height(), (blurRadius + 1) / 3.3333, blurRadius, stop))
        return {};
    return paintCoverage(alpha, size, color);
}

qreal wheelMargin(qreal stroke, qreal blur) {
    return std::max<qreal>(0, stroke) / 2 + 3 * std::max<qreal>(0, blur);
}

QImage colourWheel(QSize canvas, qreal diameter, qreal stroke, qreal blurRadius,
                   const QList<QColor>& colors, const std::stop_token& stop) {
    if (!sensible(canvas) || colors.isEmpty() || diameter <= 0 || stroke <= 0 || blurRadius < 0)
        return {};
    QImage ring = blank(canvas);
    {
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
        // The stroke straddles the circle: half of it lies outside the circle's square.
        QPen pen(QBrush(wheelBrush(centre, colors)), stroke, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, diameter / 2, diameter / 2);
    }
    return blurRadius > 0 ? blurred(ring, blurRadius, stop) : ring;
}

QImage glow(QSize canvas, qreal avatarSize, const QList<QColor>& colors,
            const std::stop_token& stop) {
    if (!sensible(canvas) || colors.isEmpty() || avatarSize <= 0)
        return {};
    const qreal scale = canvas.width() / (avatarSize * 1.78);
    QImage disc = blank(canvas);
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal diameter = avatarSize * 1.28 * scale;
        const QRectF circle(
            QPointF((canvas.width() - diameter) / 2, (canvas.height() - diameter) / 2),
            QSizeF(diameter, diameter));
        painter.setPen(Qt::NoPen);
        painter.setBrush(wheelBrush(circle.center(), colors));
        painter.drawEllipse(circle);
    }
    // Blurred as the avatars are: a Gaussian whose deviation is the glow's blur radius.
    return blurred(disc, avatarSize * agent_glow_aura::blurScale * scale, stop);
}

QImage gradientStrip(const QList<std::pair<qreal, QColor>>& stops) {
    if (stops.isEmpty())
        return {};
    QImage image = blank(QSize(256, 1));
    QPainter painter(&image);
    // Pixel i holds the gradient at i / 255, so both ends are exact.
    QLinearGradient gradient(QPointF(0.5, 0), QPointF(255.5, 0));
    for (const auto& [position, color] : stops)
        gradient.setColorAt(std::clamp<qreal>(position, 0, 1), color);
    painter.fillRect(image.rect(), gradient);
    return image;
}

namespace {

QColor qcolor(const Color& c, double alpha = 1) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.opacity * alpha));
}

using Stops = std::initializer_list<std::pair<qreal, QColor>>;

// A concentric radial fill of the whole square: stops run from radius r0 to r1 (fractions of
// the side), the colour of the first stop inside r0.
void radialFill(QPainter& p, qreal side, qreal cx, qreal cy, qreal r0, qreal r1, Stops stops) {
    const QPointF centre(cx * side, cy * side);
    QRadialGradient g(centre, r1 * side, centre, r0 * side);
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    p.fillRect(QRectF(0, 0, side, side), g);
}

void verticalFill(QPainter& p, qreal side, Stops stops) {
    QLinearGradient g(0, 0, 0, side);
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    p.fillRect(QRectF(0, 0, side, side), g);
}

// `shape` filled with `colour` and blurred by a Gaussian whose deviation is `radius`, drawn over
// `p`'s `canvas`; lengths in pixels. False, nothing drawn, when `stop` is requested first.
bool blurredShape(QPainter& p, QSize canvas, const QPainterPath& shape, const QColor& colour,
                  qreal radius, const std::stop_token& stop) {
    QImage mask = blank(canvas);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(shape);
    }
    std::vector<float> alpha = coverage(mask);
    if (!blur(alpha, canvas.width(), canvas.height(), radius,
              static_cast<int>(std::ceil(3 * radius)), stop))
        return false;
    p.drawImage(0, 0, paintCoverage(alpha, canvas, colour));
    return true;
}

// A capsule (ends of half its height) `w` x `h` centred at (cx, cy), blurred.
bool blurredCapsule(QPainter& p, QSize canvas, qreal cx, qreal cy, qreal w, qreal h,
                    const QColor& colour, qreal radius, const std::stop_token& stop) {
    QPainterPath capsule;
    const qreal end = std::min(w, h) / 2;
    capsule.addRoundedRect(QRectF(cx - w / 2, cy - h / 2, w, h), end, end);
    return blurredShape(p, canvas, capsule, colour, radius, stop);
}

// An ellipse `w` x `h` centred at (cx, cy), turned clockwise by `degrees` about its centre,
// blurred.
bool blurredEllipse(QPainter& p, QSize canvas, qreal cx, qreal cy, qreal w, qreal h, qreal degrees,
                    const QColor& colour, qreal radius, const std::stop_token& stop) {
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(0, 0), w / 2, h / 2);
    QTransform turn;
    turn.translate(cx, cy);
    turn.rotate(degrees);
    return blurredShape(p, canvas, turn.map(ellipse), colour, radius, stop);
}

}  // namespace

QImage zaviAvatar(QSize size, AvatarFamily family, const AvatarPalette& palette,
                  const std::stop_token& stop) {
    if (!sensible(size))
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(size.width(), size.height());
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, s, s));
    p.setClipPath(circle);
    const QColor clear(255, 255, 255, 0);
    const auto& [deep, mid, pale, accent] = palette;
    switch (family) {
        case AvatarFamily::silk:
            radialFill(p, s, 0.5, 0.38, 0, 0.66,
                       {{0, QColor::fromRgbF(1.0f, 0.99f, 0.97f)},
                        {0.55, qcolor(pale)},
                        {1, qcolor(mid, 0.75)}});
            break;
        case AvatarFamily::flare:
            p.fillRect(QRectF(0, 0, s, s), qcolor(pale));
            radialFill(p, s, 0.5, 0.4, 0, 0.62,
                       {{0, qcolor(mid)}, {0.45, qcolor(mid, 0.55)}, {1, qcolor(pale, 0)}});
            radialFill(p, s, 0.5, 0.34, 0, 0.3, {{0, QColor(255, 255, 255, 166)}, {1, clear}});
            break;
        case AvatarFamily::jade:
            verticalFill(p, s, {{0.02, qcolor(deep)}, {0.42, qcolor(mid)}, {0.92, qcolor(pale)}});
            break;
        case AvatarFamily::bloom:
            p.fillRect(QRectF(0, 0, s, s), qcolor(pale));
            if (!blurredEllipse(p, size, s * 0.38, s * 0.37, s * 0.68, s * 0.44, -34,
                                qcolor(deep, 0.9), s * 0.075, stop) ||
                !blurredEllipse(p, size, s * 0.7, s * 0.7, s * 0.5, s * 0.34, -30,
                                qcolor(accent, 0.8), s * 0.085, stop) ||
                !blurredEllipse(p, size, s * 0.55, s * 0.55, s * 0.4, s * 0.3, 20, qcolor(mid, 0.5),
                                s * 0.1, stop))
                return {};
            break;
        case AvatarFamily::void_:
            verticalFill(p, s,
                         {{0, qcolor(deep)}, {0.55, qcolor(deep, 0.92)}, {1, qcolor(mid, 0.9)}});
            if (!blurredCapsule(p, size, s / 2, s / 2, s * 0.62, s * 0.3,
                                QColor(255, 255, 255, 128), s * 0.11, stop) ||
                !blurredCapsule(p, size, s / 2, s / 2, s * 0.5, s * 0.17,
                                QColor(255, 255, 255, 235), s * 0.055, stop))
                return {};
            break;
        case AvatarFamily::nova:
            verticalFill(p, s, {{0, qcolor(deep)}, {0.55, qcolor(mid)}, {1, qcolor(pale)}});
            radialFill(p, s, 0.5, 0.66, 0, 0.44, {{0, QColor(255, 255, 255, 217)}, {1, clear}});
            break;
    }
    if (ZaviAvatarView::hasGlossHighlight(family))
        radialFill(p, s, 0.42, 0.16, 0, 0.4, {{0, QColor(255, 255, 255, 71)}, {1, clear}});
    radialFill(p, s, 0.5, 0.4, 0.32, 0.56,
               {{0, QColor(0, 0, 0, 0)},
                {1, QColor::fromRgbF(
                        0, 0, 0, static_cast<float>(ZaviAvatarView::rimShadeOpacity(family)))}});
    return image;
}

}  // namespace design_drawing

namespace {

// A picture is a function of its name and size alone, so every engine of the process shares
// one set: a view made in a new engine finds the symbols and shadows already drawn. Qt Quick
// may ask from its loader threads.
struct DrawnPictures {
    QMutex mutex;
    QCache<QString, QImage> cache{16 * 1024};  // in KiB
};

DrawnPictures& drawnPictures() {
    static DrawnPictures pictures;
    return pictures;
}

}  // namespace

namespace {

// The bounds of what the design hands out (DesignImages, from the views' sizes), with room to
// spare. A list of pictures to draw ahead holds nothing else: anything past them is a list the
// design never wrote.
constexpr int kMaxDesignSide = 1024;      // a requested side: twice the largest picture shown
constexpr int kMaxDesignShadowBlur = 64;  // the views spread shadows up to 40 points
constexpr int kMaxDesignCorner = 128;     // the largest corner is 84 points
constexpr int kMaxDesignCircle = 256;     // avatars, glows and rings are under 100 points
constexpr qreal kMaxDesignWheelBlur = 4;  // the working ring blurs over 0.4 points
constexpr qsizetype kMaxDesignColours = 16;

bool withinDesign(QSize requested, int maxSide = kMaxDesignSide) {
    return requested.width() <= maxSide && requested.height() <= maxSide;
}

// What a blur of `extent` taps to each side costs over `pixels`: two passes, each tap a
// multiply-add.
std::int64_t blurCost(std::int64_t pixels, std::int64_t extent) {
    return pixels * (2 * extent + 1) * 2;
}

// Sides past the provider's largest are drawn as nothing, and counted as its largest.
std::int64_t area(QSize size) {
    const auto side = [](int length) {
        return static_cast<std::int64_t>(std::clamp(length, 1, design_drawing::kMaxSide));
    };
    return side(size.width()) * side(size.height());
}

}  // namespace

// A picture the provider can draw, parsed from its name: how much drawing it costs, whether the
// design asks for such a picture, and the drawing.
struct DesignImageProvider::Drawing {
    // Pixels drawn, each pixel of a blur counted once per tap.
    std::int64_t cost = 0;
    bool designed = false;
    std::function<QImage(const std::stop_token&)> draw;
};

std::optional<DesignImageProvider::Drawing> DesignImageProvider::drawingFor(const QString& id,
                                                                            QSize requestedSize) {
    using namespace design_drawing;
    const QStringList parts = id.split(QLatin1Char('/'));
    const QString kind = parts.value(0);
    const bool requested = requestedSize.isValid() && !requestedSize.isEmpty();
    if (kind == QLatin1String("symbol") && parts.size() >= 3) {
        const auto color = parseColor(parts[1]);
        const QStringList file = parts.mid(2);
        // Only files of the bundled icon set.
        if (!color || file.contains(QLatin1String("..")) || file.contains(QString()))
            return std::nullopt;
        const QString path = QStringLiteral(":/symbols/icons/") + file.join(QLatin1Char('/'));
        // Icons always ask for their size.
        return Drawing{area(requested ? requestedSize : QSize(128, 128)),
                       requested && withinDesign(requestedSize),
                       [path, requestedSize, color = *color](const std::stop_token&) {
                           return tintedSymbol(path, requestedSize, color);
                       }};
    }
    if (kind == QLatin1String("template") && parts.size() == 3) {
        const auto color = parseColor(parts[1]);
        // A resource name, never a path: nothing outside the application's resources is read.
        const QString& name = parts[2];
        if (!color || name.isEmpty() || name.contains(QLatin1Char('.')) ||
            name.contains(QLatin1Char('\\')))
            return std::nullopt;
        return Drawing{area(requested ? requestedSize : QSize(512, 512)),
                       requested && withinDesign(requestedSize),
                       [name, requestedSize, color = *color](const std::stop_token&) {
                           return templateImage(name, requestedSize, color);
                       }};
    }
    if (kind == QLatin1String("shadow") && parts.size() == 5) {
        const QStringList extent = parts[1].split(QLatin1Char('x'));
        const auto width = parseInt(extent.value(0));
        const auto height = parseInt(extent.value(1));
        const auto corner = parseInt(parts[2]);
        const auto blurRadius = parseInt(parts[3]);
        const auto color = parseColor(parts[4]);
        if (extent.size() != 2 || !width || !height || !corner || !blurRadius || !color)
            return std::nullopt;
        const QSize shape(*width, *height);
        // The design draws a shadow no wider than its two corners and their blur, stretching
        // its middle (DesignImages::shadow).
        const int span = 2 * (*corner + *blurRadius) + 1;
        const bool designed = *blurRadius >= 0 && *blurRadius <= kMaxDesignShadowBlur &&
                              *corner >= 0 && *corner <= kMaxDesignCorner && *width >= 1 &&
                              *height >= 1 && *width <= span && *height <= span &&
                              withinDesign(requestedSize);
        const std::int64_t grown = 2 * static_cast<std::int64_t>(std::max(0, *blurRadius));
        return Drawing{
            blurCost(
                area(QSize(static_cast<int>(std::min<std::int64_t>(*width + grown, kMaxSide)),
                           static_cast<int>(std::min<std::int64_t>(*height + grown, kMaxSide)))),
                std::max(0, *blurRadius)),
            designed,
            [shape, corner = *corner, blurRadius = *blurRadius,
             color = *color](const std::stop_token& stop) {
                return softShadow(shape, corner, blurRadius, color, stop);
            }};
    }
    if (kind == QLatin1String("wheel") && parts.size() == 5) {
        const auto side = parseInt(parts[1]);
        bool strokeOk = false;
        bool blurOk = false;
        const qreal stroke = parts[2].toDouble(&strokeOk);
        const qreal blurRadius = parts[3].toDouble(&blurOk);
        const auto colors = parseColors(parts[4]);
        if (!side || !strokeOk || !blurOk || !colors || *side <= 0 || stroke <= 0 ||
            blurRadius < 0 || !std::isfinite(stroke) || !std::isfinite(blurRadius))
            return std::nullopt;
        // The circle's square grown by the margin on every side, drawn at the requested size
        // with every length scaled with it.
        const qreal canvas = *side + 2 * wheelMargin(stroke, blurRadius);
        const int drawn = static_cast<int>(std::min<qreal>(std::ceil(canvas), 2 * kMaxSide));
        const QSize target = requestedSize.isEmpty() ? QSize(drawn, drawn) : requestedSize;
        const qreal scale = target.width() / canvas;
        const bool designed = *side <= kMaxDesignCircle && stroke <= *side &&
                              blurRadius <= kMaxDesignWheelBlur &&
                              colors->size() <= kMaxDesignColours && withinDesign(target);
        const auto extent = static_cast<std::int64_t>(std::ceil(3 * blurRadius * scale));
        return Drawing{
            area(target) + 4 * blurCost(area(target), blurRadius > 0 ? extent : 0), designed,
            [target, diameter = *side * scale, stroke = stroke * scale,
             blurRadius = blurRadius * scale, colors = *colors](const std::stop_token& stop) {
                return colourWheel(target, diameter, stroke, blurRadius, colors, stop);
            }};
    }
    if (kind == QLatin1String("glow") && parts.size() == 3) {
        const auto avatar = parseInt(parts[1]);
        const auto colors = parseColors(parts[2]);
        if (!avatar || !colors || *avatar <= 0)
            return std::nullopt;
        const int side = static_cast<int>(std::ceil(*avatar * 1.78));
        const QSize target = requestedSize.isEmpty() ? QSize(side, side) : requestedSize;
        const qreal scale = target.width() / (*avatar * 1.78);
        const auto extent = static_cast<std::int64_t>(std::ceil(3 * *avatar * 0.36 * scale / 5));
        return Drawing{area(target) + 4 * blurCost(area(target), extent),
                       *avatar <= kMaxDesignCircle && colors->size() <= kMaxDesignColours &&
                           withinDesign(target),
                       [target, avatar = *avatar, colors = *colors](const std::stop_token& stop) {
                           return glow(target, avatar, colors, stop);
                       }};
    }
    if (kind == QLatin1String("zavi") && parts.size() == 3) {
        const auto family = parseInt(parts[1]);
        const auto palette = parseInt(parts[2]);
        if (!family || !palette || *family < 0 || *family >= avatarFamilyCount || *palette < 0 ||
            *palette >= static_cast<int>(ZaviAvatarView::namedPaletteCount))
            return std::nullopt;
        const QSize target = requestedSize.isEmpty() ? QSize(64, 64) : requestedSize;
        // Up to three blurred shapes, each of a deviation up to 0.11 of the side.
        const auto extent =
            static_cast<std::int64_t>(std::ceil(0.33 * std::min(target.width(), target.height())));
        return Drawing{
            area(target) * 4 + 3 * blurCost(area(target), extent), withinDesign(target),
            [target, family = static_cast<AvatarFamily>(*family),
             palette = *palette](const std::stop_token& stop) {
                return zaviAvatar(
                    target, family,
                    ZaviAvatarView::namedPalettes[static_cast<std::size_t>(palette)].palette, stop);
            }};
    }
    if (kind == QLatin1String("strip") && parts.size() == 2) {
        QList<std::pair<qreal, QColor>> stops;
        for (const QString& stop : parts[1].split(QLatin1Char(','))) {
            const QStringList fields = stop.split(QLatin1Char(':'));
            bool ok = false;
            const qreal position = fields.value(0).toDouble(&ok);
            const auto color = parseColor(fields.value(1));
            if (fields.size() != 2 || !ok || !color)
                return std::nullopt;
            stops.push_back({position, *color});
        }
        return Drawing{256, stops.size() <= kMaxDesignColours,
                       [stops](const std::stop_token&) { return gradientStrip(stops); }};
    }
    return std::nullopt;
}

std::optional<std::int64_t> DesignImageProvider::designedCost(const QString& id,
                                                              QSize requestedSize) {
    const auto drawing = drawingFor(id, requestedSize);
    if (!drawing || !drawing->designed)
        return std::nullopt;
    return drawing->cost;
}

DesignImageProvider::DesignImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void DesignImageProvider::install(QQmlEngine& engine) {
    if (!engine.imageProvider(QString::fromLatin1(design_drawing::kProviderName)))
        engine.addImageProvider(QString::fromLatin1(design_drawing::kProviderName),
                                new DesignImageProvider);
}

QImage DesignImageProvider::requestImage(const QString& id, QSize* size,
                                         const QSize& requestedSize) {
    FirstFrameWarmUp::notePicture(id, requestedSize);
    QImage image = picture(id, requestedSize, {});
    if (size)
        *size = image.size();
    return image;
}

void DesignImageProvider::drawAhead(const QString& id, QSize requestedSize,
                                    const std::stop_token& stop) {
    picture(id, requestedSize, stop);
}

bool DesignImageProvider::isDrawn(const QString& id, QSize requestedSize) {
    auto& drawn = drawnPictures();
    QMutexLocker lock(&drawn.mutex);
    return drawn.cache.contains(key(id, requestedSize));
}

QString DesignImageProvider::key(const QString& id, QSize requestedSize) {
    return id + QLatin1Char('@') + QString::number(requestedSize.width()) + QLatin1Char('x') +
           QString::number(requestedSize.height());
}

QImage DesignImageProvider::picture(const QString& id, QSize requestedSize,
                                    const std::stop_token& stop) {
    const QString drawnKey = key(id, requestedSize);
    auto& drawn = drawnPictures();
    {
        QMutexLocker lock(&drawn.mutex);
        if (const QImage* cached = drawn.cache.object(drawnKey))
            return *cached;
    }
    const auto drawing = drawingFor(id, requestedSize);
    if (!drawing)
        return {};
    // A drawing stopped part way is null, and never kept.
    QImage image = drawing->draw(stop);
    if (!image.isNull()) {
        QMutexLocker lock(&drawn.mutex);
        drawn.cache.insert(drawnKey, new QImage(image),
                           std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }
    return image;
}

}  // namespace velnor
