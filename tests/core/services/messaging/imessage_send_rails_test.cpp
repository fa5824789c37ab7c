#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/file_journal.h"
#include "core/services/messaging/imessage_send_rails.h"
#include "core/services/messaging/messaging_channel.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Records each pause instead of waiting; a requested stop ends it as a real sleeper would.
class RecordingSleeper final : public Sleeper {
  public:
    void sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        pauses.push_back(duration);
        if (stop.stop_requested())
            throw CancelledError();
    }
    std::vector<std::chrono::milliseconds> pauses;
};

struct RailsFixture {
    ManualClock clock;
    RecordingSleeper sleeper;
    std::shared_ptr<InMemoryIMessageSendLog> log = std::make_shared<InMemoryIMessageSendLog>();

    IMessageSendRails rails(int cap = 100, std::chrono::milliseconds spacing = 2s) {
        return IMessageSendRails(cap, spacing, log, clock, sleeper);
    }
    void add(std::string outcome, std::chrono::milliseconds ago, int count = 1) {
        for (int i = 0; i < count; ++i)
            log->record({"h", clock.now() - ago, outcome});
    }
};

TEST(IMessageSendRails, RecipientHashIsTheHexDigestOfTheTrimmedRecipient) {
    EXPECT_EQ(IMessageSendRails::recipientHash("+15550100"),
              "602cd7fbbe41688e2d90224bcac362db2f1ff2e2ba7487d8585c9ce226cb6d00");
    EXPECT_EQ(IMessageSendRails::recipientHash(" +15550100\n"),
              IMessageSendRails::recipientHash("+15550100"));
    EXPECT_NE(IMessageSendRails::recipientHash("15550100"),
              IMessageSendRails::recipientHash("+15550100"));
}

