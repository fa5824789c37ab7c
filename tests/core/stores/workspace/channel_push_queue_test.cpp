#include "core/stores/workspace/channel_push_queue.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

WorkspaceMessage message(std::string text, bool seeded = false) {
    WorkspaceMessage m;
    m.id = Uuid::random();
    m.text = std::move(text);
    m.isSeeded = seeded;
    return m;
}

TEST(ChannelPushQueue, OnePushAtATimeNewestWaitingWinsNeverEmpty) {
    ChannelPushQueue queue;
    const auto a = Uuid::random();
    const auto b = Uuid::random();
    // Only seeded messages: nothing to push, ever.
    EXPECT_FALSE(queue.submit(a, {message("seed", true)}));
    EXPECT_FALSE(queue.isRunning(a));

    const auto first = queue.submit(a, {message("seed", true), message("one")});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->messages.size(), 1u);
    // While it runs, later snapshots wait; the newest replaces the one waiting.
    EXPECT_FALSE(queue.submit(a, {message("one"), message("two")}));
    const auto newest = std::vector<WorkspaceMessage>{message("one"), message("two"), message("3")};
    EXPECT_FALSE(queue.submit(a, newest));
    // Another channel is not held up.
    EXPECT_TRUE(queue.submit(b, {message("b")}));

    const auto next = queue.finished(a);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->messages, newest);
    EXPECT_TRUE(queue.isRunning(a));
    EXPECT_FALSE(queue.finished(a));
    EXPECT_FALSE(queue.isRunning(a));
    EXPECT_TRUE(queue.submit(a, newest));
}

}  // namespace
}  // namespace velnor
