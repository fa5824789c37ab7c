/*
 * Checks the ordering rules for spaces, channels and messages, and the rules that decide whether a
 * user-state payload or a queued state is acceptable. No store is built: the sort functions
 * rearrange the vector they are given, and the user-state functions judge a value or fill a bare
 * state. Times are offsets from one fixed instant, so ties are exact and do not depend on the
 * clock.
 */
#include <gtest/gtest.h>

#include "core/stores/workspace/workspace_ordering.h"
#include "core/stores/workspace/workspace_user_state_rules.h"

namespace velnor {
namespace {

const Timestamp kAt = timestampFromMillis(1'780'000'000'000);

WorkspaceChannel channel(std::string name, std::int64_t activityOffset) {
    return WorkspaceChannel(Uuid::random(), std::move(name), WorkspaceChannel::Kind::channel, kAt,
                            kAt + std::chrono::seconds(activityOffset), 0, 1, false);
}

std::vector<std::string> names(const std::vector<WorkspaceChannel>& channels) {
    std::vector<std::string> result;
    for (const auto& c : channels)
        result.push_back(c.name);
    return result;
}

TEST(WorkspaceOrderingTest, StableRulesOfTheStoresLists) {
    WorkspaceSpace older{Uuid::random(), "Older", std::nullopt, kAt};
    WorkspaceSpace twin{Uuid::random(), "Twin", std::nullopt, kAt};
    WorkspaceSpace newer{Uuid::random(), "Newer", std::nullopt, kAt + std::chrono::hours(1)};
    // The default space goes in last and the newest first, so a sort that did nothing would fail.
    std::vector spaces{newer, older, twin, defaultWorkspaceSpace()};
    workspace_ordering::sortSpaces(spaces);
    EXPECT_EQ(spaces[0].id, WorkspaceSpace::defaultID());
    EXPECT_EQ(spaces[1].name, "Older");  // equal dates keep their order
    EXPECT_EQ(spaces[2].name, "Twin");
    EXPECT_EQ(spaces[3].name, "Newer");

    // By its own activity a is the oldest, at 0 against 10 for the others. Its message at 60
    // seconds counts as activity too and lifts it to the front.
    auto a = channel("a", 0), b = channel("b", 10), c = channel("c", 10);
    std::map<Uuid, std::vector<WorkspaceMessage>> messages;
    WorkspaceMessage late;
    late.channelID = a.id;
    late.timestamp = kAt + std::chrono::seconds(60);
    messages[a.id] = {late};
    std::vector recent{a, b, c};
    workspace_ordering::sortByRecentActivity(recent, messages);
    EXPECT_EQ(names(recent), (std::vector<std::string>{"a", "b", "c"}));
    // The same tie entered the other way round: c stays first, so input order decides and not the
    // name.
    std::vector reversed{c, b};
    workspace_ordering::sortByRecentActivity(reversed, messages);
    EXPECT_EQ(names(reversed), (std::vector<std::string>{"c", "b"}));

    std::vector tree{a, b, c};
    workspace_ordering::sortPinnedFirst(tree, {c.id});
    EXPECT_EQ(names(tree), (std::vector<std::string>{"c", "a", "b"}));

    std::vector<WorkspaceMessage> list(3);
    list[0].text = "second";
    list[0].timestamp = kAt + std::chrono::seconds(1);
    list[1].text = "first";
    list[1].timestamp = kAt;
    list[2].text = "tie";
    list[2].timestamp = kAt + std::chrono::seconds(1);
    workspace_ordering::sortMessages(list);
    EXPECT_EQ(list[0].text, "first");
    EXPECT_EQ(list[1].text, "second");
    EXPECT_EQ(list[2].text, "tie");
}

TEST(WorkspaceUserStateRulesTest, FenceKeyAndPayloadLimit) {
    const std::string id = "7F91FF62-818A-4DC0-B9A9-BFD572C8D810";
    EXPECT_EQ(workspace_user_state::fenceKey(" " + id + "\n"),
              "7f91ff62-818a-4dc0-b9a9-bfd572c8d810");
    EXPECT_EQ(workspace_user_state::fenceKey("  Ann@Example "), "ann@example");
    EXPECT_EQ(workspace_user_state::fenceKey("   "), "");

    // {"pad":"...","version":1} sized to exactly the limit, then one byte more.
    const auto sized = [](std::size_t total) {
        // The empty frame is 22 bytes and each x adds exactly one, since it needs no escaping: a
        // total of 100 takes 78 of them. A total below 22 would wrap around in the unsigned
        // subtraction.
        const std::string frame = R"({"pad":"","version":1})";
        return Json{{"pad", std::string(total - frame.size(), 'x')}, {"version", 1}};
    };
    EXPECT_EQ(workspace_user_state::payloadFailure(sized(workspace_user_state::kMaxPayloadBytes)),
              std::nullopt);
    EXPECT_EQ(
        workspace_user_state::payloadFailure(sized(workspace_user_state::kMaxPayloadBytes + 1)),
        UserStateSyncFailure::payloadTooLarge);
    // Far below the size limit, so the version alone causes this failure.
    EXPECT_EQ(workspace_user_state::payloadFailure(Json{{"version", 2}}),
              UserStateSyncFailure::remoteRead);
}

TEST(WorkspaceUserStateRulesTest, QueueRestoreRules) {
    struct Case {
        std::optional<std::uint64_t> envelope;
        std::optional<std::uint64_t> last;
        bool adopted;
        bool blocked;
        std::optional<std::uint64_t> lastAfter;
        int version = 1;
    };
    // Matching generations of 5 are adopted, but not with body version 2. A last generation of 4
    // behind 5 blocks and is kept, while a generation of 0 blocks and is cleared. Without an
    // envelope, a last generation of 3 just means nothing is waiting.
    const Case cases[] = {
        {5, 5, true, false, 5},
        {5, 5, false, true, 5, 2},
        {5, 4, false, true, 4},
        {0, 0, false, true, std::nullopt},
        {std::nullopt, 0, false, true, std::nullopt},
        {std::nullopt, 3, false, false, 3},
        {std::nullopt, std::nullopt, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        PersistedWorkspaceState record;
        if (c.envelope)
            record.pendingUserStateSync =
                PersistedUserStateSyncEnvelope{*c.envelope, Json{{"version", c.version}}};
        record.lastUserStateSyncGeneration = c.last;
        // These bodies pass every other check: only the metadata rule blocks them.
        EXPECT_EQ(workspace_user_state::followsQueueMetadataRule(record), !c.blocked);
        WorkspaceStoreState state;
        workspace_user_state::restoreQueue(state, record);
        EXPECT_EQ(state.pendingUserStateSync.has_value(), c.adopted);
        EXPECT_EQ(state.isUserStateQueueBlockedByInvalidMetadata, c.blocked);
        EXPECT_EQ(state.lastUserStateSyncGeneration, c.lastAfter);
        EXPECT_EQ(state.userStateSyncFailure,
                  c.blocked ? std::optional(UserStateSyncFailure::localPersistence) : std::nullopt);
    }
}

}  // namespace
}  // namespace velnor
