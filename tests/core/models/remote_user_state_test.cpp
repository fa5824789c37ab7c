/*
 * Covers the user state shared between devices, in which each setting is an entry holding a value
 * and the time it was last changed. Merging compares those stamps entry by entry, except that
 * calendar events are also united by identifier. The JSON tests pin down what may be absent, null
 * or unknown, and require the two readers, one over a parsed tree and one over a simdjson
 * document, to agree. The size tests hold the byte counters to the length of the text the encoder
 * would really produce.
 */
#include "core/models/remote_user_state.h"
#include "core/models/remote_user_state_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/core/models/decoding_expectations.h"

namespace velnor {
namespace {

using State = RemoteUserState;
// An entry pairs a value with its stamp and sits in an optional in the state. An absent entry
// means nothing is known about the setting, which differs from an entry whose value is empty.
template <typename V>
using E = State::Entry<V>;

const Uuid kA = Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F01");
const Uuid kB = Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F02");
const Uuid kC = Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F03");

// Offsets are in milliseconds from one fixed instant, so a test can place stamps a single
// millisecond apart.
Timestamp at(std::int64_t millis) {
    return timestampFromMillis(1'765'000'000'000 + millis);
}

// Runs for one hour, 3,600,000 milliseconds, and leaves the seeded flag unset. Events built with
// the same identifier and different titles stand for two copies of one event.
WorkspaceEvent event(const Uuid& id, std::string title) {
    return WorkspaceEvent{id,   std::move(title), at(0), at(3'600'000), WorkspaceEvent::Tint::mint,
                          {kA}, std::nullopt};
}

TEST(RemoteUserStateMerge, EntryByEntryLaterStampWinsAndTiesKeepLocal) {
    State local;
    State remote;
    local.nickname = E<std::string>{"local", at(0)};
    remote.nickname = E<std::string>{"remote", at(0)};  // tie: local stays
    local.customInstructions = E<std::string>{"local", at(0)};
    remote.customInstructions = E<std::string>{"remote", at(1)};  // one millisecond later wins
    remote.memoryEnabled = E<bool>{true, at(5)};                  // absent locally
    local.motionEasing = E<std::string>{"gentle", at(5)};         // absent remotely
    local.selectedChannelID = E<std::optional<Uuid>>{kA, at(0)};
    // The entry is present and its value is empty: a deselection made later must win over the
    // older selection, not be mistaken for an entry that is missing.
    remote.selectedChannelID = E<std::optional<Uuid>>{std::nullopt, at(9)};  // cleared, later
    local.archivedChannelIDs = E<SharedVector<Uuid>>{{kA, kB}, at(0)};
    remote.archivedChannelIDs = E<SharedVector<Uuid>>{{kC}, at(1)};  // lists replace, never unite
    // The inputs carry 2 and 7, and the result must carry 1: a merged state states its own version
    // and takes neither side's, not even the larger.
    local.version = 2;
    remote.version = 7;

    const State merged = State::merge(local, remote);
    EXPECT_EQ(merged.version, 1);
    EXPECT_EQ(merged.nickname->value, "local");
    EXPECT_EQ(merged.customInstructions->value, "remote");
    EXPECT_EQ(merged.memoryEnabled, remote.memoryEnabled);
    EXPECT_EQ(merged.motionEasing, local.motionEasing);
    // The outer optional must be set while the inner one is empty; checking only the value could
    // not tell a cleared selection from a lost entry.
    ASSERT_TRUE(merged.selectedChannelID);
    EXPECT_EQ(merged.selectedChannelID->value, std::nullopt);
    EXPECT_EQ(merged.archivedChannelIDs->value, std::vector<Uuid>{kC});
    EXPECT_FALSE(merged.pinnedChannelIDs);
    EXPECT_EQ(State::merge(State{}, State{}), State{});
}

// An event added on another device survives this device's later push.
TEST(RemoteUserStateMerge, CalendarEventsAreUnitedByIdentifier) {
    State local;
    State remote;
    // The local list has the later stamp, so it comes first and supplies the shared event: A and B
    // from it, then C, which only the older list has. The result keeps the later stamp, 10.
    local.customCalendarEvents =
        E<std::vector<WorkspaceEvent>>{{event(kA, "Local edit"), event(kB, "Only here")}, at(10)};
    remote.customCalendarEvents =
        E<std::vector<WorkspaceEvent>>{{event(kC, "From the phone"), event(kA, "Old")}, at(5)};

    const auto merged = State::merge(local, remote).customCalendarEvents;
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->updatedAt, at(10));
    ASSERT_EQ(merged->value.size(), 3u);
    EXPECT_EQ(merged->value[0].title, "Local edit");  // the later list's copy of a shared event
    EXPECT_EQ(merged->value[1].title, "Only here");
    EXPECT_EQ(merged->value[2].title, "From the phone");

