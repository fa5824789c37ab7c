/*
 * Checks that workspace messages survive the trip to JSON and back along two paths: through Json
 * values, and straight between text and messages with encodeWorkspaceMessages and
 * decodeWorkspaceMessages. Cases grow from two sources, a minimal document with seven keys that is
 * patched for each variation, and a message with its optional fields filled in. Several tests give
 * both paths the same input and require the same messages, the same bytes, or a DecodingError, so
 * a change to one path has to be matched in the other.
 */
#include <gtest/gtest.h>

#include "core/models/workspace_message.h"
#include "core/stores/workspace/workspace_seed.h"
#include "tests/core/models/decoding_expectations.h"

namespace velnor {
namespace {

using testing::expectDecodingFails;
using testing::MalformedCase;
using testing::roundTripped;

// The first test expects the optional fields to be absent after reading this and the written form
// to equal it, so a key can be neither added nor dropped here without changing that test.
const char* kMinimal = R"({"id":"0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01",
    "channelID":"9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C","text":"Ada added Scout to the channel",
    "timestamp":1700000000000,"kind":"system","attachments":[],"isSeeded":true})";

// Gives kMinimal as text after merging patch into it and then removing drop. The patch is the
// inside of an object without its braces, so an empty one changes nothing: patched("", "kind")
// leaves six of the seven keys. The removal comes last and therefore wins over a patch that sets
// the same key.
std::string patched(const std::string& patch, const char* drop = nullptr) {
    Json j = parseJson(kMinimal);
    const Json changes = parseJson("{" + patch + "}");
    for (auto& [key, value] : changes.items())
        j[key] = value;
    if (drop)
        j.erase(drop);
    return j.dump();
}

// The id is random, so two calls with the same name make two different members. Keep the result
// when something else must refer to the same member.
WorkspaceMember member(const char* name, bool isAgent) {
    return {Uuid::random(),
            name,
            isAgent ? "Agent" : "Lead",
            WorkspaceMember::AvatarStyle::blue,
            WorkspaceMember::Presence::working,
            isAgent,
            std::nullopt};
}

// Fills the seven required fields and the eight optional ones. The ids are fresh on each call, so
// a test keeps one message and compares against that, not against a second call.
WorkspaceMessage fullMessage() {
    const auto ada = member("Ada", false);
    const auto scout = member("Scout", true);
    WorkspaceMessage m;
    m.id = Uuid::random();
    m.channelID = Uuid::random();
    m.author = scout;
    m.text = "@Ada the plan is ready";
    // The odd 123 milliseconds would be lost by a codec that rounds to whole seconds.
    m.timestamp = timestampFromMillis(1700000000123);
    m.kind = WorkspaceMessage::Kind::authorization;
    m.attachments = {WorkspaceAttachment{Uuid::random(), "file:///tmp/plan.pdf", "plan.pdf",
                                         WorkspaceAttachment::Kind::file, 2048,
                                         timestampFromMillis(5)}};
    m.workedDuration = "Worked for 12 seconds";
    m.authorization = WorkspaceAuthorization{"Google Drive", "Scout", "To file the plan", "Product",
                                             WorkspaceAuthorization::Status::authorized};
    m.isSeeded = false;
    m.isStructured = true;
    m.reactions = std::vector<MessageReaction>{{"👍", "Ada and Lin"}};
    // A present false is still a value: it must be written out, and it is one of the fifteen keys
    // counted below.
    m.isRenameEvent = false;
    m.mentions = std::vector<MessageMention>{{ada.id, "Ada"}};
    m.channelMembershipEvent =
        ChannelMembershipEvent{ChannelMembershipEvent::Action::added, ada, {scout}};
    return m;
}

