/*
 * Checks how AsyncChannel carries values from a producer to a consumer, and how a stream ends.
 * start() runs a producer function on a worker, while open() hands back the sender and the channel
 * separately. Values leave through next(), which waits for one and, once the buffer is empty,
 * reports the ending: nullopt after a normal finish, an exception after a failure. ManualClock
 * holds a producer in a blocking wait without spending real time.
 */
#include "core/platform/concurrency/async_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/concurrency/manual_clock.h"

using namespace std::chrono_literals;

namespace velnor {
namespace {

// Blocks until the producer ends, and lets a producer's error escape from next(). The loop tests
// the optional, not the value inside it, so a pushed 0 does not end it.
template <typename T>
std::vector<T> drain(AsyncChannel<T>& channel) {
    std::vector<T> values;
    while (auto value = channel.next())
        values.push_back(std::move(*value));
    return values;
}

TEST(AsyncChannel, DeliversEveryValueInOrderThenTheEnd) {
    auto channel = AsyncChannel<int>::start([](ChannelSender<int>& out) {
        for (int i = 0; i < 100; ++i)
            out.push(i);
    });
    const auto values = drain(channel);
    ASSERT_EQ(values.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(values[i], i);
    EXPECT_EQ(channel.next(), std::nullopt);  // the end stays the end
}

TEST(AsyncChannel, BufferedValuesComeBeforeTheProducersErrorWhichStaysSticky) {
    auto channel = AsyncChannel<std::string>::start([](ChannelSender<std::string>& out) {
        out.push("partial");
        throw std::runtime_error("connection reset");
    });
    EXPECT_EQ(channel.next(), "partial");
    EXPECT_THROW(channel.next(), std::runtime_error);
    EXPECT_THROW(channel.next(), std::runtime_error);
}

TEST(AsyncChannel, ExplicitFinishesAndTheFirstEndingWins) {
    auto [sender, channel] = AsyncChannel<int>::open();
    sender.push(1);
    sender.finish(std::make_exception_ptr(std::logic_error("bad frame")));
    sender.finish();  // ignored
    // The first finish() closed the stream, so this push is refused, yet the 1 buffered earlier is
    // still delivered ahead of the error.
    EXPECT_FALSE(sender.push(2));
    EXPECT_EQ(channel.next(), 1);
    EXPECT_THROW(channel.next(), std::logic_error);
}

// A producer that vanishes without finishing must not look like a complete stream.
TEST(AsyncChannel, ProducerReleasedWithoutFinishingIsAnInterruption) {
    auto [sender, channel] = AsyncChannel<int>::open();
    sender.push(1);
    { auto gone = std::move(sender); }
    EXPECT_EQ(channel.next(), 1);
    EXPECT_THROW(channel.next(), ChannelInterruptedError);
}

TEST(AsyncChannel, ConsumerCancelStopsTheProducerAndRefusesItsPushes) {
    ManualClock clock;
    std::atomic<bool> pushRefused{false};
    std::atomic<bool> producerStopped{false};
    auto channel = AsyncChannel<int>::start([&](ChannelSender<int>& out) {
        out.push(1);
        try {
            clock.sleep(1h, out.stopToken());  // a blocking read of the next chunk
        } catch (const CancelledError&) {
            producerStopped = true;
        }
        pushRefused = !out.push(2);
    });
    EXPECT_EQ(channel.next(), 1);
    // Once the clock has a sleeper, the producer is past its first push and inside the wait, so
    // the cancel below has to reach it through its stop token.
    ASSERT_TRUE(clock.waitForSleepers(1));
    channel.cancel();
    EXPECT_EQ(channel.next(), std::nullopt);
    channel = AsyncChannel<int>();  // releases the producer's worker: joins it
    EXPECT_TRUE(producerStopped);
    EXPECT_TRUE(pushRefused);
}

TEST(AsyncChannel, ReleasingTheConsumerCancelsTheProducer) {
    ManualClock clock;
    std::atomic<bool> producerStopped{false};
    {
        // The producer refers to the clock and the flag, so both live outside this scope. Leaving
        // the scope joins the worker, which lets the flag be read right after.
        auto channel = AsyncChannel<int>::start([&](ChannelSender<int>& out) {
            try {
                clock.sleep(1h, out.stopToken());
            } catch (const CancelledError&) {
                producerStopped = true;
            }
        });
        ASSERT_TRUE(clock.waitForSleepers(1));
    }
    EXPECT_TRUE(producerStopped);
}

TEST(AsyncChannel, BoundedBufferHoldsTheProducerBackUntilTheConsumerReads) {
    auto [sender, channel] = AsyncChannel<int>::open(2);
    std::atomic<int> pushed{0};
    std::jthread producer([&, out = std::move(sender)]() mutable {
        for (int i = 0; i < 3; ++i) {
            out.push(i);
            ++pushed;
        }
        // Without this the sender would be released unfinished, and the last next() would throw
        // ChannelInterruptedError instead of returning nullopt.
        out.finish();
    });
    // The third push blocks until a read makes room; the buffer never holds more than two.
    EXPECT_EQ(channel.next(), 0);
    EXPECT_EQ(channel.next(), 1);
    EXPECT_EQ(channel.next(), 2);
    EXPECT_EQ(channel.next(), std::nullopt);
    EXPECT_EQ(pushed.load(), 3);
}

TEST(AsyncChannel, BlockedBoundedPushReturnsFalseWhenTheConsumerCancels) {
    auto [sender, channel] = AsyncChannel<int>::open(1);
    ASSERT_TRUE(sender.push(1));
    // The cancel may also land before the second push starts. That push is then refused at once,
    // so either order passes.
    std::jthread canceller([&channel] { channel.cancel(); });
    EXPECT_FALSE(sender.push(2));  // blocks on the full buffer until the cancel lands
    EXPECT_TRUE(sender.isCancelled());
    EXPECT_TRUE(sender.stopToken().stop_requested());
}

TEST(AsyncChannel, ConsumersOwnTokenEndsAWaitingNext) {
    auto [sender, channel] = AsyncChannel<int>::open();
    std::stop_source consumerStop;
    std::jthread stopper([&] { consumerStop.request_stop(); });
    // The channel is open and empty, so the token is what ends this wait. It throws, whereas
    // cancelling the channel makes next() return nullopt.
    EXPECT_THROW(channel.next(consumerStop.get_token()), CancelledError);
    // The stream itself is untouched.
    EXPECT_TRUE(sender.push(9));
    EXPECT_EQ(channel.next(), 9);
}

}  // namespace
}  // namespace velnor
