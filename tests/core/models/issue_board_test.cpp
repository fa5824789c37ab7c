/*
 * Checks how board columns and tasks are decoded, encoded, hashed and moved, and which demo data
 * each environment policy exposes. The JSON tests take the object made by the task helper, bend
 * one field and expect either a record or a DecodingError. decodeIssueBoard is tested apart from
 * the plain get calls, because its error also carries the position of the failing column and task.
 * The move test runs a table of drops, each on a fresh two-column board, and the last test changes
 * one fixture field per copy.
 */
#include "core/models/issue_board.h"
#include "core/models/issue_board_hash.h"

#include "core/models/issue_board_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <unordered_set>

#include "core/stores/workspace/demo_fixtures.h"
#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

// Gives a complete task object whose priority and avatar texts the caller picks, valid or not. The
// "extra" key belongs to no field of IssueTask, so each successful decode also shows that unknown
// keys are ignored.
Json task(std::string_view priority, std::string_view avatar) {
    return Json{{"id", "t"},           {"title", "T"},          {"priority", priority},
                {"dueLabel", "May 2"}, {"ownerAvatar", avatar}, {"extra", 1}};
}

// Both records are built from every field: no task without a priority and an owner, no column
// without its tasks.
static_assert(!std::is_default_constructible_v<IssueTask>);
static_assert(!std::is_constructible_v<IssueTask, std::string, std::string>);
static_assert(!std::is_constructible_v<IssueTask, std::string, std::string, IssueTask::Priority,
                                       std::string>);
static_assert(!std::is_default_constructible_v<IssueColumn>);
static_assert(!std::is_constructible_v<IssueColumn, std::string, std::string>);