TEST(IMessageSendRails, CapCountsOnlySentEntriesOfTheLast24Hours) {
    RailsFixture f;
    f.add("sent", 1h, 99);
    f.add("unreachable", 1h, 5);
    f.add("http-503", 1h);
    f.add("sent-via-sms", 1h);
    f.add("replied", 1h);
    f.add("sent", 86'400'001ms);  // a moment too old
    EXPECT_NO_THROW(f.rails().checkSendCap());

    f.add("sent", 86'400s);  // exactly 24 hours old: still counts
    try {
        f.rails().checkSendCap();
        FAIL() << "the hundredth send passed";
    } catch (const MessagingSendError& e) {
        EXPECT_EQ(e, MessagingSendError::sendCapExceeded());
    }
}

// The in-memory log answers the rails from its ordered send times; it must agree with the answer
// read from every entry, whatever order and outcomes the entries came in.
TEST(IMessageSendRails, TheInMemorySummaryAgreesWithTheEntries) {
    // The default summary, over the entries alone.
    class EntriesOnly final : public IMessageSendLogStoring {
      public:
        explicit EntriesOnly(std::vector<IMessageSendLogEntry> e) : entries(std::move(e)) {}
        std::vector<IMessageSendLogEntry> loadEntries() override { return entries; }
        void record(const IMessageSendLogEntry& entry) override { entries.push_back(entry); }
        CancellableMutex& sendTurn() override { return turn; }
        std::vector<IMessageSendLogEntry> entries;
        CancellableMutex turn;
    };
    const Timestamp t0 = timestampFromMillis(1'800'000'000'000);
    const std::vector<IMessageSendLogEntry> entries = {
        {"a", t0 + 5min, "sent"},     {"b", t0 - 30h, "sent"}, {"c", t0 + 9min, "unreachable"},
        {"d", t0 + 2min, "sent"},     {"e", t0, "sent"},       {"f", t0 + 1h, "http-503"},
        {"g", t0 - 24h - 1ms, "sent"}};
    InMemoryIMessageSendLog memory(entries);
    EntriesOnly reference(entries);
    const IMessageSendLogEntry later{"h", t0 + 3min, "sent"};
    memory.record(later);
    reference.record(later);
    for (const Timestamp cutoff : {t0 - 48h, t0 - 24h, t0, t0 + 3min, t0 + 2h}) {
        EXPECT_EQ(memory.summarize(cutoff), reference.summarize(cutoff));
    }
    EXPECT_EQ(memory.summarize(t0).sentSince, 4);
    EXPECT_EQ(memory.summarize(t0).latestSent, t0 + 5min);
    EXPECT_EQ(InMemoryIMessageSendLog().summarize(t0), IMessageSendLogSummary{});
}

TEST(IMessageSendRails, SpacingPausesForWhatIsLeftOfTheWholeSeconds) {
    const struct {
        std::optional<std::chrono::milliseconds> lastSentAgo;
        std::chrono::milliseconds spacing;
        std::vector<std::chrono::milliseconds> pauses;
    } cases[] = {
        {1500ms, 2s, {500ms}},     {3s, 2s, {}}, {std::nullopt, 2s, {}},
        {1500ms, 2900ms, {500ms}},  // a fraction of a second in the setting is ignored
        {-1s, 2s, {3s}},            // an entry in the future
    };
    for (const auto& c : cases) {
        RailsFixture f;
        f.add("unreachable", 0ms);  // other outcomes never space
        if (c.lastSentAgo)
            f.add("sent", *c.lastSentAgo);
        f.rails(100, c.spacing).waitForSpacing({});
        EXPECT_EQ(f.sleeper.pauses, c.pauses);
    }
}

// A cancelled pause ends early and returns, and a caller already cancelled is not refused.
TEST(IMessageSendRails, ACancelledSpacingWaitEndsEarlyAndReturns) {
    ManualClock clock;
    auto log = std::make_shared<InMemoryIMessageSendLog>();
    log->record({"h", clock.now(), "sent"});
    IMessageSendRails rails(100, 2s, log, clock, clock);
    std::stop_source stop;
    std::exception_ptr failure;
    std::atomic<bool> returned = false;
    std::thread waiter([&] {
        try {
            rails.waitForSpacing(stop.get_token());
            returned = true;
        } catch (...) {
            failure = std::current_exception();
        }
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    stop.request_stop();
    waiter.join();  // no virtual time passed: the pause ended at the request
    EXPECT_FALSE(failure);
    EXPECT_TRUE(returned);

    std::stop_source already;
    already.request_stop();
    RailsFixture f;
    f.add("sent", 500ms);
    EXPECT_NO_THROW(f.rails().waitForSpacing(already.get_token()));
    EXPECT_NO_THROW(f.rails().checkSendCapAndWaitForSpacing(already.get_token()));
    EXPECT_EQ(f.sleeper.pauses, (std::vector<std::chrono::milliseconds>{1500ms, 1500ms}));
    IMessageSendRails unspaced(100, 2s, std::make_shared<InMemoryIMessageSendLog>(), clock, clock);
    EXPECT_NO_THROW(unspaced.waitForSpacing(already.get_token()));
}

TEST(IMessageSendRails, RecordStampsTheHashAndTheClock) {
    RailsFixture f;
    f.rails().record(" +15550100 ", "sent");
    EXPECT_EQ(f.log->loadEntries(),
              (std::vector<IMessageSendLogEntry>{
                  {IMessageSendRails::recipientHash("+15550100"), f.clock.now(), "sent"}}));
}

TEST(JSONFileIMessageSendLog, CreatesItsFileAndReadsDamagedFilesAsEmpty) {
    TempDir dir;
    const auto path = dir / "Velnor/imessage-send-log.json";
    JSONFileIMessageSendLog log(path);
    EXPECT_TRUE(log.loadEntries().empty());
    const IMessageSendLogEntry entry{std::string(64, 'a'), timestampFromMillis(978307200250),
                                     "sent"};
    log.record(entry);
    EXPECT_EQ(JSONFileIMessageSendLog(path).loadEntries(),
              (std::vector<IMessageSendLogEntry>{entry}));
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(Json::parse(text), Json::parse(R"([{"recipientHash":")" + std::string(64, 'a') +
                                             R"(","sentAt":0.25,"outcome":"sent"}])"));

    std::ofstream(path) << R"([{"recipientHash":"a","sentAt":1,"extra":true}])";
    EXPECT_TRUE(log.loadEntries().empty());
    std::ofstream(path) << R"([{"recipientHash":"a","sentAt":1,"outcome":"sent","extra":true}])";
    EXPECT_EQ(log.loadEntries().size(), 1u);
}

// Records extend the log; a damaged file is moved aside whole, never extended.
TEST(JSONFileIMessageSendLog, RecordsAppendAndNeverExtendADamagedFile) {
    TempDir dir;
    const auto path = dir / "imessage-send-log.json";
    const IMessageSendLogEntry entry{"h", timestampFromMillis(978307201000), "sent"};
    std::ofstream(path) << R"( [ {"recipientHash":"a","sentAt":0,"outcome":"replied"} ] )"
                        << "\n";
    JSONFileIMessageSendLog log(path);
    log.record(entry);
    log.record(entry);
    EXPECT_EQ(log.loadEntries(),
              (std::vector<IMessageSendLogEntry>{
                  {"a", timestampFromMillis(978307200000), "replied"}, entry, entry}));

    // A whole write and one record after it leave nothing to fold: no rewrite of the log's own
    // is in flight when the file is damaged here.
    std::ofstream(path) << R"([{"recipientHash":"a","sentAt":0,"outcome":"replied"},{"x":1}])";
    log.record(entry);
    EXPECT_EQ(log.loadEntries(), std::vector<IMessageSendLogEntry>{entry});
    // The log and the damaged file kept aside (beside the log's journal).
    std::size_t files = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir.path()))
        files += !file_journal::generationOf(path, file.path().filename().string());
    EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace velnor