    // With the arguments swapped the same list is still the later one, so the stamp and not the
    // argument position decides whose copy of a shared event is kept.
    const State reversed = State::merge(remote, local);
    ASSERT_TRUE(reversed.customCalendarEvents.has_value());
    const std::vector<WorkspaceEvent>& events = reversed.customCalendarEvents->value;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.front().title, "Local edit");
}

TEST(RemoteUserStateJson, EveryEntryRoundTripsAndAbsentEntriesAreOmitted) {
    // Each entry has its own stamp, 1 to 23, so two entries exchanged by the codec would not
    // compare equal. The empty channel list and the empty selection must come back as present
    // entries.
    State full;
    full.customChannels = E<SharedVector<WorkspaceChannel>>{{}, at(1)};
    full.selectedChannelID = E<std::optional<Uuid>>{std::nullopt, at(2)};
    full.selectedTab = E<WorkspaceTab>{WorkspaceTab::calendar, at(3)};
    full.sidebarFilter = E<SidebarFilter>{SidebarFilter::all, at(4)};
    full.isDriveAuthorized = E<bool>{true, at(5)};
    full.driveDisplayPath = E<std::string>{"Drive · Team", at(6)};
    full.accountUsername = E<std::string>{"ann-lee", at(7)};
    full.accountProfileDisplayName = E<std::string>{"Ann Lee", at(8)};
    full.nickname = E<std::string>{"Ann", at(9)};
    full.customInstructions = E<std::string>{"Be brief — please.", at(10)};
    full.memoryEnabled = E<bool>{false, at(11)};
    full.backgroundSwatchIndex = E<std::int64_t>{7, at(12)};
    full.motionEffectsEnabled = E<bool>{true, at(13)};
    full.motionEasing = E<std::string>{"snappy", at(14)};
    full.customCalendarEvents = E<std::vector<WorkspaceEvent>>{{event(kA, "Sync")}, at(15)};
    full.hasCompletedOnboarding = E<bool>{true, at(16)};
    full.sidebarCollapsed = E<bool>{false, at(17)};
    full.archivedChannelIDs = E<SharedVector<Uuid>>{{kA}, at(18)};
    full.pinnedChannelIDs = E<SharedVector<Uuid>>{{kB, kC}, at(19)};
    full.workspaceSpaces =
        E<std::vector<WorkspaceSpace>>{{WorkspaceSpace{kC, "Launch", std::nullopt, at(0)}}, at(20)};
    full.activeSpaceID = E<Uuid>{kC, at(21)};
    full.agentUsageLedger = E<AgentUsageLedger>{AgentUsageLedger{}, at(22)};
    full.purchasedCredits = E<double>{12.5, at(23)};

    EXPECT_EQ(decodeRemoteUserState(encodeRemoteUserState(full)), full);
    const Json written = Json(full);
    // An empty selection is written as an explicit null inside its entry, which keeps the stamp
    // and lets the clearing reach other devices.
    EXPECT_TRUE(written["selectedChannelID"]["value"].is_null());
    EXPECT_EQ(written["pinnedChannelIDs"]["value"][0], kB.uuidString());
    // The two keys are the value and its stamp.
    EXPECT_EQ(written["nickname"].size(), 2u);

    const Json empty = Json(State{});
    EXPECT_EQ(empty, Json({{"version", 1}}));
}

