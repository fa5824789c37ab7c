// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/viewmodels/shell/main_frame_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <limits>

#include "core/platform/concurrency/manual_main_executor.h"

namespace velnor {
namespace {

TEST(FrameScaling, TheTighterDimensionDecidesAndTheOtherGainsRoom) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double width, height;
        FrameScaling expected;
    } rows[] = {
        {1518, 1036, {1, 1518, 1036}}, {759, 518, {0.5, 1518, 1036}},
        {3036, 1036, {1, 3036, 1036}},  // wider layout, no stretching
        {1518, 2072, {1, 1518, 2072}}, {3036, 2072, {2, 1518, 1036}},
        {0, 0, {0, 1518, 1036}},  // nothing to scale into: the design size
        {-100, 500, {0, 1518, 1036}},  {nan, 1036, {0, 1518, 1036}},
        {inf, inf, {0, 1518, 1036}},
    };
    for (const auto& row : rows) {
        const FrameScaling s = FrameScaling::forViewport(row.width, row.height);
        EXPECT_DOUBLE_EQ(s.scale, row.expected.scale) << row.width << "x" << row.height;
        EXPECT_DOUBLE_EQ(s.layoutWidth, row.expected.layoutWidth) << row.width << "x" << row.height;
        EXPECT_DOUBLE_EQ(s.layoutHeight, row.expected.layoutHeight)
            << row.width << "x" << row.height;
    }
}

struct MainFrameTest : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{timestampFromMillis(1'780'000'000'000)};
    // Named, not a temporary: GCC 12 at -O3 misreads a braced policy inside the initializer.
    const EnvironmentPolicy policy{RuntimeDataMode::qaFixtures("internal-qa"), true};
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create({
        .stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = policy,
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
    });
    MainFrameViewModel frame{store};
};

TEST_F(MainFrameTest, FollowsTheWindowAndNamesTheFixtureSelection) {
    QSignalSpy geometry(&frame, &MainFrameViewModel::geometryChanged);
    frame.setViewportWidth(759);
    frame.setViewportHeight(518);
    EXPECT_DOUBLE_EQ(frame.scale(), 0.5);
    EXPECT_DOUBLE_EQ(frame.layoutWidth(), 1518);
    EXPECT_EQ(geometry.count(), 2);
    frame.setViewportHeight(518);  // unchanged: nothing announced
    EXPECT_EQ(geometry.count(), 2);
    // The underlay sits behind rail and sidebar, scaled with the canvas.
    EXPECT_DOUBLE_EQ(frame.underlayWidth(), 312 * 0.5);
    EXPECT_FALSE(frame.underlayFilled());
    EXPECT_FALSE(frame.sidebarCollapsed());
    EXPECT_EQ(frame.selectedChannelName(), QStringLiteral("Product Delivery Pod"));
    EXPECT_EQ(frame.channelCount(), static_cast<int>(store->channels().size()));
    EXPECT_GT(frame.channelCount(), 0);
}

TEST_F(MainFrameTest, TheLayoutDecisionFollowsTheWindowAndTheSidebar) {
    using G = SeamlessWorkspaceGeometry;
    frame.setViewportWidth(1916);
    frame.setViewportHeight(1036);
    // 1500 points of content leave 1080 to 1120 beside an inspector: not yet approved as one
    // column or two, so an inspector takes the whole detail area.
    EXPECT_EQ(frame.decision().columnsBesideInspector, G::ColumnLayout::visualApprovalRequired);
    EXPECT_FALSE(frame.decision().showsInspectorBesideContent());
    QSignalSpy geometry(&frame, &MainFrameViewModel::geometryChanged);
    store->toggleSidebar();
    EXPECT_GE(geometry.count(), 1);
    EXPECT_EQ(frame.decision().sidebarState, G::SidebarState::collapsed);
    EXPECT_EQ(frame.decision().columnsBesideInspector, G::ColumnLayout::twoColumn);
    EXPECT_TRUE(frame.decision().showsInspectorBesideContent());
    EXPECT_DOUBLE_EQ(frame.underlayWidth(), 60);
    EXPECT_DOUBLE_EQ(frame.scale(), frame.decision().referenceScale);
    EXPECT_DOUBLE_EQ(frame.layoutWidth(), frame.decision().logicalCanvasSize.width);
}

}  // namespace
}  // namespace velnor
