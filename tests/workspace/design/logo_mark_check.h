#pragma once

// The product's logo mark as a window draws it: found by its type, filled with the monogram's
// gradient, heard once as "Velnor".
//
//   QQuickItem* mark = testing_render::logoMark(window.contentItem());
//   EXPECT_TRUE(testing_render::drawsTheMonogramGradient(window.grabWindow(), *mark));

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <array>
#include <cmath>
#include <cstddef>

#include "core/design/motion.h"
#include "tests/workspace/item_tree.h"

namespace velnor::testing_render {

// The first logo mark under `root`, by the visual tree.
inline QQuickItem* logoMark(QQuickItem* root) {
    for (QQuickItem* item : itemTree(root))
        if (QByteArrayView(item->metaObject()->className()).startsWith("VelnorLogoMark"))
            return item;
    return nullptr;
}

// Sampled near two opposite corners of the tile's diagonal, clear of the letter, in the mark's
// own points (so at whatever scale it is shown): the gradient's colours at those places.
inline ::testing::AssertionResult drawsTheMonogramGradient(const QImage& picture,
                                                           const QQuickItem& mark) {
    const qreal ratio = picture.devicePixelRatio();
    const auto along = [](double t) {
        const auto& g = velnor_design::workspaceMonogramGradient;
        const std::size_t i = t < g[1].location ? 0 : 1;
        const double f = (t - g[i].location) / (g[i + 1].location - g[i].location);
        const auto mix = [&](double a, double b) { return a + (b - a) * f; };
        return std::array{mix(g[i].color.red, g[i + 1].color.red),
                          mix(g[i].color.green, g[i + 1].color.green),
                          mix(g[i].color.blue, g[i + 1].color.blue)};
    };
    for (const qreal offset : {6.0, 29.0}) {
        const QPointF point = mark.mapToScene(QPointF(offset, offset)) * ratio;
        const QColor drawn(picture.pixel(point.toPoint()));
        const auto wanted = along(2 * offset / 70.0);
        if (std::abs(drawn.redF() - wanted[0]) > 0.05 ||
            std::abs(drawn.greenF() - wanted[1]) > 0.05 ||
            std::abs(drawn.blueF() - wanted[2]) > 0.05)
            return ::testing::AssertionFailure()
                   << "at " << offset << " points the mark is drawn " << drawn.name().toStdString()
                   << ", not the gradient's (" << wanted[0] << ", " << wanted[1] << ", "
                   << wanted[2] << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace velnor::testing_render