TEST(RemoteUserStateJson, ReadingRules) {
    // A null or missing entry is absent; unknown keys and any version are accepted; a fraction of
    // a millisecond is read; identifiers in either case.
    const auto state = decodeRemoteUserState(
        R"({"version":3,"nickname":null,"future":{"x":1},
            "selectedChannelID":{"value":null,"updatedAt":1765000000000.5},
            "activeSpaceID":{"value":"6f1c2b64-1d55-4a9e-9e8c-3c1a0b7e2f03","updatedAt":5}})");
    EXPECT_EQ(state.version, 3);
    EXPECT_FALSE(state.nickname);
    ASSERT_TRUE(state.selectedChannelID);
    EXPECT_EQ(state.selectedChannelID->value, std::nullopt);
    EXPECT_EQ(state.activeSpaceID->value, kC);

    using testing::MalformedCase;
    // A selection may hold null but may not leave the value out, or a truncated entry would pass
    // for a deselection. For an entry whose value cannot be empty, null fails as well. The
    // reported field is the entry's key, even when the fault lies deep inside, as with the tint of
    // one event.
    const MalformedCase cases[] = {
        {"no version", R"({"nickname":{"value":"a","updatedAt":1}})", "version"},
        {"entry without stamp", R"({"version":1,"nickname":{"value":"a"}})", "nickname"},
        {"entry without value", R"({"version":1,"nickname":{"updatedAt":1}})", "nickname"},
        {"selection without value", R"({"version":1,"selectedChannelID":{"updatedAt":1}})",
         "selectedChannelID"},
        {"null where a value must be",
         R"({"version":1,"memoryEnabled":{"value":null,"updatedAt":1}})", "memoryEnabled"},
        {"entry not an object", R"({"version":1,"nickname":"a"})", "nickname"},
        {"unknown tint",
         R"({"version":1,"customCalendarEvents":{"value":[{"id":"6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F01","title":"t","start":0,"end":0,"tint":"red","attendeeIDs":[]}],"updatedAt":1}})",
         "customCalendarEvents"},
    };
    for (const auto& c : cases)
        testing::expectDecodingFails<State>(c);
}

// Answers near the cap are read from a simdjson document; both readers must agree on every text,
// good or bad.
TEST(RemoteUserStateJson, TheDocumentReaderAgreesWithTheTreeReader) {
    State full;
    // The escaped quotes here, and the newline, accent and emoji further down, make both readers
    // decode escapes and multi-byte text, not just plain letters.
    full.customChannels = E<SharedVector<WorkspaceChannel>>{
        {WorkspaceChannel(kA, "Launch \"room\"", WorkspaceChannel::Kind::channel, at(1), at(2), 3,
                          4, false, true, std::nullopt, kB, kC)},
        at(1)};
    full.selectedChannelID = E<std::optional<Uuid>>{kA, at(2)};
    full.selectedTab = E<WorkspaceTab>{WorkspaceTab::files, at(3)};
    full.sidebarFilter = E<SidebarFilter>{SidebarFilter::unread, at(4)};
    full.customInstructions = E<std::string>{"Line\none \u00e9 \U0001F600", at(10)};
    full.backgroundSwatchIndex = E<std::int64_t>{-2, at(12)};
    full.customCalendarEvents = E<std::vector<WorkspaceEvent>>{{event(kA, "Sync")}, at(15)};
    full.pinnedChannelIDs = E<SharedVector<Uuid>>{{kB, kC}, at(19)};
    full.workspaceSpaces =
        E<std::vector<WorkspaceSpace>>{{WorkspaceSpace{kC, "Launch", "t1", at(0)}}, at(20)};
    AgentUsageLedger ledger;
    // Gives the ledger a real record, so its nested fields are read by both readers too.
    ledger.upsert(AgentRunRecord(kB, "Research", std::nullopt, "Launch", at(5), 42, 1200, 800,
                                 AgentRunRecord::Status::completed, at(6)));
    full.agentUsageLedger = E<AgentUsageLedger>{ledger, at(22)};
    full.purchasedCredits = E<double>{0.1, at(23)};

    // The document is destroyed when this returns, so the state must own its strings and lists
    // rather than point into the parsed text.
    const auto viaDocument = [](std::string_view text) {
        const auto document = JsonDocument::parse(text);
        RemoteUserState state;
        decodeJsonValue(document.root(), state);
        return state;
    };
    // The second text repeats the nickname key, null first and an entry later, so both readers
    // must settle a duplicate the same way. It also nests unknown data that has to be skipped
    // whole.
    const std::string texts[] = {
        encodeRemoteUserState(full),
        R"({"version":3,"nickname":null,"future":{"x":[1,{"y":null}]},
            "selectedChannelID":{"value":null,"updatedAt":1765000000000.5},
            "nickname":{"value":"later","updatedAt":2},
            "activeSpaceID":{"value":"6f1c2b64-1d55-4a9e-9e8c-3c1a0b7e2f03","updatedAt":5}})",
    };
    for (const auto& text : texts)
        EXPECT_EQ(viaDocument(text), decodeRemoteUserState(text)) << text;
    // Agreement alone would not reveal a mistake shared by both readers, so one result is also
    // held against the state that was encoded.
    EXPECT_EQ(viaDocument(texts[0]), full);

    // These are the spots where two parsers are likely to differ. 1.5 must not be truncated to an
    // integer, and 9223372036854775808 is one more than a signed 64-bit integer holds, so it must
    // not wrap to a negative number. Both readers must throw the same error type.
    const std::string bad[] = {
        R"({"nickname":{"value":"a","updatedAt":1}})",
        R"({"version":1,"nickname":{"value":"a"}})",
        R"({"version":1,"memoryEnabled":{"value":null,"updatedAt":1}})",
        R"({"version":1,"backgroundSwatchIndex":{"value":1.5,"updatedAt":1}})",
        R"({"version":1,"backgroundSwatchIndex":{"value":9223372036854775808,"updatedAt":1}})",
        R"({"version":1,"selectedTab":{"value":"inbox","updatedAt":1}})",
        R"({"version":1,"agentUsageLedger":{"value":{"records":{}},"updatedAt":1}})",
        R"({"version":1,"customCalendarEvents":{"value":[{"id":"x"}],"updatedAt":1}})",
        R"({"version":1,"pinnedChannelIDs":{"value":["nope"],"updatedAt":1}})",
    };
    for (const auto& text : bad) {
        EXPECT_THROW(viaDocument(text), DecodingError) << text;
        EXPECT_THROW(decodeRemoteUserState(text), DecodingError) << text;
    }
}