TEST(WorkspaceMessage, SevenRequiredKeysLoadAndWriteBackExactly) {
    const auto m = parseJson(kMinimal).get<WorkspaceMessage>();
    EXPECT_EQ(m.kind, WorkspaceMessage::Kind::system);
    EXPECT_TRUE(m.attachments.empty());
    EXPECT_EQ(m.author, std::nullopt);
    EXPECT_EQ(m.workedDuration, std::nullopt);
    EXPECT_EQ(m.authorization, std::nullopt);
    EXPECT_EQ(m.isStructured, std::nullopt);
    EXPECT_EQ(m.reactions, std::nullopt);
    EXPECT_EQ(m.isRenameEvent, std::nullopt);
    EXPECT_EQ(m.mentions, std::nullopt);
    // The text has the membership form, but nothing is derived while decoding.
    EXPECT_EQ(m.channelMembershipEvent, std::nullopt);

    // Absent fields must leave no key behind. Writing them as null would make this object larger
    // than the seven-key document and fail the comparison.
    const Json written = m;
    EXPECT_EQ(written, parseJson(kMinimal));
    EXPECT_EQ(roundTripped(m), m);
}

TEST(WorkspaceMessage, EveryFieldRoundTrips) {
    const auto m = fullMessage();
    const Json written = m;
    // Seven required keys plus eight optional ones.
    EXPECT_EQ(written.size(), 15u);
    EXPECT_EQ(written["timestamp"], 1700000000123);
    EXPECT_EQ(written["kind"], "authorization");
    EXPECT_EQ(written["channelMembershipEvent"]["action"], "added");
    EXPECT_EQ(roundTripped(m), m);
    // The round trip rebuilds the parts held apart from the message, so the hash has to depend on
    // their contents and not on where they live.
    EXPECT_EQ(std::hash<WorkspaceMessage>{}(roundTripped(m)), std::hash<WorkspaceMessage>{}(m));
}

// The authorization and the membership event are kept apart from the message (most messages
// have neither); a copy still has its own, and compares by what they hold.
TEST(WorkspaceMessage, ACopyOwnsItsAuthorizationAndMembershipEvent) {
    const auto m = fullMessage();
    auto copy = m;
    EXPECT_EQ(copy, m);
    // Both edits go through the copy. If it shared either part with m, the next two checks would
    // see the change in the original.
    copy.authorization->status = WorkspaceAuthorization::Status::required;
    copy.channelMembershipEvent->agents.clear();
    EXPECT_EQ(m.authorization->status, WorkspaceAuthorization::Status::authorized);
    EXPECT_EQ(m.channelMembershipEvent->agents.size(), 1u);
    EXPECT_NE(copy, m);
    // Assigns over a message that already holds its own parts, which is a different route from the
    // copy construction above.
    copy = m;
    EXPECT_EQ(copy, m);
    copy.authorization = std::nullopt;
    EXPECT_NE(copy, m);
    // Comparison must also cope with two messages that have neither part.
    EXPECT_EQ(WorkspaceMessage{}, WorkspaceMessage{});
}

TEST(WorkspaceMessage, NullIsAbsentAndEmptyListsStayDistinctFromAbsent) {
    const auto nulls = parseJson(patched(R"("author":null,"isStructured":null,"reactions":null)"))
                           .get<WorkspaceMessage>();
    // An explicit null on an optional key reads the same as leaving the key out.
    EXPECT_EQ(nulls, parseJson(kMinimal).get<WorkspaceMessage>());

    auto empty = nulls;
    empty.reactions = std::vector<MessageReaction>{};
    empty.mentions = std::vector<MessageMention>{};
    EXPECT_NE(empty, nulls);
    // The empty list is written as [], so reading it gives a present, empty list. Leaving it out
    // would turn it into an absent one.
    EXPECT_EQ(Json(empty)["reactions"], Json::array());
    const auto back = roundTripped(empty);
    ASSERT_TRUE(back.reactions.has_value());
    EXPECT_TRUE(back.reactions->empty());
    EXPECT_EQ(back, empty);

    // An optional flag has three states, and false must not collapse into absent on either
    // comparison or round trip.
    auto notStructured = nulls;
    notStructured.isStructured = false;
    EXPECT_NE(notStructured, nulls);
    EXPECT_EQ(roundTripped(notStructured).isStructured, false);
}

