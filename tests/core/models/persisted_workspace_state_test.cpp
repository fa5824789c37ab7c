/*
 * Exercises the saved workspace record: encoding to JSON text, decoding back, and the validator
 * that sorts stored bytes into valid version one, newer version or invalid. Most tests start from
 * a fully populated record, change one thing, encode it and check the verdict. Decoding reports a
 * bad record by throwing, while the validator turns the same failure into a classification. The
 * full record's parts refer to each other by identifier, so a change to one field may need
 * matching changes elsewhere to keep a test about a single rule.
 */
#include "core/models/persisted_workspace_state.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "core/models/seeded_channel_ids.h"
#include "core/models/workspace_reply_rules.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_seed.h"

namespace velnor {
namespace {

using Classification = PersistedWorkspaceStateValidator::Classification;

const Uuid kChannel = Uuid::fromLiteral("11111111-1111-4111-8111-111111111111");
// The stored channel belongs to this space, which is also the active one, so removing or renaming
// the space breaks both references.
const Uuid kSpace = Uuid::fromLiteral("22222222-2222-4222-8222-222222222222");
// Taken from the seeded list, so messages and archive entries may name it although the record
// stores no channel with this identifier.
const Uuid kSeeded = Uuid::fromLiteral(SeededChannelIDs::texts[0]);
// The trailing 123 milliseconds would expose a codec that rounds dates to whole seconds.
const Timestamp kWhen = timestampFromMillis(1'700'000'000'123);

// The identifier is a parameter because attachment identifiers must be unique across the record,
// counting pending attachments and those inside messages together. The file URL matters too: a web
// URL here makes the record invalid.
WorkspaceAttachment attachment(Uuid id) {
    WorkspaceAttachment a;
    a.id = id;
    a.url = "file:///home/ann/report.pdf";
    a.name = "report.pdf";
    a.byteCount = 42;
    a.addedAt = kWhen;
    return a;
}

// Every message gets a fresh identifier, since a repeated message makes the record invalid. The
// channel must be either a stored one or a seeded one.
WorkspaceMessage message(Uuid channelID) {
    WorkspaceMessage m;
    m.id = Uuid::random();
    m.channelID = channelID;
    m.text = "hello";
    m.timestamp = kWhen;
    return m;
}

// The drive path is the one field that must be filled in by hand, because a blank path is refused.
// The defaults of the other fields already form a valid record.
PersistedWorkspaceState minimalState() {
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Drive/Velnor";
    return s;
}

// Sets every field, so that a key lost in encoding or decoding shows up as an inequality. The
// references have to agree: the selected and pinned channel is the stored one, the first message
// is in it, and its space is both stored and active.
PersistedWorkspaceState fullState() {
    PersistedWorkspaceState s = minimalState();
    s.customChannels.emplace_back(kChannel, "Launch", WorkspaceChannel::Kind::channel, kWhen, kWhen,
                                  2, 3, false, true, std::nullopt, std::nullopt, kSpace);
    s.userMessages = {message(kChannel), message(kSeeded)};
    s.userMessages[0].attachments = {attachment(Uuid::random())};
    s.selectedChannelID = kChannel;
    s.selectedTab = WorkspaceTab::calendar;
    s.sidebarFilter = SidebarFilter::unread;
    s.isDriveAuthorized = true;
    s.pendingAttachments = {attachment(Uuid::random())};
    s.connectedFolderURL = "file:///home/ann/project/";
    s.isSidebarCollapsed = true;
    s.hasCompletedOnboarding = false;
    s.archivedChannelIDs = std::vector{kSeeded};
    s.pinnedChannelIDs = std::vector{kChannel};
    s.issueBoardColumns =
        std::vector<OrderedJson>{{{"id", "todo"}, {"title", "To do"}, {"tasks", Json::array()}}};
    s.workspaceSpaces = std::vector{WorkspaceSpace{kSpace, "Research", "tpl", kWhen}};
    s.activeSpaceID = kSpace;
    s.agentUsageLedger = Json{{"records", Json::array()}, {"trimmedTokens", 0}, {"trimmedRuns", 0}};
    s.purchasedCredits = 12.5;
    s.lastUserStateSyncGeneration = 7;
    // Carries the same generation as the last one recorded above. The payload needs its own
    // version, or the validator refuses the whole record.
    s.pendingUserStateSync = PersistedUserStateSyncEnvelope{7, Json{{"version", 1}}};
    // Start and end are equal, which is the shortest event allowed; an end of 999 would make the
    // record invalid.
    s.customCalendarEvents = std::vector<Json>{{{"id", Uuid::random().uuidString()},
                                                {"title", "Standup"},
                                                {"start", 1000},
                                                {"end", 1000},
                                                {"tint", "mint"},
                                                {"attendeeIDs", Json::array()}}};
    s.accountUsername = "ann";
    s.accountProfileDisplayName = "Ann";
    s.personalizationNickname = "A";
    s.personalizationInstructions = "Be brief";
    s.memoryEnabled = true;
    s.backgroundSwatchIndex = 3;
    s.motionEffectsEnabled = false;
    s.motionEasing = "snappy";
    return s;
}

// The bytes are viewed, not copied, so the text must outlive the call. A temporary string passed
// as an argument does, as it lives until the full expression ends.
Classification classifyText(std::string_view text) {
    return PersistedWorkspaceStateValidator::classify(asBytes(text));
}

Classification classifyJson(const Json& j) {
    return classifyText(j.dump());
}

// Goes through the real encoder, so tests that add, erase or retype keys start from exactly the
// keys a saved record has.
Json asJson(const PersistedWorkspaceState& s) {
    return Json::parse(encodePersistedWorkspaceState(s));
}

TEST(PersistedWorkspaceStateTest, FullRecordRoundTripsWithDatesAsMilliseconds) {
    const auto state = fullState();
    const std::string text = encodePersistedWorkspaceState(state);
    EXPECT_EQ(decodePersistedWorkspaceState(text), state);
    EXPECT_EQ(classifyText(text), Classification::validVersionOne);

    const Json j = Json::parse(text);
    EXPECT_EQ(j["customChannels"][0]["createdAt"], 1'700'000'000'123);
    EXPECT_EQ(j["userMessages"][0]["timestamp"], 1'700'000'000'123);
    EXPECT_EQ(j["selectedChannelID"], "11111111-1111-4111-8111-111111111111");
    EXPECT_EQ(j["selectedTab"], "calendar");
    // The 29 fields set by the full state plus the version. A new persisted field changes this
    // count and should be set in the full state too.
    EXPECT_EQ(j.size(), 30u);
}

// A record read back writes the very bytes it was read from: what is saved again after a
// relaunch is what was saved before.
TEST(PersistedWorkspaceStateTest, RecordsWriteBackTheBytesTheyWereReadFrom) {
    // Seed messages are appended to cover message shapes that the small helper does not build.
    // Only the encoder and decoder run here, so the validator's rules about messages play no part.
    auto withDemoMessages = fullState();
    const auto seed = WorkspaceSeed::make(kWhen, EnvironmentPolicy::unitTesting());
    for (const auto& [channel, list] : seed.messagesByChannel)
        withDemoMessages.userMessages.insert(withDemoMessages.userMessages.end(), list.begin(),
                                             list.end());
    for (const auto& state : {minimalState(), fullState(), withDemoMessages}) {
        const std::string text = encodePersistedWorkspaceState(state);
        EXPECT_EQ(encodePersistedWorkspaceState(decodePersistedWorkspaceState(text)), text);
    }
}

// Stored bytes with room behind them (settings data, an opened cache record) are read where they
// lie: whatever the room holds, each gives the answer its copy gives, a damaged one included.
TEST(PersistedWorkspaceStateTest, BytesWithRoomBehindThemDecodeAsTheirCopyDoes) {
    const auto state = fullState();
    const std::string full = encodePersistedWorkspaceState(state);
    Json newer = asJson(minimalState());
    newer["version"] = 2;
    // One intact record, then damaged ones: the last brace gone, cut in half, one brace too many,
    // a newer version and an array left open. A reader that strays past the end could be rescued
    // by the filler: the text short of its last brace would look complete when the room behind it
    // is full of closing braces.
    const std::string texts[] = {full,
                                 full.substr(0, full.size() - 1),
                                 full.substr(0, full.size() / 2),
                                 full + "}",
                                 newer.dump(),
                                 R"({"version": 1, "customChannels": [)"};
    for (const auto& text : texts) {
        for (const char filler : {'}', ']', '"', ',', '1', '\0'}) {
            SCOPED_TRACE(text.substr(0, 40) + " / filler " + std::to_string(filler));
            Bytes bytes(text.begin(), text.end());
            bytes.insert(bytes.end(), kJsonReadPadding + 16, static_cast<std::uint8_t>(filler));
            // Shrinking a vector keeps its capacity, so the filler stays in memory just past the
            // end. That gives the reader the room it wants while the size still states where the
            // text stops.
            bytes.resize(text.size());
            ASSERT_GE(bytes.capacity(), text.size() + kJsonReadPadding);
            // The view carries a pointer and a length but no capacity, so this call has no spare
            // room to rely on and gives the reference answer. Both results are compared whole,
            // which covers refusals as well as decoded records.
            const Bytes copy = bytes;
            EXPECT_EQ(PersistedWorkspaceStateValidator::decodeValidVersionOne(bytes),
                      PersistedWorkspaceStateValidator::decodeValidVersionOne(ByteView(copy)));
        }
    }
    // The loop only compares two readings with each other. This checks that the reading with room
    // behind it also yields the right record, not merely the same one.
    Bytes whole(full.begin(), full.end());
    whole.reserve(full.size() + kJsonReadPadding);
    EXPECT_EQ(PersistedWorkspaceStateValidator::decodeValidVersionOne(whole), state);
}

TEST(PersistedWorkspaceStateTest, OptionalKeysMayBeMissingOrNull) {
    Json minimal = asJson(minimalState());
    // The eight are the version, channels, messages, tab, filter, drive authorization, drive path
    // and pending attachments. Any optional field written while unset would raise the count.
    EXPECT_EQ(minimal.size(), 8u);  // only the required keys
    EXPECT_EQ(classifyJson(minimal), Classification::validVersionOne);

    Json withNulls = minimal;
    // A null must read the same as a missing key. The unknown key added below must be ignored
    // rather than refused, and must leave no trace in the decoded record.
    for (const char* key : {"selectedChannelID", "connectedFolderURL", "workspaceSpaces",
                            "pendingUserStateSync", "agentUsageLedger", "motionEasing"})
        withNulls[key] = nullptr;
    withNulls["someFutureKey"] = {1, 2, 3};
    EXPECT_EQ(decodePersistedWorkspaceState(withNulls.dump()),
              decodePersistedWorkspaceState(minimal.dump()));
    EXPECT_EQ(classifyJson(withNulls), Classification::validVersionOne);
}

TEST(PersistedWorkspaceStateTest, ClassifiesByIntegralVersion) {
    Json newerComplete = asJson(fullState());
    newerComplete["version"] = 2;
    // Only an integer above 1 asks for a newer version, and the rest of the record is then not
    // examined. The number's spelling decides: 2e0 and 9223372036854775808.0 equal whole numbers
    // but are written as floating point, so they are invalid. When the key is repeated the last
    // one counts, and a version inside a nested object does not count at all. A bare version 1 is
    // invalid because the other required keys are missing.
    const std::pair<std::string, Classification> cases[] = {
        {R"({"version": 2})", Classification::newerVersionRequired},
        {R"({"version": 7, "customChannels": []})", Classification::newerVersionRequired},
        {newerComplete.dump(), Classification::newerVersionRequired},
        // Beyond signed and unsigned 64 bits: still an integer, so still a newer version.
        {R"({"version": 9223372036854775807})", Classification::newerVersionRequired},
        {R"({"version": 9223372036854775808})", Classification::newerVersionRequired},
        {R"({"version": 18446744073709551616, "customChannels": []})",
         Classification::newerVersionRequired},
        {R"({"version": 1, "version": 99999999999999999999})",
         Classification::newerVersionRequired},
        {R"({"version": 99999999999999999999, "version": 2.5})", Classification::invalid},
        {R"({"nested": {"version": 99999999999999999999}})", Classification::invalid},
        {R"({"version": -9223372036854775809})", Classification::invalid},
        {R"({"version": 9223372036854775808.0})", Classification::invalid},
        {R"({"version": 1e19})", Classification::invalid},
        {R"({"version": 2.5})", Classification::invalid},
        {R"({"version": 2e0})", Classification::invalid},
        {R"({"version": true})", Classification::invalid},
        {R"({"version": "2"})", Classification::invalid},
        {R"({"version": 0})", Classification::invalid},
        {R"({"version": 1})", Classification::invalid},
        {R"({})", Classification::invalid},
        {R"([{"version": 2}])", Classification::invalid},
        {"not json", Classification::invalid},
        {"", Classification::invalid},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(classifyText(text), expected) << text;
}

TEST(PersistedWorkspaceStateTest, EachBrokenLimitMakesTheRecordInvalid) {
    using Mutation = std::function<void(PersistedWorkspaceState&)>;
    // The mutations act on the decoded struct, not on the text, so the encoder must be able to
    // write each broken state; the refusal is then the validator's alone.
    const std::pair<const char*, Mutation> broken[] = {
        {"1,001 channels",
         [](auto& s) {
             const auto base = s.customChannels[0];
             s.customChannels.clear();
             for (int i = 0; i < 1001; ++i) {
                 auto c = base;
                 c.id = Uuid::random();
                 s.customChannels.push_back(c);
             }
         }},
        {"blank drive path", [](auto& s) { s.driveDisplayPath = " \n\t "; }},
        {"1,025-character drive path",
         [](auto& s) { s.driveDisplayPath = std::string(1025, 'd'); }},
        {"web folder URL", [](auto& s) { s.connectedFolderURL = "https://example.com/x"; }},
        {"default space stored",
         [](auto& s) {
             // The default space may be active but must not be stored. The channel's space and the
             // active space both name the identifier being replaced, so they are cleared to keep
             // them from failing as unknown spaces.
             s.workspaceSpaces->at(0).id = WorkspaceSpace::defaultID();
             s.customChannels[0].spaceID.reset();
             s.activeSpaceID.reset();
         }},
        {"duplicate space",
         [](auto& s) { s.workspaceSpaces->push_back(s.workspaceSpaces->at(0)); }},
        {"blank space name", [](auto& s) { s.workspaceSpaces->at(0).name = "  "; }},
        {"unknown active space", [](auto& s) { s.activeSpaceID = Uuid::random(); }},
        {"seeded channel identifier",
         [](auto& s) {
             // Renaming the only stored channel would leave three references dangling: the
             // selection, the first message and the pin. They are removed so that the reused
             // seeded identifier is what gets refused.
             s.customChannels[0].id = kSeeded;
             s.selectedChannelID.reset();
             s.userMessages.erase(s.userMessages.begin());
             s.pinnedChannelIDs.reset();
         }},
        {"channel marked seeded", [](auto& s) { s.customChannels[0].isSeeded = true; }},
        {"blank channel name", [](auto& s) { s.customChannels[0].name = "   "; }},
        {"member count 0", [](auto& s) { s.customChannels[0].memberCount = 0; }},
        {"unread count -1", [](auto& s) { s.customChannels[0].unreadCount = -1; }},
        {"channel in unknown space", [](auto& s) { s.customChannels[0].spaceID = Uuid::random(); }},
        {"unknown selected channel", [](auto& s) { s.selectedChannelID = Uuid::random(); }},
        {"message in unknown channel",
         [](auto& s) { s.userMessages[0].channelID = Uuid::random(); }},
        {"duplicate message", [](auto& s) { s.userMessages.push_back(s.userMessages[0]); }},
        {"seeded message", [](auto& s) { s.userMessages[1].isSeeded = true; }},
        {"authorization without card",
         [](auto& s) { s.userMessages[1].kind = WorkspaceMessage::Kind::authorization; }},
        {"event ends before it starts",
         [](auto& s) { s.customCalendarEvents->at(0)["end"] = 999; }},
        {"seeded event", [](auto& s) { s.customCalendarEvents->at(0)["isSeeded"] = true; }},
        {"event without title", [](auto& s) { s.customCalendarEvents->at(0).erase("title"); }},
        {"attachment id pending and in a message",
         [](auto& s) { s.pendingAttachments[0].id = s.userMessages[0].attachments[0].id; }},
        {"web attachment URL",
         [](auto& s) { s.pendingAttachments[0].url = "https://example.com/a.pdf"; }},
        {"negative byte count", [](auto& s) { s.pendingAttachments[0].byteCount = -1; }},
        {"board column without a task list",
         [](auto& s) {
             s.issueBoardColumns = std::vector<OrderedJson>{OrderedJson{{"id", "c"}, {"title", "t"}}};
         }},
        {"board column whose tasks are a number",
         [](auto& s) {
             // Having the tasks key is not enough; its value must be a list.
             s.issueBoardColumns =
                 std::vector<OrderedJson>{OrderedJson{{"id", "d"}, {"title", "t"}, {"tasks", 3}}};
         }},
        {"event of an unknown tint",
         [](auto& s) { s.customCalendarEvents->at(0)["tint"] = "scarlet"; }},
        {"event without attendees",
         [](auto& s) { s.customCalendarEvents->at(0).erase("attendeeIDs"); }},
        {"ledger whose records are a number",
         [](auto& s) {
             // The ledger is held as raw JSON in the record, so it encodes without complaint and
             // its shape is checked only when the record is validated.
             s.agentUsageLedger = Json{{"records", 5}};
         }},
        {"queued user state of a mistyped entry",
         [](auto& s) {
             // The envelope itself is well formed here. The record is refused because the nickname
             // inside the queued state holds the number 3 where text belongs, so validation
             // reaches into the payload.
             s.pendingUserStateSync->state =
                 Json{{"version", 1}, {"nickname", {{"value", 3}, {"updatedAt", 0}}}};
         }},
        {"queued user state without a version",
         [](auto& s) { s.pendingUserStateSync->state = Json::object(); }},
        {"101 board columns",
         [](auto& s) {
             s.issueBoardColumns = std::vector<OrderedJson>(
                 101, Json{{"id", "c"}, {"title", "t"}, {"tasks", Json::array()}});
         }},
    };
    for (const auto& [name, mutate] : broken) {
        auto state = fullState();
        mutate(state);
        EXPECT_EQ(PersistedWorkspaceStateValidator::classify(
                      asBytes(encodePersistedWorkspaceState(state))),
                  Classification::invalid)
            << name;
    }

    // The near side of the same limits: 1,000 channels against 1,001, 1,024 characters against
    // 1,025, an end of 1000 against 999. Moving a limit should break a case in one of the two
    // tables.
    const std::pair<const char*, Mutation> stillValid[] = {
        {"1,000 channels",
         [](auto& s) {
             const auto base = s.customChannels[0];
             // Starts at 1 because the original channel stays in place, keeping the selection, pin
             // and message valid; 999 copies bring the total to 1,000.
             for (int i = 1; i < 1000; ++i) {
                 auto c = base;
                 c.id = Uuid::random();
                 s.customChannels.push_back(c);
             }
         }},
        {"1,024-character drive path",
         [](auto& s) { s.driveDisplayPath = std::string(1024, 'd'); }},
        {"1,024 characters of several bytes each",
         [](auto& s) {
             // The path limit counts characters. In UTF-8 this text takes more than 1,024 bytes,
             // so a check on the string's size would wrongly refuse it.
             s.driveDisplayPath.clear();
             for (int i = 0; i < 1024; ++i)
                 s.driveDisplayPath += "é";
         }},
        {"default space active", [](auto& s) { s.activeSpaceID = WorkspaceSpace::defaultID(); }},
        {"message in a seeded channel", [](auto& s) { s.userMessages[0].channelID = kSeeded; }},
        {"event ends when it starts", [](auto& s) { s.customCalendarEvents->at(0)["end"] = 1000; }},
        {"largest generations",
         [](auto& s) {
             // Values near the top of the unsigned 64-bit range must survive the trip exactly.
             // Read through a double or a signed integer they would be rounded or refused, and the
             // comparison below would fail.
             s.lastUserStateSyncGeneration = UINT64_MAX;
             s.pendingUserStateSync->generation = UINT64_MAX - 1;
         }},
    };
    for (const auto& [name, mutate] : stillValid) {
        auto state = fullState();
        mutate(state);
        // Checked twice, once on the struct and once through the encoded bytes, so a failure shows
        // whether the rule or the codec is at fault.
        EXPECT_TRUE(PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(state)) << name;
        EXPECT_EQ(PersistedWorkspaceStateValidator::decodeValidVersionOne(
                      asBytes(encodePersistedWorkspaceState(state))),
                  state)
            << name;
    }
}

// A message of more code points than a message now holds (saved by an earlier build, which
// counted clusters, or made by hand) comes back whole when that build's bound held it and no
// character in it is long: cut, its tail would be lost at the next save. Past that bound, or with
// a character of many marks (seconds to lay out), it comes back cut as an answer is cut: to its
// first 100,000 code points, where a character ends when one ends that near, and marked cut. No
// record is refused for one.
TEST(PersistedWorkspaceStateTest, AnOverlongMessageComesBackCutOnlyPastAnEarlierBuildsBound) {
    // Reserves the whole length first, since some of these texts run to megabytes.
    const auto repeated = [](std::string_view unit, std::size_t times) {
        std::string out;
        out.reserve(unit.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            out += unit;
        return out;
    };
    // A combining mark of one code point and two bytes. It joins the letter before it, so any
    // number of them after one letter still make a single character.
    const std::string acute = "\xCC\x81";
    const std::string ki = "\xE0\xA4\x95\xE0\xA4\xBF";  // one character of two code points
    const std::string flag = "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB3";  // two regional indicators
    const std::size_t cap = reply_rules::kMaxMessageCharacters;
    // The texts set apart three measures: bytes, code points and characters. 50,001 flags are
    // 100,002 code points, over the cap, yet 50,001 characters, so they stay whole. A letter and
    // 100,000 two-point characters are cut to 1 + 2 × 49,999 = 99,999 code points, because one
    // more character would end at 100,001. 99,000 letters before a hugely marked one leave room
    // for that letter and 999 of its marks.
    const struct {
        const char* name;
        std::string text;
        std::string kept;
        bool cut;
    } cases[] = {
        {"one character of 999,999 marks", "a" + repeated(acute, 999'999),
         "a" + repeated(acute, cap - 1), true},
        {"one character of 1,200,000 marks", "a" + repeated(acute, 1'200'000),
         "a" + repeated(acute, cap - 1), true},
        {"100,001 letters", std::string(cap + 1, 'm'), std::string(cap, 'm'), true},
        // The bound falls inside a character: the cut ends before it.
        {"a letter and 100,000 characters of two code points", "x" + repeated(ki, cap),
         "x" + repeated(ki, 49'999), true},
        // Within an earlier build's bound, each character short: whole, or the next save would
        // lose its tail.
        {"a letter and 50,000 characters of two code points", "x" + repeated(ki, 50'000),
         "x" + repeated(ki, 50'000), false},
        {"50,001 flags", repeated(flag, 50'001), repeated(flag, 50'001), false},
        // Within it, with decorated letters (a few dozen marks each): whole.
        {"99,999 letters and a letter with 33 marks",
         std::string(cap - 1, 'm') + "a" + repeated(acute, 33),
         std::string(cap - 1, 'm') + "a" + repeated(acute, 33), false},
        {"a letter with 40 marks and 90,000 letters with nine",
         "a" + repeated(acute, 40) + repeated("a" + repeated(acute, 9), 90'000),
         "a" + repeated(acute, 40) + repeated("a" + repeated(acute, 9), 90'000), false},
        // Within it by characters, but one character of more code points than a message holds.
        {"99,000 letters and a letter with 100,000 marks",
         std::string(99'000, 'm') + "a" + repeated(acute, cap), std::string(99'000, 'm') +
         "a" + repeated(acute, cap - 99'001), true},
        {"one character of 99,999 marks", "a" + repeated(acute, cap - 1),
         "a" + repeated(acute, cap - 1), false},
        {"100,000 letters of two bytes", repeated("\xC3\xA9", cap), repeated("\xC3\xA9", cap),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = fullState();
        // Replaces the message that has no attachments; the other message then shows that its
        // neighbour's cut leaves it alone.
        state.userMessages[1].text = c.text;
        const auto loaded = PersistedWorkspaceStateValidator::decodeValidVersionOne(
            asBytes(encodePersistedWorkspaceState(state)));
        ASSERT_TRUE(loaded) << "the record was refused";
        const auto& message = loaded->userMessages[1];
        // Only cut texts must fit the cap. A text kept whole may be far longer: the one with nine
        // marks per letter has 900,041 code points.
        if (c.cut) {
            EXPECT_LE(text::codePointCount(message.text), cap);
        }
        // Compared inside a plain truth check so that a failure prints a byte count instead of
        // dumping both texts.
        EXPECT_TRUE(message.text == c.kept) << message.text.size() << " bytes kept";
        // An uncut message must leave the mark absent, not false, so that saving it again adds no
        // key.
        EXPECT_EQ(message.isCutAtLimit, c.cut ? std::optional(true) : std::nullopt);
        // The rest of the record is as it was saved.
        auto expected = state;
        // The loaded message was checked above, so it is copied in to let one comparison cover
        // everything else in the record.
        expected.userMessages[1] = message;
        EXPECT_EQ(*loaded, expected);
    }
}

TEST(PersistedWorkspaceStateTest, MistypedOrMissingRequiredFieldsAreInvalidNotThrown) {
    const Json full = asJson(fullState());
    // These are the same eight keys that the smallest record writes. Each is removed from an
    // otherwise full record, so the optional keys cannot make up for it.
    for (const char* key :
         {"version", "customChannels", "userMessages", "selectedTab", "sidebarFilter",
          "isDriveAuthorized", "driveDisplayPath", "pendingAttachments"}) {
        Json missing = full;
        missing.erase(key);
        EXPECT_EQ(classifyJson(missing), Classification::invalid) << key;
    }
    // Nothing is converted to fit: 1 is not taken as true, a negative generation is not wrapped to
    // a huge unsigned one, and an unknown tab name does not fall back to a default. The queued
    // state fails for want of its payload.
    const std::pair<const char*, Json> mistyped[] = {
        {"selectedTab", "inbox"},
        {"isDriveAuthorized", 1},
        {"lastUserStateSyncGeneration", -1},
        {"pendingUserStateSync", Json{{"generation", 1}}},
        {"agentUsageLedger", Json::array()},
        {"purchasedCredits", "many"},
    };
    for (const auto& [key, value] : mistyped) {
        Json bad = full;
        bad[key] = value;
        // The same bad text goes down both paths: the validator has to absorb the error and
        // answer, while the plain decoder has to throw it.
        EXPECT_EQ(classifyJson(bad), Classification::invalid) << key;
        EXPECT_THROW(decodePersistedWorkspaceState(bad.dump()), DecodingError) << key;
    }
}

TEST(PersistedWorkspaceStateTest, NonFiniteCreditsAreNotWritten) {
    auto state = fullState();
    // JSON has no spelling for NaN or infinity, and the library's own dump would quietly write
    // null, losing the amount. The encoder must therefore refuse before writing.
    state.purchasedCredits = std::nan("");
    EXPECT_THROW(encodePersistedWorkspaceState(state), PersistedStateEncodingError);
    state.purchasedCredits = INFINITY;
    EXPECT_THROW(encodePersistedWorkspaceState(state), PersistedStateEncodingError);
}

}  // namespace
}  // namespace velnor
