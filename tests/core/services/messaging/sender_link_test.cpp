/*
 * Checks how links between a sender's address and a member are stored, confirmed by a texted code
 * and replaced. The store tests go through real files in a temporary folder; most manager tests
 * use an in-memory store, a scripted channel, a fixed code and a clock moved by hand. A link
 * starts pending in beginLink(), which texts the code, and becomes verified in confirmLink(). The
 * concurrency test puts several managers over one file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/sender_link.h"
#include "tests/core/services/messaging/recording_messaging_channel.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using testing::RecordingMessagingChannel;
using testing::TempDir;

// Creates the parent folder first, as an ofstream does not. The temporary stream closes at the end
// of its statement, so the text is on file before a store reads it.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(JSONFileSenderLinkStore, ReadsMissingKeysWithTheirDefaults) {
    TempDir dir;
    ManualClock clock;
    const auto path = dir / "Velnor/sender-links.json";
    writeText(path, R"([{"address":"4155550100","memberUserID":"u1","displayName":"Ada",
                         "unknown":1}])");
    JSONFileSenderLinkStore store(path, clock);
    const auto first = store.loadLinks();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].status, SenderLink::Status::pendingVerification);
    EXPECT_FALSE(first[0].greetingSent);
    // A missing creation time is taken from the clock handed to the store, which makes it
    // predictable here.
    EXPECT_EQ(first[0].createdAt, clock.now());
    EXPECT_FALSE(first[0].verificationCodeHash);
    // No stored id: a new one at every read until saved.
    EXPECT_NE(store.loadLinks()[0].id, first[0].id);
    // Saving writes the generated id too, so from then on each read gives back the same link.
    store.saveLinks(first);
    EXPECT_EQ(store.loadLinks(), first);
}

// One bad entry discards the whole list: the first text holds a well-formed verified link beside
// the one with status "blocked", and still nothing is loaded.
TEST(JSONFileSenderLinkStore, AnUnknownStatusOrMissingFieldReadsTheFileAsEmpty) {
    TempDir dir;
    const auto path = dir / "sender-links.json";
    for (const char* text :
         {R"([{"address":"a","memberUserID":"u","displayName":"A","status":"verified"},
              {"address":"b","memberUserID":"u","displayName":"B","status":"blocked"}])",
          R"([{"memberUserID":"u","displayName":"A"}])"}) {
        writeText(path, text);
        EXPECT_TRUE(JSONFileSenderLinkStore(path).loadLinks().empty()) << text;
    }
}

// Members are initialised in the order declared, and the manager is built from the other three, so
// it must stay last.
struct ManagerFixture {
    ManualClock clock;
    std::shared_ptr<InMemorySenderLinkStore> store = std::make_shared<InMemorySenderLinkStore>();
    std::shared_ptr<RecordingMessagingChannel> channel =
        std::make_shared<RecordingMessagingChannel>();
    // The code is fixed so that the text and hash can be predicted, and has mixed case so that the
    // test can tell whether case matters.
    SenderLinkManager manager{{store, channel, [] { return std::string("Ab12"); }, clock}};
};

TEST(SenderLinkManager, LinksAnAddressByCode) {
    ManagerFixture f;
    const auto link = f.manager.beginLink("+1 (415) 555-0100", "u1", "Ada", {});
    // The text goes to the address as it was typed, while the stored link and the hash use the
    // normalised one, 4155550100.
    EXPECT_EQ(f.channel->sent(), (std::vector<RecordingMessagingChannel::Sent>{
                                     {"+1 (415) 555-0100",
                                      "Your Velnor linking code is Ab12. It expires in 10 "
                                      "minutes."}}));
    EXPECT_EQ(link.address, "4155550100");
    EXPECT_EQ(link.verificationCodeHash, SenderLinkManager::codeHash("4155550100", "Ab12"));
    EXPECT_EQ(link.verificationExpiresAt, f.clock.now() + 600s);
    EXPECT_EQ(f.store->loadLinks(), std::vector<SenderLink>{link});

    // A wrong code does not use up the link: the right one is still accepted two lines further on.
    EXPECT_FALSE(f.manager.confirmLink("4155550100", "ab12"));  // letter case counts
    EXPECT_FALSE(f.manager.verifiedLink("415 555 0100"));
    EXPECT_TRUE(f.manager.confirmLink("415 555 0100", "Ab12"));
    EXPECT_FALSE(f.manager.confirmLink("415 555 0100", "Ab12"));  // used up
    // Lookups normalise as well, so "+14155550100", "415 555 0100" and "4155550100" all reach the
    // same link.
    const auto verified = f.manager.verifiedLink("+14155550100");
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->status, SenderLink::Status::verified);
    EXPECT_FALSE(verified->verificationCodeHash);
    EXPECT_FALSE(verified->verificationExpiresAt);

    f.manager.markGreetingSent("4155550100");
    EXPECT_TRUE(f.manager.verifiedLink("4155550100")->greetingSent);

    // A new link for the address replaces the verified one, whoever it was for.
    f.manager.beginLink("4155550100", "u2", "Bea", {});
    const auto links = f.store->loadLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].memberUserID, "u2");
    EXPECT_EQ(links[0].status, SenderLink::Status::pendingVerification);
}

TEST(SenderLinkManager, AnExpiredCodeOrAFailedTextLeavesTheStoreAsItWas) {
    ManagerFixture f;
    f.manager.beginLink("ada@example.com", "u1", "Ada", {});
    // The code was issued with an expiry of start + 600 s, and the clock now stands exactly there:
    // a code passes only while the time is before its expiry.
    f.clock.advance(600s);  // the expiry itself is too late
    EXPECT_FALSE(f.manager.confirmLink("ada@example.com", "Ab12"));
    EXPECT_EQ(f.store->loadLinks()[0].status, SenderLink::Status::pendingVerification);

    // Any failure of the text, a cancellation included, is a code that could not be sent.
    const auto before = f.store->loadLinks();
    // Attempt 0 gets this error and attempt 1 the cancellation queued next. The first beginLink()
    // ran before anything was queued, so its text succeeded.
    f.channel->fail(MessagingSendError::recipientNeverInbound());
    f.channel->answer([](const auto&) -> MessagingReceipt { throw CancelledError(); });
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            f.manager.beginLink("ada@example.com", "u9", "Eve", {});
            FAIL() << "a failed text stored a link";
        } catch (const SenderLinkError& e) {
            EXPECT_EQ(e, SenderLinkError::codeSendFailed()) << attempt;
        } catch (const CancelledError&) {
            ADD_FAILURE() << "a cancelled text passed through";
        }
    }
    // Ada's pending link is still there, with its hash: a link for Eve may replace it only once
    // her text has gone out.
    EXPECT_EQ(f.store->loadLinks(), before);
}

// Two store objects over one file, used at once, used to lose each other's links.
TEST(SenderLinkManager, ConcurrentLinksThroughSeparateFileStoresAreAllKept) {
    TempDir dir;
    ManualClock clock;
    const auto path = dir / "sender-links.json";
    auto channel = std::make_shared<RecordingMessagingChannel>();
    std::vector<std::thread> threads;
    // Each thread has its own manager and store, sharing just the path, clock and channel. t is
    // captured by value because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            SenderLinkManager manager{{std::make_shared<JSONFileSenderLinkStore>(path, clock),
                                       channel, [] { return std::string("1"); }, clock}};
            // t * 10 + i gives user0 to user39 with no repeats. A repeated address would replace
            // its earlier link and spoil the count of 40.
            for (int i = 0; i < 10; ++i)
                manager.beginLink("user" + std::to_string(t * 10 + i) + "@example.com", "u", "U",
                                  {});
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(JSONFileSenderLinkStore(path).loadLinks().size(), 40u);
}

// Compares with a literal digest, so a change to the hashed text or the algorithm fails here. Such
// a change would also stop pending links already on file from matching their codes.
TEST(SenderLinkManager, CodeHashIsTheDigestOfAddressColonCode) {
    EXPECT_EQ(SenderLinkManager::codeHash("ada@example.com", "123456"),
              "c240a58759bee2ad7500ec09f2c60968c02dea3aa985ba0896afc5892e99de78");
}

}  // namespace
}  // namespace velnor
