#include "core/models/issue_board.h"

#include <gtest/gtest.h>

#include "core/stores/workspace/demo_fixtures.h"

namespace velnor {
namespace {

Json task(std::string_view priority, std::string_view avatar) {
    return Json{{"id", "t"},           {"title", "T"},          {"priority", priority},
                {"dueLabel", "May 2"}, {"ownerAvatar", avatar}, {"extra", 1}};
}

TEST(IssueBoardTest, TaskDecodingIsStrict) {
    const auto decoded = task("Medium", "teku").get<IssueTask>();
    EXPECT_EQ(decoded.priority, IssueTask::Priority::medium);
    EXPECT_EQ(decoded.ownerAvatar, WorkspaceMember::AvatarStyle::teku);
    EXPECT_EQ(
        Json(decoded).dump(),
        R"({"dueLabel":"May 2","id":"t","ownerAvatar":"teku","priority":"Medium","title":"T"})");
    for (const auto& bad : {task("medium", "teku"), task("MEDIUM", "teku"), task("Low", "green")})
        EXPECT_THROW((void)bad.get<IssueTask>(), DecodingError) << bad.dump();
    auto noDue = task("Low", "blue");
    noDue.erase("dueLabel");
    EXPECT_THROW((void)noDue.get<IssueTask>(), DecodingError);
    auto nullDue = task("Low", "blue");
    nullDue["dueLabel"] = nullptr;
    EXPECT_THROW((void)nullDue.get<IssueTask>(), DecodingError);
    auto emptyDue = task("Low", "blue");
    emptyDue["dueLabel"] = "";
    EXPECT_EQ(emptyDue.get<IssueTask>().dueLabel, "");
}

TEST(IssueBoardTest, ColumnsRoundTripAndOneBadTaskFailsTheColumn) {
    EXPECT_TRUE(
        Json::parse(R"({"id":"c","title":"C","tasks":[]})").get<IssueColumn>().tasks.empty());
    EXPECT_THROW((void)Json::parse(R"({"id":"c","title":"C"})").get<IssueColumn>(), DecodingError);
    Json column{{"id", "c"}, {"title", "C"}, {"tasks", {task("Low", "blue"), task("x", "blue")}}};
    EXPECT_THROW((void)column.get<IssueColumn>(), DecodingError);

    const auto& board = IssueBoardDemo::columns(EnvironmentPolicy::unitTesting());
    EXPECT_EQ(Json(board).get<std::vector<IssueColumn>>(), board);
}

TEST(DemoFixturesTest, AccessorsFollowTheFixtureRule) {
    const EnvironmentPolicy qaRelease{RuntimeDataMode::qaFixtures("q"), true};
    const EnvironmentPolicy devRelease{RuntimeDataMode::localDevelopment("d"), true};
    const EnvironmentPolicy staging{RuntimeDataMode::staging("s"), false};
    const auto& board = IssueBoardDemo::columns(qaRelease);
    ASSERT_EQ(board.size(), 4u);
    EXPECT_EQ(board[0].tasks.size(), 4u);
    EXPECT_EQ(board[1].tasks.size(), 3u);
    EXPECT_EQ(board[2].tasks.size(), 2u);
    EXPECT_EQ(board[3].tasks.size(), 3u);
    EXPECT_TRUE(IssueBoardDemo::columns(devRelease).empty());
    EXPECT_TRUE(AgentCatalogDemo::entries(staging).empty());
    EXPECT_TRUE(WorkspaceFilesDemo::rows(EnvironmentPolicy::productionLike()).empty());
    EXPECT_EQ(AgentCatalogDemo::entries(qaRelease).size(), 6u);
    EXPECT_EQ(WorkspaceFilesDemo::rows(qaRelease)[2].sharedByName, demoCastName("Data science"));
    EXPECT_EQ(enumFromName<AgentCatalogEntry::Category>("All"), AgentCatalogEntry::Category::all);
    EXPECT_EQ(enumFromName<AgentCatalogEntry::Category>("research"), std::nullopt);
}

}  // namespace
}  // namespace velnor
