#pragma once

// The design system's pictures, drawn once on the CPU and handed to Qt Quick as plain images, so
// that no view needs an effect layer or a shader compiled at run time for them: tinted symbols,
// soft shadows of rounded rectangles (stretched as nine-slice images), the colour wheel of the
// working ring, the blurred glow behind an active agent and gradient strips.
//
// QML asks for them as "image://velnor/<kind>/<arguments>", colours as eight hex digits AARRGGBB:
//   symbol/<AARRGGBB>/<icon file under :/symbols/icons/>   the symbol in that colour, at the
//                                                          requested size
//   shadow/<w>x<h>/<corner>/<blur>/<AARRGGBB>              a w x h rounded rectangle's shadow,
//                                                          `blur` pixels wide on every side
//   wheel/<size>/<stroke>/<blur>/<AARRGGBB>,...            a circle of <size> stroked <stroke>
//                                                          wide with the colours clockwise from
//                                                          3 o'clock, blurred over <blur>; the
//                                                          picture is the circle's square grown
//                                                          by wheelMargin on every side
//   glow/<size>/<AARRGGBB>,<AARRGGBB>,...                  the blurred colour disc of the glow
//   strip/<position>:<AARRGGBB>,...                        a 256 x 1 horizontal gradient
//   zavi/<family>/<palette>                                the generated avatar of that family
//                                                          and named palette (table indexes)
// An argument that does not parse gives no image, which Qt Quick reports as a warning.

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <utility>

#include "core/design/generated_avatar.h"

class QQmlEngine;

namespace velnor {

namespace design_drawing {

// The host name of the provider in image URLs.
inline constexpr const char* kProviderName = "velnor";

// The symbol's picture with every pixel in `color`, keeping the picture's own coverage: a
// translucent colour gives a translucent symbol. Null when the file is no SVG.
QImage tintedSymbol(const QString& svgPath, QSize size, const QColor& color);

// The shadow of a `shape` sized rounded rectangle with corners of `corner` pixels, blurred as a
// Gaussian over `blur` pixels on each side (deviation (blur + 1) / 3.3333), in `color`. The
// image is the shape grown by `blur` on every side.
QImage softShadow(QSize shape, int corner, int blur, const QColor& color,
                  const std::stop_token& stop = {});

// How far a wheel's picture reaches past its circle's square on every side: the outer half of
// the stroke and three deviations of the blur.
qreal wheelMargin(qreal stroke, qreal blur);

// A circle of `diameter` centred on a `canvas` square, stroked `stroke` wide along it (half the
// stroke inside, half outside) with an angular gradient of evenly spaced `colors`, clockwise from
// 3 o'clock, then blurred by a Gaussian of deviation `blur`; lengths in pixels. Null without a
// stroke.
QImage colourWheel(QSize canvas, qreal diameter, qreal stroke, qreal blur,
                   const QList<QColor>& colors, const std::stop_token& stop = {});

// The glow behind an avatar of `size`: a colour-wheel disc of 1.28 x size, blurred, on a square of
// 1.78 x size so the blur has room.
QImage glow(QSize canvas, qreal avatarSize, const QList<QColor>& colors,
            const std::stop_token& stop = {});

// A 256 x 1 gradient through `stops` (position 0...1, colour), padded with the end colours.
QImage gradientStrip(const QList<std::pair<qreal, QColor>>& stops);

// The generated avatar of `family` in `palette`, a `size` square with the circle filling it.
QImage zaviAvatar(QSize size, AvatarFamily family, const AvatarPalette& palette,
                  const std::stop_token& stop = {});

// The pictures with a blur are null when `stop` is requested before they are drawn.

// Parses "AARRGGBB"; nothing for anything else.
std::optional<QColor> parseColor(const QString& hex);

}  // namespace design_drawing

class DesignImageProvider : public QQuickImageProvider {
  public:
    DesignImageProvider();

    // Adds the provider to the engine unless it already has one.
    static void install(QQmlEngine& engine);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Draws the picture QML would ask for by `id` at `requestedSize` into the pictures kept
    // drawn, unless it is there already. Any thread. A drawing stops between the rows of its
    // blurs once `stop` is requested, and keeps nothing.
    static void drawAhead(const QString& id, QSize requestedSize, const std::stop_token& stop = {});
    // Whether that picture is among the pictures kept drawn.
    static bool isDrawn(const QString& id, QSize requestedSize);
    // What drawing that picture costs (pixels drawn, a blurred pixel once per tap of its blur),
    // when it is a picture the design hands out: a picture the views never ask for (a shadow
    // wider than its corners and blur, a blur or a size past any view's) has none.
    static std::optional<std::int64_t> designedCost(const QString& id, QSize requestedSize);

  private:
    struct Drawing;
    static std::optional<Drawing> drawingFor(const QString& id, QSize requestedSize);
    static QString key(const QString& id, QSize requestedSize);
    static QImage picture(const QString& id, QSize requestedSize, const std::stop_token& stop);
};

}  // namespace velnor
