#pragma once

// The main window's layout decision. The window was laid out for one reference canvas of
// 1518 × 1036 points; given the real size of the area that hosts the secondary panel, the decision
// says how far that design is scaled, how large the panel and its content column are before and
// after scaling, whether the content has room for two columns, and whether a trailing inspector
// fits beside it. Pure arithmetic on values: nothing allocates, nothing fails.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace velnor {

struct SeamlessWorkspaceGeometry {
    // A named reference size a caller may tag a decision with; nothing is derived from it.
    enum class ViewportFixture { minimum, authoredDefault, wide };
    enum class SidebarState { expanded, collapsed };
    enum class ColumnLayout { oneColumn, twoColumn, visualApprovalRequired };
    // The layout has not been checked against the owner's approved pictures yet.
    enum class VisualEvidenceStatus { unverifiedOwnerApprovalRequired };

    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    // A closed range of widths.
    struct WidthRange {
        double lower = 0;
        double upper = 0;
        bool operator==(const WidthRange&) const = default;
    };

    // Where an inspector goes: beside the content, in a width range not yet checked against
    // approved pictures, or over the whole detail area.
    struct InspectorPresentation {
        std::optional<WidthRange> trailingInspectorRange;  // none: full detail
        static InspectorPresentation fullDetail() { return {}; }
        static InspectorPresentation trailingInspector(WidthRange range) { return {range}; }
        bool isTrailingInspector() const { return trailingInspectorRange.has_value(); }
        bool operator==(const InspectorPresentation&) const = default;
    };

    struct Decision {
        bool isValidViewport = false;
        std::optional<ViewportFixture> fixture;
        Size viewportSize;
        SidebarState sidebarState = SidebarState::expanded;
        double referenceScale = 0;
        Size logicalCanvasSize;
        Size logicalPanelSize;
        Size renderedPanelSize;
        double logicalSecondaryContentWidth = 0;
        double renderedSecondaryContentWidth = 0;
        ColumnLayout baseColumnLayout = ColumnLayout::oneColumn;
        InspectorPresentation inspectorPresentation;
        std::optional<WidthRange> logicalWidthBesideInspector;
        std::optional<WidthRange> renderedWidthBesideInspector;
        std::optional<ColumnLayout> columnsBesideInspector;
        VisualEvidenceStatus visualEvidenceStatus =
            VisualEvidenceStatus::unverifiedOwnerApprovalRequired;

        // An inspector given to a page stands beside its content only here; otherwise it takes
        // the whole detail area.
        bool showsInspectorBesideContent() const {
            return inspectorPresentation.isTrailingInspector() &&
                   columnsBesideInspector != ColumnLayout::visualApprovalRequired;
        }
        bool operator==(const Decision&) const = default;
    };

    static constexpr Size referenceCanvas{1518, 1036};
    static constexpr double expandedSidebarWidth = 312;
    static constexpr double collapsedSidebarWidth = 60;
    static constexpr double sidebarPanelGap = 8;
    static constexpr double panelInsetTop = 8;
    static constexpr double panelInsetBottom = 8;
    static constexpr double panelWidthNotForContent = 96;
    static constexpr double twoColumnRenderedThreshold = 1102;
    static constexpr WidthRange inspectorWidth{380, 420};

    static Decision decision(Size in, std::optional<ViewportFixture> fixture,
                             SidebarState sidebarState);
};

constexpr auto enumNames(SeamlessWorkspaceGeometry::ViewportFixture) {
    using F = SeamlessWorkspaceGeometry::ViewportFixture;
    return std::array{std::pair{F::minimum, "minimum"},
                      std::pair{F::authoredDefault, "authoredDefault"}, std::pair{F::wide, "wide"}};
}
constexpr auto enumNames(SeamlessWorkspaceGeometry::SidebarState) {
    using S = SeamlessWorkspaceGeometry::SidebarState;
    return std::array{std::pair{S::expanded, "expanded"}, std::pair{S::collapsed, "collapsed"}};
}

}  // namespace velnor
