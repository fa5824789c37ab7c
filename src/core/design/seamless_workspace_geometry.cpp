/*
 * Works out the window layout in two coordinate systems: logical lengths of the reference design,
 * and rendered lengths, which are logical ones times the scale. measure() derives the scale, then
 * the canvas, panel and content width from it, or gives nothing for a size it can't use.
 * decision() copies those measurements and chooses the columns by comparing rendered widths with
 * one threshold. No state is kept between calls.
 */
#include "core/design/seamless_workspace_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velnor {

namespace {

using G = SeamlessWorkspaceGeometry;

constexpr double kLargest = std::numeric_limits<double>::max();

// A length that can be laid out: negatives and not-a-number are 0, infinity the largest value.
double clamp(double x) {
    if (std::isnan(x) || x < 0)
        return 0;
    if (std::isinf(x))
        return kLargest;
    return x;
}

// The comparisons are negated so that not-a-number also gives 0; a product that overflows becomes
// the largest double.
double render(double x, double s) {
    if (!(x > 0) || !(s > 0))
        return 0;
    const double product = s * x;
    if (std::isnan(product))
        return 0;
    return std::isinf(product) ? kLargest : product;
}

bool positiveFinite(double x) {
    return std::isfinite(x) && x > 0;
}

struct Measurement {
    double scale = 0;
    G::Size logicalCanvas;
    G::Size logicalPanel;
    G::Size renderedPanel;
    double logicalContentWidth = 0;
    double renderedContentWidth = 0;
};

std::optional<Measurement> measure(G::Size size, G::SidebarState sidebar) {
    if (!positiveFinite(size.width) || !positiveFinite(size.height))
        return std::nullopt;
    // The smaller ratio wins, so the whole reference canvas fits. At 1821.6 x 1036 the ratios are
    // 1.2 and 1, the scale is 1, and the spare width goes to the logical canvas.
    const double s =
        std::min(size.width / G::referenceCanvas.width, size.height / G::referenceCanvas.height);
    // Dividing a tiny size can underflow to 0, which would then be a divisor below.
    if (!positiveFinite(s))
        return std::nullopt;
    const G::Size canvas{size.width / s, size.height / s};
    if (!positiveFinite(canvas.width) || !positiveFinite(canvas.height))
        return std::nullopt;
    const double sidebarWidth =
        sidebar == G::SidebarState::collapsed ? G::collapsedSidebarWidth : G::expandedSidebarWidth;
    const G::Size panel{clamp(canvas.width - sidebarWidth - G::sidebarPanelGap),
                        clamp(canvas.height - G::panelInsetTop - G::panelInsetBottom)};
    // At the reference size with the sidebar expanded, the panel is 1518 - 312 - 8 = 1198 wide and
    // the content 1198 - 96 = 1102.
    const double content = clamp(panel.width - G::panelWidthNotForContent);
    return Measurement{s,       canvas,
                       panel,   {render(panel.width, s), render(panel.height, s)},
                       content, render(content, s)};
}

// The bounds cross over: the widest inspector leaves the least room. Content of 1102 leaves 682 to
// 722.
G::WidthRange remainingBesideInspector(double contentWidth) {
    return {clamp(contentWidth - G::inspectorWidth.upper),
            clamp(contentWidth - G::inspectorWidth.lower)};
}

// Unlike clamp(), this turns infinity into 0, so an invalid decision still reports finite sizes.
double keptOrZero(double x) {
    return std::isfinite(x) && x >= 0 ? x : 0;
}

}  // namespace

SeamlessWorkspaceGeometry::Decision SeamlessWorkspaceGeometry::decision(
    Size in, std::optional<ViewportFixture> fixture, SidebarState sidebarState) {
    Decision d;
    d.fixture = fixture;
    d.sidebarState = sidebarState;
    const auto m = measure(in, sidebarState);
    // An unusable size keeps the defaults of Decision: one column, full-detail inspector and no
    // widths beside it.
    if (!m) {
        d.viewportSize = {keptOrZero(in.width), keptOrZero(in.height)};
        return d;
    }
    d.isValidViewport = true;
    d.viewportSize = in;
    d.referenceScale = m->scale;
    d.logicalCanvasSize = m->logicalCanvas;
    d.logicalPanelSize = m->logicalPanel;
    d.renderedPanelSize = m->renderedPanel;
    d.logicalSecondaryContentWidth = m->logicalContentWidth;
    d.renderedSecondaryContentWidth = m->renderedContentWidth;
    // Exactly 1102 passes, so the reference size with an expanded sidebar just gets two columns.
    if (m->renderedContentWidth < twoColumnRenderedThreshold)
        return d;
    d.baseColumnLayout = ColumnLayout::twoColumn;
    d.inspectorPresentation = InspectorPresentation::trailingInspector(inspectorWidth);
    const auto beside = remainingBesideInspector(m->logicalContentWidth);
    const WidthRange rendered{render(beside.lower, m->scale), render(beside.upper, m->scale)};
    d.logicalWidthBesideInspector = beside;
    d.renderedWidthBesideInspector = rendered;
    // The answer is definite only if the whole range lies on one side of the threshold. With a
    // collapsed sidebar, logical content is 1354 and 934 to 974 remains: scale 1.2 gives 1120.8 to
    // 1168.8, two columns; scale 1 gives one; scale 1.15 gives 1074.1 to 1120.1, which straddles
    // 1102.
    if (rendered.lower >= twoColumnRenderedThreshold)
        d.columnsBesideInspector = ColumnLayout::twoColumn;
    else if (rendered.upper < twoColumnRenderedThreshold)
        d.columnsBesideInspector = ColumnLayout::oneColumn;
    else
        d.columnsBesideInspector = ColumnLayout::visualApprovalRequired;
    return d;
}

}  // namespace velnor