TEST(IssueBoardTest, TaskDecodingIsStrict) {
    const auto decoded = task("Medium", "teku").get<IssueTask>();
    EXPECT_EQ(decoded.priority, IssueTask::Priority::medium);
    EXPECT_EQ(decoded.ownerAvatar, WorkspaceMember::AvatarStyle::teku);
    // The dump has lost "extra" and lists its keys alphabetically, since Json sorts them by name,
    // unlike the OrderedJson used further down.
    EXPECT_EQ(
        Json(decoded).dump(),
        R"({"dueLabel":"May 2","id":"t","ownerAvatar":"teku","priority":"Medium","title":"T"})");
    // Names match by exact case, so "medium" fails where "Medium" decodes. The third sample has a
    // valid priority and fails by its avatar.
    for (const auto& bad : {task("medium", "teku"), task("MEDIUM", "teku"), task("Low", "green")})
        EXPECT_THROW((void)bad.get<IssueTask>(), DecodingError) << bad.dump();
    // Absent, null and empty are three different inputs: the first two throw, while "" is a value
    // and comes through unchanged.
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

// Tasks and columns are keys of hashed sets: equal records hash equally, any field tells them
// apart, and a column's tasks count in their order.
TEST(IssueBoardTest, TasksAndColumnsAreHashedByValue) {
    using P = IssueTask::Priority;
    using A = WorkspaceMember::AvatarStyle;
    const IssueTask a{"t", "T", P::high, "May 2", A::teku};
    const IssueTask b{"t", "T", P::high, "May 3", A::teku};
    EXPECT_EQ(std::hash<IssueTask>{}(a), std::hash<IssueTask>{}(IssueTask(a)));
    // Five entries go in and four stay: the copy of a collapses into a, while b differs in
    // dueLabel, the next one in priority and the last in avatar.
    const std::unordered_set<IssueTask> tasks{a,
                                              IssueTask(a),
                                              b,
                                              {"t", "T", P::low, "May 2", A::teku},
                                              {"t", "T", P::high, "May 2", A::blue}};
    EXPECT_EQ(tasks.size(), 4u);
    EXPECT_TRUE(tasks.contains(b));
    // Only the repeated {a, b} column is dropped, which leaves {a, b}, {b, a} and the empty one.
    const std::unordered_set<IssueColumn> columns{
        {"c", "C", {a, b}}, {"c", "C", {b, a}}, {"c", "C", {a, b}}, {"c", "C", {}}};
    EXPECT_EQ(columns.size(), 3u);
}

TEST(IssueBoardTest, ColumnsRoundTripAndOneBadTaskFailsTheColumn) {
    EXPECT_TRUE(
        Json::parse(R"({"id":"c","title":"C","tasks":[]})").get<IssueColumn>().tasks.empty());
    EXPECT_THROW((void)Json::parse(R"({"id":"c","title":"C"})").get<IssueColumn>(), DecodingError);
    // The first task is valid and the second has the unknown priority "x"; the column must throw,
    // not come back with one task.
    Json column{{"id", "c"}, {"title", "C"}, {"tasks", {task("Low", "blue"), task("x", "blue")}}};
    EXPECT_THROW((void)column.get<IssueColumn>(), DecodingError);

    const auto& board = IssueBoardDemo::columns(EnvironmentPolicy::unitTesting());
    EXPECT_EQ(Json(board).get<std::vector<IssueColumn>>(), board);
}

TEST(IssueBoardTest, EncodingWritesEveryKeyInTheRecordsOrder) {
    const IssueColumn column{
        "todo",
        "To do",
        {{"t1", "Ship", IssueTask::Priority::medium, "", WorkspaceMember::AvatarStyle::teku}}};
    // OrderedJson keeps keys in the order they were added, so the text shows the order in which
    // the encoder writes the fields. The empty dueLabel must still appear and not be left out.
    const std::string written = OrderedJson(column).dump();
    EXPECT_EQ(written, R"({"id":"todo","title":"To do","tasks":[{"id":"t1","title":"Ship",)"
                       R"("priority":"Medium","dueLabel":"","ownerAvatar":"teku"}]})");
    EXPECT_EQ(Json::parse(written).get<IssueColumn>(), column);
}

TEST(IssueBoardTest, ABadTaskIsNamedByItsColumnAndPosition) {
    // A valid column comes first, and the bad task sits behind a valid one in the second column,
    // so both expected indices are 1 and a position left at zero would not pass.
    Json good{{"id", "todo"}, {"title", "To do"}, {"tasks", {task("Low", "blue")}}};
    auto badTask = task("Low", "blue");
    // The id stays, and is made unlike the "t" of its neighbour, so the error can name the task
    // although its title is missing.
    badTask["id"] = "T-7";
    badTask.erase("title");
    Json bad{{"id", "doing"}, {"title", "Doing"}, {"tasks", {task("High", "teku"), badTask}}};
    try {
        (void)decodeIssueBoard(Json::array({good, bad}));
        FAIL() << "a bad task decoded";
    } catch (const IssueBoardDecodingError& error) {
        EXPECT_EQ(error.columnIndex(), 1u);
        EXPECT_EQ(error.columnID(), "doing");
        EXPECT_EQ(error.taskIndex(), std::optional<std::size_t>(1));
        EXPECT_EQ(error.taskID(), "T-7");
        EXPECT_NE(error.detail().find("column 1 (\"doing\"), task 1 (\"T-7\")"), std::string::npos)
            << error.detail();
        EXPECT_NE(error.detail().find("title"), std::string::npos) << error.detail();
    }
    // A column without its tasks names the column alone; a board that is no array fails plainly.
    try {
        (void)decodeIssueBoard(std::vector<Json>{Json{{"id", "x"}, {"title", "X"}}});
        FAIL();
    } catch (const IssueBoardDecodingError& error) {
        EXPECT_EQ(error.columnID(), "x");
        // With no task list there is no task to point at; an index of 0 would mean the first task.
        EXPECT_FALSE(error.taskIndex().has_value());
    }
    EXPECT_THROW((void)decodeIssueBoard(Json::object()), DecodingError);
}

// The index counts positions as shown before the move, with the dragged card still in its place.
// Within a column, taking the card out shifts the later ones up by one: A dropped at 2 in ABC
// leaves BC and goes in at 1, giving BAC, and A dropped at 1 lands at 0, where it was. From
// another column nothing shifts, so X dropped at 1 gives AXBC.
TEST(IssueBoardTest, MovesFollowTheDisplayedPositionRule) {
    const auto columnOf = [](std::string id, std::vector<std::string> tasks) {
        IssueColumn column{id, id, {}};
        for (auto& t : tasks)
            column.tasks.push_back({t, t, IssueTask::Priority::low, "", {}});
        return column;
    };
    const auto ids = [](const IssueColumn& column) {
        std::string out;
        for (const auto& t : column.tasks)
            out += t.id;
        return out;
    };
    struct Case {
        const char* task;
        const char* column;
        std::int64_t index;
        const char* first;  // the first column's order after the move
        const char* second;
        bool moves;
    };
    const Case cases[] = {
        {"A", "one", 2, "BAC", "XY", true},      // onto C
        {"A", "one", 1, "ABC", "XY", false},     // onto the card below
        {"A", "one", 0, "ABC", "XY", false},     // onto itself
        {"C", "one", 0, "CAB", "XY", true},      // onto A
        {"A", "one", 3, "BCA", "XY", true},      // the free area
        {"C", "one", 3, "ABC", "XY", false},     // the last card onto its own free area
        {"X", "one", 1, "AXBC", "Y", true},      // from another column onto B
        {"X", "one", 3, "ABCX", "Y", true},      // from another column onto the free area
        {"A", "two", 99, "BC", "XYA", true},     // an index past the end is clamped
        {"C", "one", -1, "CAB", "XY", true},     // a negative index is the front
        {"A", "one", -3, "ABC", "XY", false},    // ... where the first card already is
        {"Y", "one", -1, "YABC", "X", true},     // ... of another column too
        {"nope", "one", 0, "ABC", "XY", false},  // a text that is no task ID
        {"A", "nope", 0, "ABC", "XY", false},
    };
    for (const auto& c : cases) {
        // Built anew for each case, as the move changes the board in place and a later case would
        // otherwise start from an earlier result.
        std::vector<IssueColumn> board{columnOf("one", {"A", "B", "C"}),
                                       columnOf("two", {"X", "Y"})};
        const auto move = moveIssueTask(board, c.task, c.column, c.index);
        // No value means that nothing moved. The order checks run then as well, so a refused move
        // must leave both columns as they were.
        EXPECT_EQ(move.has_value(), c.moves) << c.task << " " << c.column << " " << c.index;
        EXPECT_EQ(ids(board[0]), c.first) << c.task << " " << c.column << " " << c.index;
        EXPECT_EQ(ids(board[1]), c.second) << c.task << " " << c.column << " " << c.index;
    }
}

TEST(DemoFixturesTest, AccessorsFollowTheFixtureRule) {
    // The first two policies share the second argument, yet qaRelease gets the demo data and
    // devRelease an empty board, so the runtime mode decides between them.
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
    // The lookup goes by the exact written name: "All" is found, while "research" gives no value
    // although an enumerator is spelled that way.
    EXPECT_EQ(enumFromName<AgentCatalogEntry::Category>("All"), AgentCatalogEntry::Category::all);
    EXPECT_EQ(enumFromName<AgentCatalogEntry::Category>("research"), std::nullopt);
}

TEST(DemoFixturesTest, CatalogueEntriesAndFileRowsHashEveryField) {
    const EnvironmentPolicy qa{RuntimeDataMode::qaFixtures("q"), true};
    const auto entry = AgentCatalogDemo::entries(qa).front();
    // Each copy differs from entry in one field, and its label below names that field. A field
    // added to the record needs a copy of its own here to be covered.
    auto id = entry, name = entry, blurb = entry, category = entry, icons = entry, added = entry;
    id.id += "-2";
    name.name += " II";
    blurb.blurb += ".";
    // Picks a category unlike the one the first entry happens to have, so the copy still differs
    // after the fixture is edited.
    category.category = entry.category == AgentCatalogEntry::Category::creative
                            ? AgentCatalogEntry::Category::research
                            : AgentCatalogEntry::Category::creative;
    icons.toolIcons.push_back("star");
    added.isAdded = !entry.isAdded;
    testing::expectEveryFieldHashed(entry, {{"id", id},
                                            {"name", name},
                                            {"blurb", blurb},
                                            {"category", category},
                                            {"toolIcons", icons},
                                            {"isAdded", added}});

    const auto row = WorkspaceFilesDemo::rows(qa).front();
    auto rowID = row, rowName = row, kind = row, size = row, by = row, avatar = row, date = row,
         image = row;
    rowID.id += "-2";
    rowName.name += " (copy)";
    kind.kindLabel += "X";
    size.sizeLabel += "0";
    by.sharedByName += " Jr";
    // Pink turns to blue and any other style to pink, so this copy differs too.
    avatar.sharedByAvatar = row.sharedByAvatar == WorkspaceMember::AvatarStyle::pink
                                ? WorkspaceMember::AvatarStyle::blue
                                : WorkspaceMember::AvatarStyle::pink;
    date.dateLabel += "!";
    image.systemImageName += ".fill";
    testing::expectEveryFieldHashed(row, {{"id", rowID},
                                          {"name", rowName},
                                          {"kindLabel", kind},
                                          {"sizeLabel", size},
                                          {"sharedByName", by},
                                          {"sharedByAvatar", avatar},
                                          {"dateLabel", date},
                                          {"systemImageName", image}});
}

}  // namespace
}  // namespace velnor
