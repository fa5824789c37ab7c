/*
 * Pins the workspace layout computed from a viewport size and a sidebar state. The size gives a
 * scale against a 1518 by 1036 reference, the scale gives a logical canvas, and panel, content and
 * inspector widths follow from that canvas. Rendered widths are the logical ones times the scale,
 * and they decide the column layouts. Unusable sizes, equality and enum names are covered too.
 */
#include "core/design/seamless_workspace_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/foundation/enum_names.h"

namespace velnor {
namespace {

using G = SeamlessWorkspaceGeometry;
using L = G::ColumnLayout;

TEST(SeamlessWorkspaceGeometry, MeasuresPanelContentAndInspectorRoom) {
    // The optional fields are empty when the inspector does not sit beside the content. Logical
    // values are in reference units, rendered ones in viewport units.
    struct Case {
        G::Size size;
        G::SidebarState sidebar;
        double scale;
        G::Size logicalPanel;
        double logicalContent;
        double renderedContent;
        L base;
        std::optional<G::WidthRange> logicalBeside;
        std::optional<G::WidthRange> renderedBeside;
        std::optional<L> beside;
    };
    // In the first row the expanded sidebar and margins take 320 of 1518, leaving a panel of 1198,
    // and 96 more come off for a content width of 1102. An inspector of 380 to 420 then leaves
    // 1102 - 420 = 682 to 1102 - 380 = 722. Collapsing the sidebar gives the panel 252 more. At
    // scale 2 the logical range is the same but renders as 1364 to 1444, above 1102 at both ends,
    // so two columns fit beside the inspector.
    const Case cases[] = {
        // The reference size reaches the two-column threshold exactly.
        {{1518, 1036},
         G::SidebarState::expanded,
         1,
         {1198, 1020},
         1102,
         1102,
         L::twoColumn,
         G::WidthRange{682, 722},
         G::WidthRange{682, 722},
         L::oneColumn},
        {{1518, 1036},
         G::SidebarState::collapsed,
         1,
         {1450, 1020},
         1354,
         1354,
         L::twoColumn,
         G::WidthRange{934, 974},
         G::WidthRange{934, 974},
         L::oneColumn},
        {{3036, 2072},
         G::SidebarState::expanded,
         2,
         {1198, 1020},
         1102,
         2204,
         L::twoColumn,
         G::WidthRange{682, 722},
         G::WidthRange{1364, 1444},
         L::twoColumn},
        // Room beside the inspector from 1080 to 1120 straddles the threshold.
        {{1916, 1036},
         G::SidebarState::expanded,
         1,
         {1596, 1020},
         1500,
         1500,
         L::twoColumn,
         G::WidthRange{1080, 1120},
         G::WidthRange{1080, 1120},
         L::visualApprovalRequired},
        // Wide but short: scaled by the height.
        {{3036, 1036},
         G::SidebarState::expanded,
         1,
         {2716, 1020},
         2620,
         2620,
         L::twoColumn,
         G::WidthRange{2200, 2240},
         G::WidthRange{2200, 2240},
         L::twoColumn},
        // Half the reference: below the threshold, one column and the inspector over the detail.
        {{759, 518},
         G::SidebarState::expanded,
         0.5,
         {1198, 1020},
         1102,
         551,
         L::oneColumn,
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width << "x" << c.size.height << " " << enumName(c.sidebar));
        const auto d = G::decision(c.size, std::nullopt, c.sidebar);
        EXPECT_TRUE(d.isValidViewport);
        EXPECT_EQ(d.viewportSize, c.size);
        EXPECT_DOUBLE_EQ(d.referenceScale, c.scale);
        // Each row is scaled by its height, or equally by both sides, so the logical height comes
        // back to the reference, as in 518 / 0.5 = 1036.
        EXPECT_DOUBLE_EQ(d.logicalCanvasSize.height, 1036);
        EXPECT_DOUBLE_EQ(d.logicalPanelSize.width, c.logicalPanel.width);
        EXPECT_DOUBLE_EQ(d.logicalPanelSize.height, c.logicalPanel.height);
        EXPECT_DOUBLE_EQ(d.renderedPanelSize.width, c.logicalPanel.width * c.scale);
        EXPECT_DOUBLE_EQ(d.logicalSecondaryContentWidth, c.logicalContent);
        EXPECT_DOUBLE_EQ(d.renderedSecondaryContentWidth, c.renderedContent);
        EXPECT_EQ(d.baseColumnLayout, c.base);
        // The inspector counts as trailing even in the row whose column layout needs approval;
        // only showsInspectorBesideContent, below, turns false there.
        EXPECT_EQ(d.inspectorPresentation.isTrailingInspector(), c.beside.has_value());
        if (c.beside) {
            // The inspector's own range stays in logical units at every scale.
            EXPECT_EQ(d.inspectorPresentation,
                      G::InspectorPresentation::trailingInspector({380, 420}));
        }
        EXPECT_EQ(d.logicalWidthBesideInspector, c.logicalBeside);
        EXPECT_EQ(d.renderedWidthBesideInspector, c.renderedBeside);
        EXPECT_EQ(d.columnsBesideInspector, c.beside);
        EXPECT_EQ(d.showsInspectorBesideContent(),
                  c.beside.has_value() && *c.beside != L::visualApprovalRequired);
        EXPECT_EQ(d.visualEvidenceStatus, G::VisualEvidenceStatus::unverifiedOwnerApprovalRequired);
    }
}

TEST(SeamlessWorkspaceGeometry, AnUnusableSizeMeasuresNothingAndKeepsItsGoodComponents) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // Zero, negative, infinite and NaN components each become 0 while the other component is kept,
    // so {-5, 1036} is reported as {0, 1036}. No kept size holds a NaN, which would never compare
    // equal.
    const struct {
        G::Size in;
        G::Size kept;
    } cases[] = {
        {{0, 1036}, {0, 1036}},   {{1518, 0}, {1518, 0}},    {{-5, 1036}, {0, 1036}},
        {{inf, 1036}, {0, 1036}}, {{1518, -inf}, {1518, 0}}, {{nan, 1036}, {0, 1036}},
        {{1518, nan}, {1518, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.width << "x" << c.in.height);
        const auto d = G::decision(c.in, G::ViewportFixture::wide, G::SidebarState::collapsed);
        EXPECT_FALSE(d.isValidViewport);
        // Fixture and sidebar state are passed through even when the size is refused.
        EXPECT_EQ(d.fixture, G::ViewportFixture::wide);
        EXPECT_EQ(d.sidebarState, G::SidebarState::collapsed);
        EXPECT_EQ(d.viewportSize, c.kept);
        EXPECT_EQ(d.referenceScale, 0);
        EXPECT_EQ(d.logicalCanvasSize, G::Size{});
        EXPECT_EQ(d.logicalPanelSize, G::Size{});
        EXPECT_EQ(d.renderedPanelSize, G::Size{});
        EXPECT_EQ(d.logicalSecondaryContentWidth, 0);
        EXPECT_EQ(d.renderedSecondaryContentWidth, 0);
        // With nothing measured, the layout falls back to one column with the inspector over the
        // detail.
        EXPECT_EQ(d.baseColumnLayout, L::oneColumn);
        EXPECT_EQ(d.inspectorPresentation, G::InspectorPresentation::fullDetail());
        EXPECT_FALSE(d.logicalWidthBesideInspector || d.renderedWidthBesideInspector ||
                     d.columnsBesideInspector);
    }
}

TEST(SeamlessWorkspaceGeometry, ANarrowSizeIsScaledByItsWidthAndKeepsTheDesignWidth) {
    // The smaller ratio wins: 759 / 1518 = 0.5 against 1036 / 1036 = 1. Dividing by 0.5 gives a
    // canvas of 1518 by 2072, so the spare height becomes extra logical height, 2056 once the 16
    // of margin is off. The content renders at 1102 * 0.5 = 551, too narrow for two columns.
    const auto d = G::decision({759, 1036}, std::nullopt, G::SidebarState::expanded);
    ASSERT_TRUE(d.isValidViewport);
    EXPECT_DOUBLE_EQ(d.referenceScale, 0.5);
    EXPECT_DOUBLE_EQ(d.logicalCanvasSize.width, 1518);
    EXPECT_DOUBLE_EQ(d.logicalCanvasSize.height, 2072);
    EXPECT_DOUBLE_EQ(d.logicalPanelSize.height, 2056);
    EXPECT_DOUBLE_EQ(d.renderedSecondaryContentWidth, 551);
    EXPECT_EQ(d.baseColumnLayout, L::oneColumn);
}

TEST(SeamlessWorkspaceGeometry, DecisionsAreValuesAndFixturesHaveTheirNames) {
    const G::Size size{1518, 1036};
    const auto plain = G::decision(size, std::nullopt, G::SidebarState::expanded);
    EXPECT_EQ(plain, G::decision(size, std::nullopt, G::SidebarState::expanded));
    // The fixture takes part in equality even though both decisions measure the same size.
    EXPECT_NE(plain,
              G::decision(size, G::ViewportFixture::authoredDefault, G::SidebarState::expanded));
    EXPECT_NE(G::InspectorPresentation::trailingInspector({380, 420}),
              G::InspectorPresentation::trailingInspector({380, 421}));
    // A default-constructed presentation is the full detail one.
    EXPECT_EQ(G::InspectorPresentation::fullDetail(), G::InspectorPresentation{});
    EXPECT_EQ(enumName(G::ViewportFixture::authoredDefault), "authoredDefault");
    EXPECT_EQ(enumFromName<G::SidebarState>("collapsed"), G::SidebarState::collapsed);
}

}  // namespace
}  // namespace velnor
