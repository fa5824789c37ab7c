/*
 * Checks how a ladder of messaging channels falls back from one rung to the next. A send that
 * fails because the recipient never wrote in moves on to later rungs, while the first rung's other
 * failures tested here go straight to the caller. Escalations are written to the send log, which
 * also feeds the 24 hour cap, and a rung that worked is stored as the recipient's preference. The
 * channels are recorders with scripted answers, so tests can see which rungs were tried. The last
 * test covers the preference file by itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/channel_ladder.h"
#include "core/services/messaging/channel_outbound_messenger.h"
#include "core/services/messaging/imessage_send_rails.h"
#include "tests/core/services/messaging/recording_messaging_channel.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing::RecordingMessagingChannel;

// Made from ten bare digits while most tests send to "+1 415 555 0100", so comparing it with
// stored entries also checks that the ladder normalises the number before hashing.
const std::string kHash = IMessageSendRails::recipientHash("4155550100");

// Each call of `ladder` builds a new one over the same log, preferences and clock, so what one
// ladder records is there for the next.
struct LadderFixture {
    ManualClock clock;
    std::shared_ptr<RecordingMessagingChannel> imessage =
        std::make_shared<RecordingMessagingChannel>("imessage", "iMessage");
    std::shared_ptr<RecordingMessagingChannel> sms =
        std::make_shared<RecordingMessagingChannel>("sms", "SMS");
    std::shared_ptr<InMemoryChannelPreferenceStore> preferences =
        std::make_shared<InMemoryChannelPreferenceStore>();
    std::shared_ptr<InMemoryIMessageSendLog> log = std::make_shared<InMemoryIMessageSendLog>();

    std::shared_ptr<ChannelLadder> ladder(std::vector<std::shared_ptr<MessagingChannel>> rungs) {
        return std::make_shared<ChannelLadder>(
            ChannelLadder::Dependencies{std::move(rungs), preferences, log, clock});
    }
    std::shared_ptr<ChannelLadder> ladder() { return ladder({imessage, sms}); }

    std::vector<std::string> outcomes() const {
        std::vector<std::string> out;
        for (const auto& entry : log->loadEntries())
            out.push_back(entry.outcome);
        return out;
    }
};

// Returns the error a send fails with, for comparison by value. An exception of another type is
// not caught and fails the test by itself.
MessagingSendError sendError(MessagingChannel& channel) {
    try {
        channel.send("+1 415 555 0100", "hi", {});
    } catch (const MessagingSendError& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned.
    ADD_FAILURE() << "the send did not fail";
    return MessagingSendError::invalidResponse();
}

TEST(ChannelLadder, TheFirstRungsSuccessOrOwnFailureReachesTheCallerUnchanged) {
    LadderFixture f;
    f.imessage->succeed({std::nullopt, "imessage", f.clock.now()});
    EXPECT_EQ(f.ladder()->send("+1 415 555 0100", "hi", {}).channelID, "imessage");

    // Neither error says that the recipient never wrote in, so sms must stay untouched and nothing
    // be logged.
    for (const auto& error :
         {MessagingSendError::httpStatus(500), MessagingSendError::messagesAppNotRunning()}) {
        LadderFixture g;
        g.imessage->fail(error);
        auto ladder = g.ladder();
        EXPECT_EQ(sendError(*ladder), error);
        EXPECT_TRUE(g.sms->sent().empty());
        EXPECT_TRUE(g.log->loadEntries().empty());
    }
    EXPECT_TRUE(f.log->loadEntries().empty());
    EXPECT_TRUE(f.preferences->allPreferences().empty());
}

TEST(ChannelLadder, EscalatesANeverTextedRecipientAndRemembersTheRung) {
    LadderFixture f;
    f.imessage->fail(MessagingSendError::recipientNeverInbound());
    f.sms->succeed({"SM9", "sms", f.clock.now()});
    // The receipt's provider id and channel both reach the text the caller sees, so a fallback to
    // sms is not hidden.
    EXPECT_EQ(makeOutboundMessenger(f.ladder())->send("+1 415 555 0100", "hi", {}),
              "Message sent via Velnor messaging (provider id: SM9). Delivered over sms.");
    EXPECT_EQ(f.log->loadEntries(),
              (std::vector<IMessageSendLogEntry>{{kHash, f.clock.now(), "sent-via-sms"}}));
    EXPECT_EQ(f.preferences->allPreferences(),
              (std::vector<ChannelLadderPreference>{{kHash, "sms", f.clock.now()}}));

    // A failing later rung is logged and the caller hears the first rung's reason.
    f.sms->fail(MessagingSendError::httpStatus(400));
    auto ladder = f.ladder();
    EXPECT_EQ(sendError(*ladder), MessagingSendError::recipientNeverInbound());
    // The log still holds the entry of the earlier send; this failed attempt adds the second.
    EXPECT_EQ(f.outcomes(), (std::vector<std::string>{"sent-via-sms", "escalation-failed"}));

    // A single rung: nothing to escalate to, nothing more logged.
    auto alone = f.ladder({f.imessage});
    EXPECT_EQ(sendError(*alone), MessagingSendError::recipientNeverInbound());
    EXPECT_EQ(f.outcomes().size(), 2u);
}

// Any failure of a later rung, a cancellation included, is logged and the next rung is tried.
TEST(ChannelLadder, ACancelledLaterRungIsLoggedAndTheNextOneTried) {
    LadderFixture f;
    auto email = std::make_shared<RecordingMessagingChannel>("email", "Email");
    f.imessage->fail(MessagingSendError::recipientNeverInbound());
    f.sms->fail(CancelledError());
    email->succeed({std::nullopt, "email", f.clock.now()});
    EXPECT_EQ(f.ladder({f.imessage, f.sms, email})->send("+1 415 555 0100", "hi", {}).channelID,
              "email");
    // The delivery is logged as "sent-via-sms" although email made it; that is the outcome the cap
    // counts, whichever rung delivered.
    EXPECT_EQ(f.outcomes(), (std::vector<std::string>{"escalation-failed", "sent-via-sms"}));
}

TEST(ChannelLadder, CapsEscalationsPer24Hours) {
    LadderFixture f;
    f.imessage->fail(MessagingSendError::recipientNeverInbound());
    // These 19 and the entry exactly 24 hours old make 20 that count, enough to refuse the next
    // escalation. Their hashes differ from the recipient's, so the cap is shared by all
    // recipients.
    for (int i = 0; i < 19; ++i)
        f.log->record({"other" + std::to_string(i), f.clock.now() - 1h, "sent-via-sms"});
    f.log->record({"x", f.clock.now() - 86'401s, "sent-via-sms"});  // too old to count
    f.log->record({"x", f.clock.now(), "sent"});                    // not an escalation
    f.log->record({"x", f.clock.now() - 86'400s, "sent-via-sms"});  // exactly 24 hours: counts
    auto ladder = f.ladder();
    EXPECT_EQ(sendError(*ladder), MessagingSendError::sendCapExceeded());
    // The refusal is logged too, under an outcome of its own.
    EXPECT_EQ(f.outcomes().back(), "escalation-cap-exceeded");
    EXPECT_TRUE(f.sms->sent().empty());
}

// Escalations started together used to read the same log and all pass the cap.
TEST(ChannelLadder, ConcurrentEscalationsPassTheCapOneAtATime) {
    LadderFixture f;
    f.imessage->fail(MessagingSendError::recipientNeverInbound());
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool released = false;
    // Holds the first escalation inside its sms send, before it can be logged as sent, while the
    // other senders come up to the cap. `arrived` and `released` are guarded by `mutex`.
    f.sms->answer([&](const auto&) {
        std::unique_lock lock(mutex);
        ++arrived;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return MessagingReceipt{"SM1", "sms", f.clock.now()};
    });
    // The trailing 1 sets the cap to a single escalation.
    ChannelLadder ladder({{f.imessage, f.sms}, f.preferences, f.log, f.clock, 1});
    std::atomic<int> capped = 0;
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i)
        senders.emplace_back([&] {
            // An exception that leaves a thread's function ends the whole process, so the expected
            // refusal is caught and counted here.
            try {
                ladder.send("+1 415 555 0100", "hi", {});
            } catch (const MessagingSendError& e) {
                EXPECT_EQ(e, MessagingSendError::sendCapExceeded());
                ++capped;
            }
        });
    {
        std::unique_lock lock(mutex);
        // Waits until one send is inside sms before letting it go; the ten seconds merely keep a
        // broken ladder from hanging the test.
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return arrived == 1; }));
        released = true;
        changed.notify_all();
    }
    for (auto& sender : senders)
        sender.join();
    // With a cap of 1 the first escalation is sent and logged, and the other two then find the cap
    // used up: one send, two refusals.
    EXPECT_EQ(f.sms->sent().size(), 1u);
    EXPECT_EQ(capped, 2);
}

TEST(ChannelLadder, APreferredRungIsTriedFirstAndUnknownOnesChangeNothing) {
    LadderFixture f;
    auto email = std::make_shared<RecordingMessagingChannel>("email", "Email");
    f.imessage->fail(MessagingSendError::recipientNeverInbound());
    email->succeed({std::nullopt, "email", f.clock.now()});
    f.preferences->record({kHash, "email", f.clock.now()});
    EXPECT_EQ(f.ladder({f.imessage, f.sms, email})->send("4155550100", "hi", {}).channelID,
              "email");
    // Email stands after sms in the list, so an untouched sms shows that the preference moved
    // email ahead of it.
    EXPECT_TRUE(f.sms->sent().empty());

    f.preferences->record({kHash, "carrier-pigeon", f.clock.now()});
    // No rung has the stored id, so the list order holds and sms comes next after iMessage.
    EXPECT_EQ(f.ladder({f.imessage, f.sms, email})->send("4155550100", "hi", {}).channelID, "sms");
}

TEST(ChannelLadder, AvailabilityFollowsTheRungs) {
    LadderFixture f;
    EXPECT_EQ(f.ladder({})->unavailableReason(), AvailabilityReason::providerNotConfigured);
    f.imessage->setUnavailable(AvailabilityReason::providerNotConfigured);
    auto ladder = f.ladder();
    // One usable rung is enough for the ladder to count as available, even if it is not the first.
    EXPECT_EQ(ladder->unavailableReason(), std::nullopt);
    // An unavailable first rung fails every send at once, later rungs untried.
    EXPECT_EQ(sendError(*ladder),
              MessagingSendError::channelUnavailable(AvailabilityReason::providerNotConfigured));
    EXPECT_TRUE(f.sms->sent().empty());
    f.sms->setUnavailable(AvailabilityReason::notInPlan);
    // With every rung unavailable, the first rung's reason is the one reported.
    EXPECT_EQ(ladder->unavailableReason(), AvailabilityReason::providerNotConfigured);
}

TEST(JSONFileChannelPreferenceStore, KeepsOnePreferencePerRecipientLast) {
    velnor::testing::TempDir dir;
    const auto path = dir / "Velnor/channel-preferences.json";
    JSONFileChannelPreferenceStore store(path);
    const auto t = timestampFromMillis(978307200000 + 2000);
    store.record({"a", "sms", t});
    store.record({"b", "sms", t});
    store.record({"a", "email", t});
    // A second store on the same path proves the data reached the file. Recording "a" again drops
    // its old entry and appends the new one, so the order a, b, a ends as b, a.
    EXPECT_EQ(JSONFileChannelPreferenceStore(path).allPreferences(),
              (std::vector<ChannelLadderPreference>{{"b", "sms", t}, {"a", "email", t}}));
    EXPECT_EQ(store.preference("a")->channelID, "email");
    EXPECT_FALSE(store.preference("c"));

    // The second entry lacks `decidedAt`, and that makes the whole list read as empty, the
    // complete first entry included. The temporary stream closes at the end of this statement, so
    // the text is in the file before the store reads it.
    std::ofstream(path) << R"([{"recipientHash":"a","channelID":"sms","decidedAt":2},
                               {"recipientHash":"b","channelID":"sms"}])";
    EXPECT_TRUE(store.allPreferences().empty());
}

}  // namespace
}  // namespace velnor
