/*
 * Compares the one-pass reader for message lists with the strict document reader on the same
 * texts. A case goes through streamed, which gives nothing when the pass leaves the text, through
 * throughDocument, which gives nothing when decoding fails, and through decodeWorkspaceMessages,
 * which must agree with the second. Many cases bend one well-formed message by adding members at
 * its end or by swapping its author. Authors read earlier are kept between calls, so a result
 * could depend on what was read before, and some tests repeat texts for that reason. The closing
 * assertions fix at compile time which records may be created without being zeroed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/workspace_message.h"
#include "core/platform/json/json_stream.h"

// Message lists decode in one pass over the text, and whatever that pass does not read itself
// goes to the strict document reader. The pass may only ever accept what the document accepts,
// reading it to the same records; these cases pin that, and that the everyday forms stay on the
// one pass.

namespace velnor {
namespace {

// Written without blanks between tokens. The code below cuts and searches this text as plain
// bytes, so its last byte must stay the closing brace and kAuthor must occur in it byte for byte.
const std::string kMessage =
    R"({"id":"0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01","channelID":"9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C",)"
    R"("author":{"id":"B14001F4-F295-4B81-BE36-137B6BDE7247","name":"Ada","role":"Lead",)"
    R"("avatarStyle":"coral","presence":"online","isAgent":false},"text":"Plan ready",)"
    R"("timestamp":1700000000000,"kind":"message","attachments":[{"id":)"
    R"("8A68D447-DAF4-48F9-928B-6FFD62188B39","url":"file:///tmp/plan.pdf","name":"plan.pdf",)"
    R"("kind":"file","byteCount":2048,"addedAt":1700000000000}],"isSeeded":false,)"
    R"("reactions":[{"emoji":"👍","names":"Ada"}]})";
const std::string kAuthor =
    R"({"id":"B14001F4-F295-4B81-BE36-137B6BDE7247","name":"Ada","role":"Lead",)"
    R"("avatarStyle":"coral","presence":"online","isAgent":false})";

// The message with `extra` members added at its end (before its closing brace).
std::string with(const std::string& extra) {
    // Drops the closing brace, appends the new members, then closes message and list again. The
    // added members follow the original ones, so one that repeats a name such as "text" is the
    // later of the two.
    return "[" + kMessage.substr(0, kMessage.size() - 1) + "," + extra + "}]";
}

// No value means that the pass gave the text up, which is no verdict on it: the document may still
// accept it. Whatever had been read into out by then is dropped.
std::optional<std::vector<WorkspaceMessage>> streamed(JsonText text) {
    std::vector<WorkspaceMessage> out;
    if (!readJsonStream(text, [&](JsonStreamValue& root) { readJson(root, out); }))
        return std::nullopt;
    return out;
}

// Both the parse and the decoding into records may throw, and either failure becomes no value, so
// bad syntax and a missing required member look alike here.
std::optional<std::vector<WorkspaceMessage>> throughDocument(std::string_view text) {
    try {
        const JsonDocument document = JsonDocument::parse(text);
        std::vector<WorkspaceMessage> out;
        decodeJsonValue(document.root(), out);
        return out;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// The two answers are separate: a text that the pass leaves may be accepted or refused by the
// document. The pairing of reads with refuses stands in no case, as it would break the rule under
// test.
enum class Pass { reads, leaves };
enum class Document { accepts, refuses };

struct Case {
    const char* what;
    std::string text;
    Pass pass;
    Document document;
};

// The one pass reads the text or leaves it as `c` says, and the list reads as the document reads
// it, errors included, also read where it lies with room behind it holding what could close or
// continue it: the bytes after a text are no part of it.
void expectTheDocumentsAnswer(const Case& c) {
    SCOPED_TRACE(c.what);
    const auto fast = streamed(c.text);
    const auto strict = throughDocument(c.text);
    EXPECT_EQ(fast.has_value(), c.pass == Pass::reads);
    EXPECT_EQ(strict.has_value(), c.document == Document::accepts);
    if (fast) {
        // An empty strict never equals a fast that holds records, so a text read by the pass and
        // refused by the document fails here, whatever the case claims.
        EXPECT_EQ(fast, strict);
    }
    try {
        // If the call returns although the document refused, strict is empty and the comparison
        // fails; if it throws, strict has to be empty.
        EXPECT_EQ(decodeWorkspaceMessages(c.text), strict);
    } catch (const DecodingError&) {
        EXPECT_FALSE(strict.has_value());
    }
    // Each byte could mislead a reader that looks beyond the end: a bracket would complete an
    // unclosed list, a 1 would lengthen a number, a quote would end a cut string.
    for (const char junk : {']', '}', '"', ',', '1', '\0'}) {
        SCOPED_TRACE(junk);
        const std::string buffer = c.text + std::string(80, junk);
        // The view covers the text alone, while the second argument gives the size of the whole
        // buffer, 80 bytes more. The view points into buffer, which has to live until both reads
        // below are done.
        const JsonText inPlace(std::string_view(buffer).substr(0, c.text.size()), buffer.size());
        EXPECT_EQ(streamed(inPlace), fast);
        try {
            EXPECT_EQ(decodeWorkspaceMessages(inPlace), strict);
        } catch (const DecodingError&) {
            EXPECT_FALSE(strict.has_value());
        }
    }
}

// nested(2) gives [[1]]. The brackets always match, so depth is the only thing in such a value
// that can get it refused.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(MessageListStream, ReadsOnlyWhatTheDocumentAcceptsAndToTheSameRecords) {
    // Each two-character token is split after its first character, so a quote and its colon end up
    // with blanks between them. None of the tokens occurs inside a string value of kMessage, so
    // the blanks fall outside the strings and the records stay the same. The search goes on behind
    // each replacement.
    std::string pretty = kMessage;
    for (const char* token : {"\":", ",\"", "{\""}) {
        const std::string spaced = std::string(token).insert(1, " \n\t ");
        for (std::size_t at = 0; (at = pretty.find(token, at)) != std::string::npos;
             at += spaced.size())
            pretty.replace(at, 2, spaced);
    }
    // A case that is left but accepted marks a limit of the pass, not of the document.
    // 9223372036854775807, the greatest signed 64-bit integer, is read, and one more is left; a
    // value nested 100 deep is left and accepted, one nested 600 deep is refused. A mistyped
    // isSeeded before a correct one is left too, although the document, for which the last of two
    // equal names counts, accepts it.
    const Case cases[] = {
        {"a message", "[" + kMessage + "]", Pass::reads, Document::accepts},
        {"whitespace around every token", " [ " + pretty + " ]\n", Pass::reads, Document::accepts},
        {"members out of order",
         R"([{"isSeeded":true,"attachments":[],"kind":"system",)"
         R"("timestamp":5,"text":"t","channelID":)"
         R"("9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C","id":)"
         R"("0F8E3C55-8E0B-4E43-A1B5-3B7C2B2A9D01"}])",
         Pass::reads, Document::accepts},
        {"escapes in a string", with(R"("workedDuration":"a\"b\\c\nd\u00e9\ud83d\ude80")"),
         Pass::reads, Document::accepts},
        {"unknown members of every kind",
         with(R"("future":[1,-0,2.5e3,true,false,null,"x\n",{"":{}},[]],"":0)"), Pass::reads,
         Document::accepts},
        {"an escaped NUL and a surrogate pair", with(R"("text":"a\u0000b\uD83D\uDE80\/")"),
         Pass::reads, Document::accepts},
        {"escapes ending the first and starting the second eight bytes",
         with(R"("workedDuration":"1234567\t","text":"12345678\n")"), Pass::reads,
         Document::accepts},
        {"a lone high surrogate", with(R"("text":"\ud83d")"), Pass::leaves, Document::refuses},
        {"a lone low surrogate", with(R"("text":"\ude80x")"), Pass::leaves, Document::refuses},
        {"a cut escape", with(R"("text":"\u00e")"), Pass::leaves, Document::refuses},
        // The surrogate ranges at each bound, in either case: a lone half is refused by both,
        // a pair at the bounds reads, and the code units beside the ranges are plain characters.
        {"a lone low surrogate at its first unit", with(R"("text":"\udc00")"), Pass::leaves,
         Document::refuses},
        {"a lone low surrogate in capitals", with(R"("text":"\uDC00")"), Pass::leaves,
         Document::refuses},
        {"a lone low surrogate at its last unit", with(R"("text":"\udfff")"), Pass::leaves,
         Document::refuses},
        {"a lone high surrogate at its first unit", with(R"("text":"\ud800")"), Pass::leaves,
         Document::refuses},
        {"a lone high surrogate at its last unit", with(R"("text":"\udbff")"), Pass::leaves,
         Document::refuses},
        {"a high surrogate before a unit above the low ones", with(R"("text":"\ud800\ue000")"),
         Pass::leaves, Document::refuses},
        {"a high surrogate before a unit below the low ones", with(R"("text":"\udbff\udbff")"),
         Pass::leaves, Document::refuses},
        {"the first pair", with(R"("text":"\ud800\udc00")"), Pass::reads, Document::accepts},
        {"the last pair", with(R"("text":"\uDBFF\uDFFF")"), Pass::reads, Document::accepts},
        {"a pair of first high and last low", with(R"("text":"\ud800\udfff")"), Pass::reads,
         Document::accepts},
        {"a pair of last high and first low", with(R"("text":"\udbff\udc00")"), Pass::reads,
         Document::accepts},
        {"the units beside the surrogates", with(R"("text":"\ud7ff\ue000")"), Pass::reads,
         Document::accepts},
        {"the ends of 64 bits and numbers of every form",
         with(R"("x":[9223372036854775807,-9223372036854775808,0.5,-1.25e-3,1E+2,0e0,)"
              R"(12345678901234567,1.7976931348623157e308])"),
         Pass::reads, Document::accepts},
        {"an integer just beyond 64 signed bits", with(R"("x":9223372036854775808)"), Pass::leaves,
         Document::accepts},
        {"a number below a double's least", with(R"("x":1e-400)"), Pass::leaves, Document::accepts},
        {"an atom run into a string", with(R"("x":true"y")"), Pass::leaves, Document::refuses},
        {"a number run into a letter", with(R"("x":12345678x)"), Pass::leaves, Document::refuses},
        {"a date run into a sign", with(R"("timestamp":1700000000000-1)"), Pass::leaves,
         Document::refuses},
        {"a lone minus", with(R"("x":-)"), Pass::leaves, Document::refuses},
        {"a fraction without digits", with(R"("x":1.)"), Pass::leaves, Document::refuses},
        {"an exponent without digits", with(R"("x":1e+)"), Pass::leaves, Document::refuses},
        {"repeated names: the last counts", with(R"("text":"again","isSeeded":true)"), Pass::reads,
         Document::accepts},
        {"an optional repeated as null", with(R"("reactions":null)"), Pass::reads,
         Document::accepts},
        {"a required repeated as null", with(R"("text":null)"), Pass::leaves, Document::refuses},
        {"an earlier mistyped value of a repeated name", with(R"("isSeeded":"no","isSeeded":true)"),
         Pass::leaves, Document::accepts},
        {"a date with a fraction", with(R"("timestamp":1700000000000.5)"), Pass::reads,
         Document::accepts},
        {"a byte count of -0",
         with(R"("attachments":[{"id":"8A68D447-DAF4-48F9-928B-6FFD62188B39",)"
              R"("url":"file:///a","name":"a","kind":"file","byteCount":-0,)"
              R"("addedAt":1}])"),
         Pass::reads, Document::accepts},
        {"a byte count with a fraction",
         with(R"("attachments":[{"id":)"
              R"("8A68D447-DAF4-48F9-928B-6FFD62188B39","url":)"
              R"("file:///a","name":"a","kind":"file",)"
              R"("byteCount":1.0,"addedAt":1}])"),
         Pass::leaves, Document::refuses},
        {"an escaped unknown name", with(R"("\u0078":1)"), Pass::leaves, Document::accepts},
        {"an escaped known name", with(R"("\u0074ext":"other")"), Pass::leaves, Document::accepts},
        {"an unknown integer beyond 64 bits", with(R"("x":123456789012345678901234567890)"),
         Pass::leaves, Document::accepts},
        {"a date beyond 64 bits", with(R"("timestamp":123456789012345678901234567890)"),
         Pass::leaves, Document::refuses},
        {"an unknown value nested 100 deep", with("\"x\":" + nested(100)), Pass::leaves,
         Document::accepts},
        {"an unknown value nested 600 deep", with("\"x\":" + nested(600)), Pass::leaves,
         Document::refuses},
        {"missing comma in an unknown array", with(R"("x":[1 2])"), Pass::leaves,
         Document::refuses},
        {"missing colon in an unknown object", with(R"("x":{"a" 1})"), Pass::leaves,
         Document::refuses},
        {"trailing comma in an unknown array", with(R"("x":[1,])"), Pass::leaves,
         Document::refuses},
        {"a colon after a known string", with(R"("text":"a":"b")"), Pass::leaves,
         Document::refuses},
        {"a bracket after a string in an unknown object", with(R"("":{"":"":]})"), Pass::leaves,
         Document::refuses},
        {"a cut atom", with(R"("x":tru)"), Pass::leaves, Document::refuses},
        {"a bad escape", with(R"("x":"\q")"), Pass::leaves, Document::refuses},
        {"a leading zero", with(R"("x":01)"), Pass::leaves, Document::refuses},
        {"a number beyond a double", with(R"("x":1e400)"), Pass::leaves, Document::refuses},
        {"an unknown name with a bad escape", with(R"("\x":1)"), Pass::leaves, Document::refuses},
        {"a raw control character", with("\"x\":\"a\x01\""), Pass::leaves, Document::refuses},
        {"invalid UTF-8", with("\"x\":\"\xC3\x28\""), Pass::leaves, Document::refuses},
        {"a NUL after the document", "[" + kMessage + "]" + std::string(1, '\0'), Pass::leaves,
         Document::refuses},
        {"a token after the document", "[" + kMessage + "] 1", Pass::leaves, Document::refuses},
        {"a closer after the document", "[" + kMessage + "]]", Pass::leaves, Document::refuses},
        {"an unclosed list", "[" + kMessage, Pass::leaves, Document::refuses},
        {"an unclosed message", "[" + kMessage.substr(0, kMessage.size() - 1), Pass::leaves,
         Document::refuses},
        {"a list closed by a brace", "[" + kMessage + "}", Pass::leaves, Document::refuses},
        {"a byte-order mark", "\xEF\xBB\xBF[" + kMessage + "]", Pass::leaves, Document::refuses},
        {"an object for a list", kMessage, Pass::leaves, Document::refuses},
        {"a scalar document", "\"x\"", Pass::leaves, Document::refuses},
        {"an empty text", "", Pass::leaves, Document::refuses},
    };
    for (const auto& c : cases)
        expectTheDocumentsAnswer(c);
}

// Each message carries its author, and an author written as one read before is taken from it
// instead of read again: only bytes that are exactly an earlier author's may be, so any change in
// them, anywhere, reads (or fails) as the document says.
TEST(MessageListStream, AnAuthorWrittenAsAnEarlierOneReadsAsTheDocumentReadsIt) {
    // With no match, find would yield npos and replace would throw std::out_of_range, so the test
    // stops here first if the two constants drift apart.
    ASSERT_NE(kMessage.find(kAuthor), std::string::npos);
    // replace returns a reference to the local message, but the lambda returns a std::string by
    // value, so the text is copied out before message is destroyed.
    const auto withAuthor = [&](const std::string& other) {
        std::string message = kMessage;
        return message.replace(message.find(kAuthor), kAuthor.size(), other);
    };
    // Changes the first occurrence of from inside the author and puts the result into a message.
    // from must occur in kAuthor, or replace throws.
    const auto replaced = [&](std::string from, std::string to) {
        return withAuthor(std::string(kAuthor).replace(kAuthor.find(from), from.size(), to));
    };
    // Differs from kAuthor in the first letter of its id, B to C, and nowhere else.
    const std::string other = replaced("B14001F4", "C14001F4");
    const std::string list = "[" + kMessage + "," + other + "," + kMessage + "," + other + "]";
    // kMessage stands first in each list, so its author has been read by the time the changed one
    // comes. "The same head" means that the two agree from the opening brace up to the change:
    // with "away" for "online", the id, name, role and style still match, and a comparison that
    // stopped early would give the wrong presence. The escaped role spells "Lead" in other bytes,
    // so the records are equal although the texts are not.
    const Case cases[] = {
        {"two authors taking turns", list, Pass::reads, Document::accepts},
        {"the same head, another presence", "[" + kMessage + "," + replaced("online", "away") + "]",
         Pass::reads, Document::accepts},
        {"the same head, an escape further on",
         "[" + kMessage + "," + replaced("\"Lead\"", "\"L\\u0065ad\"") + "]", Pass::reads,
         Document::accepts},
        {"the same author, blanks around it",
         "[" + kMessage + "," + withAuthor(" " + kAuthor + " \n") + "]", Pass::reads,
         Document::accepts},
        {"the same head, a name repeated in it",
         "[" + kMessage + "," + replaced("\"isAgent\"", "\"name\":\"Bo\",\"isAgent\"") + "]",
         Pass::reads, Document::accepts},
        {"the same head, a member missing",
         "[" + kMessage + "," + replaced(",\"isAgent\":false", "") + "]", Pass::leaves,
         Document::refuses},
        {"the same head, a comma missing further on",
         "[" + kMessage + "," + replaced(",\"role\"", "\"role\"") + "]", Pass::leaves,
         Document::refuses},
        {"the same head, a bracket after a string",
         "[" + kMessage + "," + replaced("\"Lead\"", "\"Lead\":]") + "]", Pass::leaves,
         Document::refuses},
        // Also read in place with a closing brace behind it, which would complete the author.
        {"the text ending just before a repeated author's closing brace",
         "[" + kMessage + "," + kMessage.substr(0, kMessage.find(kAuthor) + kAuthor.size() - 1),
         Pass::leaves, Document::refuses},
        {"a repeated author in a message left to the document",
         "[" + kMessage + "," + std::string(kMessage).insert(1, R"("\u0078":1,)") + "]",
         Pass::leaves, Document::accepts},
    };
    for (int round = 0; round < 2; ++round)  // the second round finds every author kept
        for (const auto& c : cases)
            expectTheDocumentsAnswer(c);
    const auto messages = decodeWorkspaceMessages(list);
    ASSERT_EQ(messages.size(), 4u);
    // Entries 0 and 2 share one author, 1 and 3 the other, so an author wrongly taken from the
    // entry just before would show.
    EXPECT_EQ(messages[2].author, messages[0].author);
    EXPECT_NE(messages[1].author, messages[0].author);
    EXPECT_EQ(messages[3].author, messages[1].author);
    EXPECT_EQ(messages, throughDocument(list));
}

// An author kept from a shallow list is no way past the depth the one pass reads to.
TEST(MessageListStream, AKeptAuthorNestedPastTheDepthIsLeftToTheDocument) {
    // Reads members out of arrays nested in any shape, since a message holds its author at one
    // fixed depth and this test has to choose the depth.
    const auto readAll = [](std::string_view text) {
        std::vector<WorkspaceMember> members;
        // A std::function, because the lambda calls itself through the captured name, which a
        // variable declared auto could not do in its own initialiser.
        std::function<void(JsonStreamValue&)> descend = [&](JsonStreamValue& v) {
            // The first byte decides: an opening bracket is walked into, anything else is read as
            // a member.
            if (*v.writtenStart() != '[')
                return readJson(v, members.emplace_back());
            JsonStreamArray elements = v.array();
            JsonStreamValue element;
            while (elements.next(element))
                descend(element);
        };
        return readJsonStream(text, descend) ? std::optional(members) : std::nullopt;
    };
    const auto nestedAuthor = [&](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') + kAuthor +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    std::string shallow;  // enough for the author to be kept, whatever was read before
    for (int i = 0; i < 40; ++i)
        shallow += kAuthor + ",";
    // The outer array, 62 further arrays and the author object make 64 levels, which the pass
    // still reads. The 40 shallow copies and the nested one give 41 members.
    EXPECT_EQ(readAll("[" + shallow + nestedAuthor(62) + "]")->size(), 41u);
    // One more array makes the author object level 65. Its bytes equal those of the kept author,
    // so this fails if the shortcut for repeated authors does not count the level of the object it
    // skips.
    EXPECT_FALSE(readAll("[" + shallow + nestedAuthor(63) + "]"));
}

// A list is read into as many elements as the text holds, whatever list was read before it.
TEST(MessageListStream, AListHoldsRoomForItsOwnMessagesOnly) {
    std::string many = "[";
    // The comma goes before each message but the first, as the list must not begin or end with
    // one.
    for (int i = 0; i < 200; ++i)
        many += (i ? "," : "") + kMessage;
    many += "]";
    ASSERT_EQ(decodeWorkspaceMessages(many).size(), 200u);
    const auto few = decodeWorkspaceMessages("[" + kMessage + "," + kMessage + "]");
    ASSERT_EQ(few.size(), 2u);
    // A capacity taken over from the preceding list of 200 would fail here. Up to 4 is allowed for
    // two messages, so the vector need not fit exactly.
    EXPECT_LE(few.capacity(), 4u);
}

// A document left to the strict reader says what the strict reader says.
TEST(MessageListStream, ALeftTextFailsWithTheDocumentsOwnDetail) {
    // The first text is well-formed JSON with null for a required member, the second breaks the
    // syntax, so both kinds of failure are compared.
    for (const std::string& text : {with(R"("text":null)"), with(R"("x":[1 2])")}) {
        std::string detail;
        try {
            const JsonDocument document = JsonDocument::parse(text);
            std::vector<WorkspaceMessage> out;
            decodeJsonValue(document.root(), out);
        } catch (const DecodingError& e) {
            detail = e.detail();
        }
        // detail stays empty if the document accepts the text, and then there would be no failure
        // to compare with below.
        ASSERT_FALSE(detail.empty());
        try {
            (void)decodeWorkspaceMessages(text);
            ADD_FAILURE() << text;
        } catch (const DecodingError& e) {
            // The whole text has to match, so a caller cannot tell from the error that another
            // reader tried first.
            EXPECT_EQ(e.detail(), detail);
        }
    }
}

// The elements of a list are default-initialised where that leaves them whole, sparing the
// zeroing of each: the records of a message are, and a record with a member lacking an
// initialiser is not, so it is value-initialised still.
struct Tally {
    // Default initialisation leaves this int at an indeterminate value, so an element made that
    // way would not be whole; name by itself would start out empty.
    int count;
    std::string name;
};
// These stop the build when one of the five records no longer qualifies, for instance after
// gaining an int without an initialiser. Giving the new member an initialiser keeps the record
// whole.
static_assert(json_stream_detail::WholeWhenDefaultInitialised<WorkspaceMessage>);
static_assert(json_stream_detail::WholeWhenDefaultInitialised<WorkspaceMember>);
static_assert(json_stream_detail::WholeWhenDefaultInitialised<WorkspaceAttachment>);
static_assert(json_stream_detail::WholeWhenDefaultInitialised<MessageReaction>);
static_assert(json_stream_detail::WholeWhenDefaultInitialised<MessageMention>);
static_assert(!json_stream_detail::WholeWhenDefaultInitialised<Tally>);
// std::string is turned down as well, although its default constructor leaves it empty and usable,
// so a false here does not prove that a type has an unset member.
static_assert(!json_stream_detail::WholeWhenDefaultInitialised<std::string>);

}  // namespace
}  // namespace velnor