TEST(RemoteUserStateJson, EncodedSizeIsTheLengthOfTheText) {
    const Json cases[] = {
        Json(RemoteUserState{}),
        Json::parse(R"({"a":["\u0001\u001f\"\\\/\b\f\n\r\t é😀\u007f",1.5,-3,null,true],"":{},
                        "e":[],"n":{"x":[[],{"y":-0.0}]},"u":18446744073709551615,"d":1e300})"),
        Json(std::string(70'000, 'x')),
        Json::object(),
    };
    for (const auto& json : cases)
        EXPECT_EQ(encodedJsonSize(json), json.dump().size()) << json.dump();
    // Neither string is valid UTF-8: 0xFF never occurs in it, and the bytes in the next check
    // encode a surrogate. The counter must throw as the encoder does, not return a size for a text
    // that cannot be written.
    EXPECT_THROW(encodedJsonSize(Json(std::string("\xff"))), Json::exception);
    EXPECT_THROW(encodedJsonSize(Json{{"k", std::string("a\xed\xa0\x80")}}), Json::exception);
}

// A state's size from a neighbour's measures only what differs, and must still be the length of
// its text, whatever the change: a list grown, shrunk or edited at either end or inside, an entry
// gone or new, a stamp alone, a version, and 0.0 against -0.0, which compare equal.
TEST(RemoteUserStateJson, TheSizeFromANeighboursIsTheLengthOfTheText) {
    // Fixes everything but the identifier and the name, so a list differs from the base only where
    // a case means it to.
    const auto channel = [](const Uuid& id, std::string name) {
        return WorkspaceChannel(id, std::move(name), WorkspaceChannel::Kind::channel, at(1), at(2),
                                3, 4, false, true, std::nullopt, kB, kC);
    };
    const Uuid kD = Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F04");
    State base;
    base.customChannels = E<SharedVector<WorkspaceChannel>>{
        {channel(kA, "Launch"), channel(kB, "Design"), channel(kC, "Ops")}, at(1)};
    base.pinnedChannelIDs = E<SharedVector<Uuid>>{{kA, kB, kC}, at(19)};
    base.nickname = E<std::string>{"Sam", at(8)};
    base.customCalendarEvents = E<std::vector<WorkspaceEvent>>{{event(kA, "Sync")}, at(15)};
    base.purchasedCredits = E<double>{0.0, at(23)};

    using Change = std::function<void(State&)>;
    // In the written text a pin takes 38 bytes with its quotes, plus a comma when it has a
    // neighbour, so adding a fourth at either end costs 39 for the pin itself. Emptying the list
    // removes three pins and two commas, 116 bytes. The renamed channel grows by 7 bytes, from 6
    // to 13, since its quote and newline are written as escapes and its accented letter takes two
    // bytes.
    const std::pair<const char*, Change> changes[] = {
        {"nothing", [](State&) {}},
        {"pin at the end",
         [&](State& s) {
             s.pinnedChannelIDs = E<SharedVector<Uuid>>{{kA, kB, kC, kD}, at(30)};
         }},
        {"pin at the front",
         [&](State& s) {
             s.pinnedChannelIDs = E<SharedVector<Uuid>>{{kD, kA, kB, kC}, at(30)};
         }},
        {"unpin inside",
         [&](State& s) {
             s.pinnedChannelIDs = E<SharedVector<Uuid>>{{kA, kC}, at(30)};
         }},
        {"every pin gone",
         [&](State& s) {
             s.pinnedChannelIDs = E<SharedVector<Uuid>>{{}, at(30)};
         }},
        {"a stamp alone",
         [&](State& s) { s.pinnedChannelIDs->updatedAt = timestampFromMillis(7); }},
        {"a channel renamed",
         [&](State& s) {
             s.customChannels = E<SharedVector<WorkspaceChannel>>{
                 {channel(kA, "Launch"), channel(kB, "De\"sign \u00e9\n"), channel(kC, "Ops")},
                 at(1)};
         }},
        {"a channel added inside",
         [&](State& s) {
             s.customChannels =
                 E<SharedVector<WorkspaceChannel>>{{channel(kA, "Launch"), channel(kD, "New"),
                                                    channel(kB, "Design"), channel(kC, "Ops")},
                                                   at(2)};
         }},
        {"the list swapped for another",
         [&](State& s) {
             s.customChannels = E<SharedVector<WorkspaceChannel>>{{channel(kD, "Only")}, at(2)};
         }},
        {"an entry gone", [](State& s) { s.nickname.reset(); }},
        {"an entry new",
         [](State& s) {
             s.memoryEnabled = E<bool>{true, at(40)};
         }},
        {"a text longer", [](State& s) { s.nickname->value = "Sam \U0001F600 \"Q\""; }},
        {"minus zero", [](State& s) { s.purchasedCredits->value = -0.0; }},
        {"a version", [](State& s) { s.version = 12; }},
    };
    // The reference is the slow way: write the text and measure it.
    const auto size = [](const State& s) { return Json(s).dump().size(); };
    for (const auto& [name, change] : changes) {
        // Starting from a copy leaves unchanged entries equal to the base's, which is the
        // situation the incremental count is meant for.
        State changed = base;
        change(changed);
        // The size passed in must be that of the second state, as the result builds on it. Running
        // each pair both ways turns every growth into a shrinkage, so one table covers both.
        EXPECT_EQ(encodedJsonSizeFrom(changed, base, size(base)), size(changed)) << name;
        EXPECT_EQ(encodedJsonSizeFrom(base, changed, size(changed)), size(base)) << name;
    }
    // What cannot be encoded is found where it changed, as the encoding finds it.
    State bad = base;
    // The base itself can be encoded, so the exception can only come from measuring the changed
    // nickname.
    bad.nickname->value = "\xff";
    EXPECT_THROW((void)encodedJsonSizeFrom(bad, base, size(base)), Json::exception);
}

TEST(WorkspaceEventJson, SeededFlagIsWrittenOnlyWhenPresent) {
    WorkspaceEvent custom = event(kA, "Sync");
    // An unset flag writes no key at all, not a false one, and such an event counts as custom.
    EXPECT_FALSE(Json(custom).contains("isSeeded"));
    EXPECT_TRUE(custom.isCustom());
    WorkspaceEvent seeded = custom;
    seeded.isSeeded = true;
    EXPECT_FALSE(seeded.isCustom());
    EXPECT_EQ(testing::roundTripped(seeded), seeded);
    EXPECT_EQ(testing::roundTripped(custom), custom);
}

}  // namespace
}  // namespace velnor
