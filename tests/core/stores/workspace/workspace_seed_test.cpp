/*
 * Pins the fixture workspace that WorkspaceSeed::make builds from a reference time and an
 * environment policy. One test walks the seed's channels, messages, members, milestones and
 * signals, largely by position, so reordering a seeded list breaks it as surely as changing an
 * entry. The other builds the seed at two reference times and compares them, which separates the
 * dates that follow the reference from the milestones that stay put.
 */
#include "core/stores/workspace/workspace_seed.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

const Timestamp kRef = timestampFromMillis(1'780'000'000'000);

TEST(WorkspaceSeedTest, FixtureWorkspaceShape) {
    const auto seed = WorkspaceSeed::make(kRef, EnvironmentPolicy::unitTesting());
    ASSERT_EQ(seed.channels.size(), 8u);
    for (std::size_t i = 0; i < seed.channels.size(); ++i) {
        EXPECT_EQ(seed.channels[i].id, Uuid::fromLiteral(WorkspaceSeed::seededChannelIDTexts[i]));
        EXPECT_TRUE(seed.channels[i].isSeeded);
        // The flag is compared as an optional: a channel that is no board must leave isBoard
        // unset, and an explicit false would fail.
        EXPECT_EQ(seed.channels[i].isBoard,
                  seed.channels[i].name == "Issue tracking" ? std::optional(true) : std::nullopt);
        EXPECT_EQ(seed.channels[i].identity.has_value(),
                  seed.channels[i].kind == WorkspaceChannel::Kind::directMessage);
    }
    const auto& pod = seed.channels[5];
    EXPECT_EQ(pod.id, WorkspaceChannel::productDeliveryPodID());
    EXPECT_EQ(pod.lastActivityAt, kRef - std::chrono::seconds(900));
    // 87300 seconds is 86400 + 900, so the pod was created exactly one day before its last
    // activity; the 2678400 seconds checked next are 31 days.
    EXPECT_EQ(pod.createdAt, kRef - std::chrono::seconds(87300));
    EXPECT_EQ(seed.channels[7].identity->verifiedAt, kRef - std::chrono::seconds(2678400));

    ASSERT_EQ(seed.messagesByChannel.size(), 1u);
    const auto& messages = seed.messagesByChannel.at(pod.id);
    ASSERT_EQ(messages.size(), 7u);
    // Seconds relative to the reference, oldest first, so the seeded messages must already be in
    // time order: the first is eight minutes old, the last thirty seconds.
    const std::int64_t offsets[] = {-480, -420, -300, -220, -120, -60, -30};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].timestamp, kRef + std::chrono::seconds(offsets[i]));
        EXPECT_TRUE(messages[i].isSeeded);
    }
    EXPECT_FALSE(messages[1].author);
    EXPECT_EQ(messages[3].authorization->status, WorkspaceAuthorization::Status::authorized);

    ASSERT_GE(seed.members.size(), 27u);
    EXPECT_EQ(seed.members[6], WorkspaceSeed::currentUser());
    EXPECT_EQ(seed.members[7].id, Uuid::fromLiteral("A11A0001-0000-4000-8000-000000000001"));
    EXPECT_EQ(seed.members[16].id, Uuid::fromLiteral("A11A0010-0000-4000-8000-000000000010"));
    EXPECT_EQ(seed.members[18].id, Uuid::fromLiteral("B22B0001-0000-4000-8000-000000000000"));
    EXPECT_EQ(seed.members[26].id, Uuid::fromLiteral("B22B0009-0000-4000-8000-000000000008"));
    for (std::size_t i = 7; i < 18; ++i)
        EXPECT_FALSE(seed.members[i].name.empty()) << seed.members[i].role;
    EXPECT_EQ(seed.milestones.size(), 3u);
    EXPECT_EQ(seed.signals.size(), 3u);
}

TEST(WorkspaceSeedTest, DatesMoveWithTheReferenceButDueDatesDoNot) {
    const auto a = WorkspaceSeed::make(kRef, EnvironmentPolicy::unitTesting());
    EXPECT_EQ(a, WorkspaceSeed::make(kRef, EnvironmentPolicy::unitTesting()));
    const auto b =
        WorkspaceSeed::make(kRef + std::chrono::hours(5), EnvironmentPolicy::unitTesting());
    EXPECT_EQ(b.channels[0].lastActivityAt - a.channels[0].lastActivityAt, std::chrono::hours(5));
    EXPECT_EQ(b.signals[2].timestamp - a.signals[2].timestamp, std::chrono::hours(5));
    // Milestones are compared whole, so a single field taken from the reference would show up
    // after the five-hour shift.
    EXPECT_EQ(a.milestones, b.milestones);
    EXPECT_EQ(WorkspaceSeed::empty().channels.size(), 0u);
}

}  // namespace
}  // namespace velnor
