/*
 * Tests PersonMemory, which keeps facts about people and a log of contacts with them, over an
 * in-memory store and over a JSON file store. Facts go in through the store or through remember,
 * which retires older facts on the same subject, and come out as an ordered list or as a block of
 * text for a prompt. Contacts go in one at a time and are summed up as reply delays and active
 * hours in a given time zone. The file tests check the limit on stored contacts, the round trip,
 * undecodable files, and writes from two threads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/services/people/person_memory.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = PersonFact::Kind;

const Timestamp kT0 = timestampFromMillis(1'700'000'000'000);
// The two ids differ only in their last digit, so code that compared just part of an id would mix
// the two people up.
const Uuid kAda = Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kBea = Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5E");

// Builds a live fact about kAda unless told otherwise. The argument order differs from the
// constructor's, which takes the subject before the confidence, so that tests can leave out the
// subject and the person.
PersonFact fact(Kind kind, std::string claim, double confidence = 0.5, Timestamp createdAt = kT0,
                std::optional<std::string> subject = std::nullopt, const Uuid& person = kAda) {
    return PersonFact(Uuid::random(), person, kind, std::move(claim), std::move(subject),
                      confidence, "test", createdAt);
}

Interaction contact(Interaction::Direction direction, Timestamp at, const Uuid& person = kAda) {
    return Interaction{Uuid::random(), person, direction, Interaction::Kind::message,
                       "imessage",     at,     5};
}

// Compares facts by their claim text, because the random ids make whole records unpredictable.
std::vector<std::string> claims(const std::vector<PersonFact>& facts) {
    std::vector<std::string> out;
    for (const auto& f : facts)
        out.push_back(f.claim);
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Confidence is clamped to the range 0 to 1, so 1.7 becomes 1 and -0.2 becomes 0. NaN compares
// false against both bounds, so comparisons alone would let it through and upset the sorting; it
// must become 0. Subjects are lower-cased beyond ASCII, as the Ö shows.
TEST(PersonFact, ConstructorNormalisesSubjectAndConfidence) {
    EXPECT_EQ(fact(Kind::fact, "c", 1.7).confidence, 1.0);
    EXPECT_EQ(fact(Kind::fact, "c", -0.2).confidence, 0.0);
    EXPECT_EQ(fact(Kind::fact, "c", std::nan("")).confidence, 0.0);
    EXPECT_EQ(fact(Kind::fact, "c", 0.5, kT0, "Coffee ÖL").subject, "coffee öl");
}

TEST(PersonMemory, LiveFactsOrderIsTotal) {
    auto store = std::make_shared<InMemoryPersonMemoryStore>();
    PersonMemory memory(store);
    // Preferences between facts of one kind must not keep those facts out of confidence order.
    store->saveFacts({fact(Kind::fact, "f-low", 0.4), fact(Kind::preference, "p-mid", 0.6),
                      fact(Kind::fact, "f-high", 0.9), fact(Kind::boundary, "b-low", 0.1),
                      fact(Kind::fact, "f-newer", 0.4, kT0 + 1s), fact(Kind::fact, "same-1", 0.3),
                      fact(Kind::fact, "same-2", 0.3), fact(Kind::boundary, "b-high", 0.8),
                      fact(Kind::fact, "other", 0.99, kT0, std::nullopt, kBea)});
    // Boundaries come first whatever their confidence, so b-low at 0.1 still precedes f-high at
    // 0.9. The other kinds are mixed and sorted by falling confidence, which puts p-mid at 0.6
    // between two plain facts. At 0.4 the newer fact wins, and same-1 and same-2 tie on everything
    // and keep store order. Bea's fact is absent despite its 0.99.
    EXPECT_EQ(claims(memory.liveFacts(kAda)),
              (std::vector<std::string>{"b-high", "b-low", "f-high", "p-mid", "f-newer", "f-low",
                                        "same-1", "same-2"}));
}

TEST(PersonMemory, RememberRetiresLiveFactsOnTheSameSubject) {
    auto store = std::make_shared<InMemoryPersonMemoryStore>();
    PersonMemory memory(store);
    // A fact that was already retired an hour before kT0. It shares the subject, so it shows
    // whether remember overwrites an earlier retirement time.
    const auto retired = [] {
        auto f = fact(Kind::fact, "long gone", 0.5, kT0, "coffee");
        f.retiredAt = kT0 - 1h;
        return f;
    }();
    store->saveFacts({fact(Kind::boundary, "no coffee talk", 0.5, kT0, "coffee"), retired,
                      fact(Kind::fact, "Bea's coffee", 0.5, kT0, "coffee", kBea),
                      fact(Kind::fact, "no subject")});
    // The subject arrives as "COFFEE" and matches the stored "coffee", because the PersonFact
    // constructor lower-cases it.
    memory.remember(fact(Kind::preference, "oat milk", 0.9, kT0 + 1h, "COFFEE"));
    const auto facts = store->loadFacts();
    // Four seeded facts and the new one: retiring marks a fact and does not remove it, so the
    // indexes below still follow the seeded order.
    ASSERT_EQ(facts.size(), 5u);
    // The old fact is retired at the creation time of the new one, kT0 + 1h, and not at the time
    // of the call.
    EXPECT_EQ(facts[0].retiredAt, kT0 + 1h);  // another kind on the same subject
    EXPECT_EQ(facts[1].retiredAt, kT0 - 1h);  // already retired: unchanged
    EXPECT_TRUE(facts[2].isLive());           // another person
    // A fact without a subject never counts as being on the same subject, so it stays live.
    EXPECT_TRUE(facts[3].isLive());
    EXPECT_EQ(claims(memory.liveFacts(kAda)), (std::vector<std::string>{"oat milk", "no subject"}));

    memory.forget(kAda, kT0 + 2h);
    EXPECT_TRUE(memory.liveFacts(kAda).empty());
    // With no live facts the block is an empty string, with no heading or closing line around
    // nothing.
    EXPECT_EQ(memory.contextBlock(kAda), "");
    EXPECT_EQ(memory.liveFacts(kBea).size(), 1u);
}

// Checks the whole text, so a change in wording, section order or line breaks shows up here.
TEST(PersonMemory, ContextBlockHasTheExactText) {
    auto store = std::make_shared<InMemoryPersonMemoryStore>();
    PersonMemory memory(store);
    store->saveFacts({fact(Kind::preference, "Prefers short texts")});
    // Only a preference is stored, so its heading follows the opening line directly; sections
    // without facts are left out together with their headings.
    EXPECT_EQ(memory.contextBlock(kAda),
              "What you know about them (from past conversations):\n"
              "How they like to be dealt with:\n"
              "- Prefers short texts\n"
              "Use this to be useful, not to perform familiarity. Don't recite it back at them.");

    // saveFacts replaces the whole list, so the preference saved above is gone from the next
    // block.
    store->saveFacts({fact(Kind::fact, "Lives in Lyon", 0.9), fact(Kind::preference, "Short", 0.5),
                      fact(Kind::boundary, "Never call after 9pm", 0.2)});
    // Plain facts come first without a heading of their own, then preferences, then boundaries.
    // This is not the order of liveFacts, which puts boundaries first.
    EXPECT_EQ(memory.contextBlock(kAda),
              "What you know about them (from past conversations):\n"
              "- Lives in Lyon\n"
              "How they like to be dealt with:\n"
              "- Short\n"
              "Hard rules they have set \u2014 always honour these:\n"
              "- Never call after 9pm\n"
              "Use this to be useful, not to perform familiarity. Don't recite it back at them.");
}

TEST(PersonMemory, ContextBlockKeepsTwelveFactsCuttingTheLast) {
    auto store = std::make_shared<InMemoryPersonMemoryStore>();
    PersonMemory memory(store);
    std::vector<PersonFact> facts;
    // Confidence falls by 0.05 per fact, from 0.9 to 0.3, so no two facts tie and the list is
    // already in rank order.
    for (int i = 0; i < 13; ++i)
        facts.push_back(fact(Kind::fact, "fact " + std::to_string(i), 0.9 - i * 0.05));
    facts.push_back(fact(Kind::boundary, "a boundary", 0.01));  // sorts first, so never cut
    store->saveFacts(facts);
    const std::string block = memory.contextBlock(kAda);
    EXPECT_NE(block.find("a boundary"), std::string::npos);
    // The boundary takes one of the twelve places and facts 0 to 10 take the other eleven, so
    // facts 11 and 12 are cut.
    EXPECT_NE(block.find("fact 10"), std::string::npos);
    EXPECT_EQ(block.find("fact 11"), std::string::npos);
    EXPECT_EQ(block.find("fact 12"), std::string::npos);
}

TEST(PersonMemory, PatternMeasuresReplyDelaysAndActiveHours) {
    const auto utc = *GregorianCalendar::inZone("UTC");
    auto store = std::make_shared<InMemoryPersonMemoryStore>();
    PersonMemory memory(store);
    const Timestamp ten = timestampFromMillis(1699956000000);  // 2023-11-14T10:00Z
    using D = Interaction::Direction;
    // The answer is stored before the messages it answers, so the pattern has to order contacts by
    // time and not by their place in the store.
    store->appendInteraction(contact(D::inbound, ten + 20min));  // appended out of order
    store->appendInteraction(contact(D::outbound, ten));
    store->appendInteraction(contact(D::outbound, ten + 5min));
    store->appendInteraction(contact(D::outbound, ten + 30min));  // no later answer
    // Bea's contact falls in the same hour. If it were counted, the inbound count below would be
    // 2.
    store->appendInteraction(contact(D::inbound, ten, kBea));

    const auto pattern = memory.pattern(kAda, utc);
    // The answer at 10:20 counts for both earlier messages: 1200 s after 10:00 and 900 s after
    // 10:05. With an even number of delays the larger middle one is taken, not the mean of 1050.
    // The message at 10:30 has no answer and adds no delay.
    EXPECT_EQ(pattern.medianReplySeconds, 1200);  // delays 900 and 1200
    EXPECT_EQ(pattern.inboundCount, 1);
    EXPECT_EQ(pattern.lastInboundAt, ten + 20min);
    EXPECT_EQ(pattern.activeHours, std::set<int>{10});
    EXPECT_FALSE(pattern.isGoodTimeToReach(ten, utc));  // fewer than three inbound

    // A person without contacts gets the default pattern, not an error.
    EXPECT_EQ(memory.pattern(Uuid::random(), utc), PersonMemory::ActivityPattern{});
}

// The hour of day follows the wall clock of the calendar's zone, across a daylight-saving change.
TEST(PersonMemory, HourOfDayFollowsTheZoneAcrossDaylightSaving) {
    const auto berlin = *GregorianCalendar::inZone("Europe/Berlin");
    auto store = std::make_shared<InMemoryPersonMemoryStore>();
    PersonMemory memory(store);
    // 2024-03-30T08:10Z is 09:10 in Berlin (CET); 2024-03-31T07:40Z is 09:40 (CEST);
    // 2024-04-01T12:05Z is 14:05 (CEST).
    const Timestamp sat = timestampFromMillis(1711786200000);
    const Timestamp sun = timestampFromMillis(1711870800000);
    const Timestamp mon = timestampFromMillis(1711973100000);
    for (const auto at : {sat, sun})
        store->appendInteraction(contact(Interaction::Direction::inbound, at));
    // Two inbound contacts are too few, even at an hour the person wrote at.
    EXPECT_FALSE(memory.pattern(kAda, berlin).isGoodTimeToReach(sun, berlin));
    store->appendInteraction(contact(Interaction::Direction::inbound, mon));
    const auto pattern = memory.pattern(kAda, berlin);
    // Saturday and Sunday both fall in hour 9 in Berlin, although their UTC hours are 8 and 7,
    // because the clock moved forward between them. The set keeps that hour once. One fixed offset
    // for all three contacts would split them.
    EXPECT_EQ(pattern.activeHours, (std::set<int>{9, 14}));
    EXPECT_EQ(pattern.inboundCount, 3);
    // Only the hour is compared: 14:30 falls in hour 14, in which the person wrote at 14:05. Going
    // back 4 h 5 min gives 10:00, and 10 is not among the hours, although it directly follows an
    // active one.
    EXPECT_TRUE(pattern.isGoodTimeToReach(mon + 25min, berlin));       // 14:30
    EXPECT_FALSE(pattern.isGoodTimeToReach(mon - 4h - 5min, berlin));  // 10:00
}

// The members build on each other in declaration order, from the temporary folder to the store and
// the memory over it. Tests use the store to look at the files that the memory has written.
class JSONFilePersonMemoryStoreTest : public ::testing::Test {
  protected:
    testing::TempDir temp;
    fs::path folder = temp / "Velnor";
    std::shared_ptr<JSONFilePersonMemoryStore> store =
        std::make_shared<JSONFilePersonMemoryStore>(folder);
    PersonMemory memory{store};
};

TEST_F(JSONFilePersonMemoryStoreTest, KeepsTheLastFiveThousandInteractions) {
    std::vector<Interaction> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back(contact(Interaction::Direction::inbound, kT0 + std::chrono::seconds(i)));
    // Seed the file directly, then append through the store.
    fs::create_directories(folder);
    std::ofstream(store->interactionsPath()) << encodeInteractions(many);
    // This contact is an hour older than all the others but is recorded last. That separates
    // dropping the first stored from dropping the earliest in time.
    const auto extra = contact(Interaction::Direction::outbound, kT0 - 1h);
    memory.record(extra);
    const auto loaded = store->loadInteractions();
    // 5001 contacts are cut to 5000 by removing the first one stored, so the list now starts at
    // many[1]. The new contact stays at the end despite its early time.
    ASSERT_EQ(loaded.size(), 5000u);
    EXPECT_EQ(loaded.front(), many[1]);
    EXPECT_EQ(loaded.back(), extra);
}

TEST_F(JSONFilePersonMemoryStoreTest, FactsRoundTripThroughTheFile) {
    // This fact has both optional values, a subject and a retirement time, and the other has
    // neither. The other's claim carries quotes and a non-ASCII character, to test the escaping.
    auto retired = fact(Kind::boundary, "b", 0.25, kT0, "topic");
    retired.retiredAt = kT0 + 90s;
    const std::vector<PersonFact> facts{fact(Kind::fact, "plain \"quoted\" ✓"), retired};
    store->saveFacts(facts);
    // A second store over the same folder does the reading, so the facts must come from the file
    // and not from anything the first store holds in memory.
    EXPECT_EQ(JSONFilePersonMemoryStore(folder).loadFacts(), facts);
    const std::string text = readFile(store->factsPath());
    // The first and last occurrence coincide, so the key is not written twice, although two facts
    // were saved.
    EXPECT_EQ(text.find("\"subject\""), text.rfind("\"subject\""));  // left out when absent
}

// An unreadable file used to read as empty and be replaced by the next write, losing every record.
TEST_F(JSONFilePersonMemoryStoreTest, UndecodableFilesAreSetAside) {
    // Each text holds one record with a single fault: here a required count is absent, and in the
    // facts below the kind is unknown.
    const std::string interactions =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","personID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5E","direction":"inbound","kind":"message","channel":"imessage","occurredAt":1}])";
    const std::string facts = R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","personID":)"
                              R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5E","kind":"rumour",)"
                              R"("claim":"c","confidence":0.5,"source":"s","createdAt":0}])";
    fs::create_directories(folder);
    std::ofstream(store->interactionsPath()) << interactions;  // no characterCount
    std::ofstream(store->factsPath()) << facts;                // unknown kind
    testing::LogCapture log;
    // The undecodable file reads as empty. The writes after it must then start a new file without
    // losing the old content.
    EXPECT_TRUE(store->loadInteractions().empty());
    memory.record(contact(Interaction::Direction::inbound, kT0));
    memory.remember(fact(Kind::fact, "new"));
    EXPECT_EQ(store->loadInteractions().size(), 1u);
    EXPECT_EQ(store->loadFacts().size(), 1u);
    // The counter is needed because the loop checks only the files it finds. If nothing had been
    // set aside, no check inside would run and the loop would pass.
    int keptAside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("person-interactions.unreadable-")) {
            // The file set aside holds the original text unchanged, so its records can still be
            // recovered.
            EXPECT_EQ(readFile(entry.path()), interactions);
            ++keptAside;
        } else if (name.starts_with("person-facts.unreadable-")) {
            EXPECT_EQ(readFile(entry.path()), facts);
            ++keptAside;
        }
    }
    EXPECT_EQ(keptAside, 2);
    EXPECT_NE(log.text().find("person-facts.json"), std::string::npos);
}

// remember and forget loaded and saved under separate holds of the lock, so one of two changes
// made at once was lost. Two threads write through one store object; both changes must be kept.
TEST_F(JSONFilePersonMemoryStoreTest, ConcurrentChangesAreAllKept) {
    constexpr int perThread = 25;
    // Each pass uses its own subject, s0 to s24, because a repeated subject would retire the
    // thread's earlier fact. Both threads use the same subjects but for different people, so
    // neither may retire the other's facts.
    auto work = [&](const Uuid& person) {
        for (int i = 0; i < perThread; ++i) {
            memory.remember(fact(Kind::fact, "f" + std::to_string(i), 0.5, kT0,
                                 "s" + std::to_string(i), person));
            memory.record(contact(Interaction::Direction::inbound, kT0, person));
        }
    };
    std::thread a(work, kAda), b(work, kBea);
    a.join();
    b.join();
    EXPECT_EQ(store->loadFacts().size(), 2u * perThread);
    // All 25 facts stay live for Ada. The total of 50 above would not show a fact that was kept
    // but wrongly retired.
    EXPECT_EQ(memory.liveFacts(kAda).size(), static_cast<std::size_t>(perThread));
    EXPECT_EQ(store->loadInteractions().size(), 2u * perThread);
}

}  // namespace
}  // namespace velnor