TEST(WorkspaceMessage, MalformedDocumentsFailNamingTheKey) {
    // Each row holds a label, the document and the start of the expected error. A fault inside a
    // nested object is named by outer key, colon, inner key, as in "author: avatarStyle"; for
    // faults inside the plain lists the rows ask for just the list's key. The row with both id and
    // channelID broken pins which one is reported first.
    const MalformedCase cases[] = {
        {"missing isSeeded", patched("", "isSeeded"), "isSeeded"},
        {"missing attachments", patched("", "attachments"), "attachments"},
        {"attachments not a list", patched(R"("attachments":{})"), "attachments"},
        {"kind with a capital", patched(R"("kind":"System")"), "kind"},
        {"null text", patched(R"("text":null)"), "text"},
        {"timestamp as text", patched(R"("timestamp":"yesterday")"), "timestamp"},
        {"id missing before channel", patched(R"("channelID":null)", "id"), "id"},
        {"author of unknown style",
         patched(R"("author":{"id":"0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01","name":"A","role":"",
                  "avatarStyle":"purple","presence":"online","isAgent":false})"),
         "author: avatarStyle"},
        {"attachment without addedAt",
         patched(R"("attachments":[{"id":"0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01","url":"file:///a",
                  "name":"a","kind":"file"}])"),
         "attachments"},
        {"authorization without status",
         patched(R"("authorization":{"provider":"p","agentName":"a","explanation":"e",
                  "resourceName":"r"})"),
         "authorization: status"},
        {"isStructured as text", patched(R"("isStructured":"true")"), "isStructured"},
        {"reaction without names", patched(R"("reactions":[{"emoji":"👍"}])"), "reactions"},
        {"mention with a bad id", patched(R"("mentions":[{"memberID":"x","name":"A"}])"),
         "mentions"},
        {"event with unknown action",
         patched(R"("channelMembershipEvent":{"action":"Added","actor":{},"agents":[]})"),
         "channelMembershipEvent: action"},
        {"event with a bad agent", patched(R"("channelMembershipEvent":{"action":"removed","actor":{
                  "id":"0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01","name":"A","role":"",
                  "avatarStyle":"blue","presence":"online","isAgent":false},"agents":[{}]})"),
         "channelMembershipEvent: agents"},
    };
    for (const auto& c : cases) {
        expectDecodingFails<WorkspaceMessage>(c);
        // The direct text path reports the same key.
        SCOPED_TRACE(c.what);
        try {
            (void)decodeWorkspaceMessages("[" + c.json + "]");
            // Reached when nothing was thrown, which means the text path accepted a malformed
            // document.
            ADD_FAILURE() << "text path decoded " << c.json;
        } catch (const DecodingError& e) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the rest of the detail is free to vary.
            EXPECT_EQ(e.detail().rfind(c.key, 0), 0u) << e.detail();
        }
    }
}

TEST(WorkspaceMessage, TextPathWritesAndReadsTheSameDocument) {
    auto odd = parseJson(kMinimal).get<WorkspaceMessage>();
    // The NUL is appended as a one-character string because a zero inside the literal would end it
    // there. The rest covers characters that need escaping and multi-byte UTF-8.
    odd.text = "quote \" backslash \\ tab \t nul " + std::string(1, '\0') + " é 🚀";
    odd.reactions = std::vector<MessageReaction>{};
    const std::vector<WorkspaceMessage> messages{fullMessage(), odd,
                                                 parseJson(kMinimal).get<WorkspaceMessage>()};
    const std::string text = encodeWorkspaceMessages(messages);
    EXPECT_EQ(parseJson(text), Json(messages));
    EXPECT_EQ(decodeWorkspaceMessages(text), messages);
    // Reads text produced by the other path, so the two must accept each other's output.
    EXPECT_EQ(decodeWorkspaceMessages(Json(messages).dump()), messages);
    EXPECT_TRUE(decodeWorkspaceMessages("[]").empty());
    EXPECT_THROW((void)decodeWorkspaceMessages("{}"), DecodingError);
    // The list breaks off after a comma; the parse failure must surface as a DecodingError too.
    EXPECT_THROW((void)decodeWorkspaceMessages("[" + std::string(kMinimal) + ","), DecodingError);
}

