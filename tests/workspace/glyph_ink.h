#pragma once

// The ink of each glyph of a line of text as one picture draws it, against another picture of the
// same line: a glyph that lost a column or a row of its pixels keeps a smaller share of its ink
// than its neighbours do. The line's letters are spaced apart (font.letterSpacing) so that each
// glyph stands alone between columns without ink.

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <utility>
#include <vector>

namespace velnor::testing_render {

// How far each pixel of `area` is from `fill` towards `ink` (0 to 1), summed down each column.
inline std::vector<double> columnInk(const QImage& image, const QRect& area, const QColor& fill,
                                     const QColor& ink) {
    const double from = qGray(fill.rgb());
    const double span = qGray(ink.rgb()) - from;
    std::vector<double> columns(std::size_t(std::max(0, area.width())));
    for (int x = 0; x < area.width(); ++x)
        for (int y = 0; y < area.height(); ++y)
            columns[std::size_t(x)] += std::clamp(
                (qGray(image.pixel(area.left() + x, area.top() + y)) - from) / span, 0.0, 1.0);
    return columns;
}

// The glyphs of a line: runs of columns with ink parted by columns without.
inline std::vector<std::pair<int, int>> glyphColumns(const std::vector<double>& columns) {
    const double peak = columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
    std::vector<std::pair<int, int>> glyphs;
    for (int x = 0; x < int(columns.size());) {
        if (columns[std::size_t(x)] <= 0.04 * peak) {
            ++x;
            continue;
        }
        const int first = x;
        while (x < int(columns.size()) && columns[std::size_t(x)] > 0.04 * peak)
            ++x;
        glyphs.emplace_back(first, x - 1);
    }
    return glyphs;
}

// For each glyph of the line in `expected` (`area` of it), the ink `shown` has there (`area`
// moved by `offset`, a column more on either side for the renderers' different placing) over the
// ink `expected` has, as a share of the line's typical one: the pictures may differ in weight
// over the whole line.
inline std::vector<double> glyphInkShares(const QImage& expected, const QImage& shown,
                                          const QRect& area, QPoint offset, const QColor& fill,
                                          const QColor& ink) {
    const std::vector<double> wanted = columnInk(expected, area, fill, ink);
    const std::vector<double> got = columnInk(shown, area.translated(offset), fill, ink);
    std::vector<double> shares;
    for (const auto& [first, last] : glyphColumns(wanted)) {
        double in = 0;
        double out = 0;
        for (int x = first; x <= last; ++x)
            in += wanted[std::size_t(x)];
        for (int x = std::max(0, first - 1); x <= std::min(int(got.size()) - 1, last + 1); ++x)
            out += got[std::size_t(x)];
        shares.push_back(out / in);
    }
    if (shares.empty())
        return shares;
    std::vector<double> sorted = shares;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const double typical = sorted[sorted.size() / 2];
    for (double& share : shares)
        share /= typical;
    return shares;
}

}  // namespace velnor::testing_render