TEST(WorkspaceMessage, TextPathReadsMembersInAnyOrderAndKeepsTheLastOfRepeatedOnes) {
    // Members reversed, unknown ones between, and repeated names whose earlier values are
    // mistyped: both paths read the last of each, and agree.
    const auto message = fullMessage();
    const Json written = Json(message);
    // Begins with values of the wrong type for text and author. A decoder that rejected a value on
    // first sight would throw here, although a correct one follows later.
    std::string text = R"({"future":[1,{"x":null}],"text":5,"author":"nobody")";
    std::vector<std::string> members;
    for (const auto& [key, value] : written.items())
        members.push_back(Json(key).dump() + ":" + value.dump());
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        text += "," + *it;
    // The name kind now occurs three times: authorization from the reversed members, then prompt,
    // then authorization. Keeping the last one gives back the original message.
    text += R"(,"kind":"prompt","kind":"authorization"})";
    EXPECT_EQ(parseJson(text).get<WorkspaceMessage>(), message);
    EXPECT_EQ(decodeWorkspaceMessages("[" + text + "]"), std::vector{message});
}

// What is read back writes the very bytes it was read from, for every kind of message the demo
// workspace holds and a message with every field.
TEST(WorkspaceMessage, ListsWriteBackTheBytesTheyWereReadFrom) {
    std::vector<WorkspaceMessage> messages{fullMessage(),
                                           parseJson(kMinimal).get<WorkspaceMessage>()};
    const auto seed =
        WorkspaceSeed::make(timestampFromMillis(1700000000000), EnvironmentPolicy::unitTesting());
    for (const auto& [channel, list] : seed.messagesByChannel)
        messages.insert(messages.end(), list.begin(), list.end());
    // Two messages were added by hand, so passing this needs at least four from the seed and the
    // test cannot quietly run without them.
    ASSERT_GT(messages.size(), 5u);
    const std::string text = encodeWorkspaceMessages(messages);
    EXPECT_EQ(encodeWorkspaceMessages(decodeWorkspaceMessages(text)), text);
    EXPECT_EQ(Json(parseJson(text).get<std::vector<WorkspaceMessage>>()).dump(),
              Json(messages).dump());
}

TEST(WorkspaceMessage, OneBadMessageFailsTheWholeList) {
    const std::string list = "[" + std::string(kMinimal) + "," + patched("", "kind") + "]";
    EXPECT_THROW((void)parseJson(list).get<std::vector<WorkspaceMessage>>(), DecodingError);
    // The same message twice, id included, is accepted as two entries, which shows that the
    // failure above comes from the missing kind.
    const std::string good = "[" + std::string(kMinimal) + "," + kMinimal + "]";
    EXPECT_EQ(parseJson(good).get<std::vector<WorkspaceMessage>>().size(), 2u);
}

TEST(WorkspaceMessage, AListOfAnotherShapeIsADecodingError) {
    // Values that are not lists, then lists whose element is not an object. Both paths must report
    // these as DecodingError, so a caller has one exception type to catch.
    for (const char* text : {"5", "null", "\"x\"", "{}", "true", "[5]", "[[]]"}) {
        EXPECT_THROW((void)parseJson(text).get<std::vector<WorkspaceMessage>>(), DecodingError)
            << text;
        EXPECT_THROW((void)decodeWorkspaceMessages(text), DecodingError) << text;
    }
}

}  // namespace
}  // namespace velnor
