#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/platform/json/json_document.h"
#include "core/platform/json/json_members.h"
#include "core/platform/json/json_thread_buffers.h"
#include "core/platform/json/json_writer.h"

namespace velnor {
namespace {

TEST(JsonDocument, ReadsValuesStrictly) {
    const std::string text =
        R"( {"a": [1, -2, 3.5, 1e2, true, false, null], "s": "x\"\\\/\b\f\n\r\t\u00e9\ud83d\ude80",
            "plain": "héllo", "big": 18446744073709551616, "o": {}, "a": "last"} )";
    const auto doc = JsonDocument::parse(text);
    const JsonValue root = doc.root();
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root.size(), 6u);
    EXPECT_EQ(root.find("a")->stringValue(), "last");  // the last duplicate wins
    EXPECT_EQ(root.find("s")->stringValue(), "x\"\\/\b\f\n\r\té🚀");
    EXPECT_EQ(root.find("plain")->stringValue(), "héllo");
    EXPECT_EQ(root.find("big")->type(), JsonValue::Type::floating);
    EXPECT_EQ(root.find("o")->size(), 0u);
    EXPECT_FALSE(root.find("missing"));
    EXPECT_THROW((void)required<std::int64_t>(root, "big"), DecodingError);

    const auto list = JsonDocument::parse("[1,-2,3.5,1e2,true,null]");
    std::vector<JsonValue::Type> types;
    for (const JsonValue v : list.root())
        types.push_back(v.type());
    using T = JsonValue::Type;
    EXPECT_EQ(types,
              (std::vector{T::integer, T::integer, T::floating, T::floating, T::boolean, T::null}));
}

TEST(JsonDocument, FindsMembersByNameOnly) {
    // Nested members of the same name are not duplicates; repeated names anywhere in the list
    // still leave the last one.
    const auto doc = JsonDocument::parse(
        R"({"a": 1, "x": {"a": 2}, "y": [{"a": 3}], "b": 4, "": 5, "b": 6, "axb": 7})");
    const JsonValue root = doc.root();
    EXPECT_EQ(root.find("a")->integerValue(), 1);
    EXPECT_EQ(root.find("x")->find("a")->integerValue(), 2);
    EXPECT_EQ(root.find("b")->integerValue(), 6);
    EXPECT_EQ(root.find("")->integerValue(), 5);
    EXPECT_EQ(root.find("axb")->integerValue(), 7);
    EXPECT_FALSE(root.find("ayb"));  // same length, first and last letter
    EXPECT_FALSE(root.find("A"));
}

TEST(JsonDocument, GatheredMembersAnswerAsFindDoes) {
    std::string many = "{";
    for (int i = 0; i < 40; ++i)
        many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += "\"k3\":-3}";
    const std::string documents[] = {
        R"({"a": 1, "x": {"a": 2}, "y": [{"a": 3}], "b": 4, "": 5, "b": 6, "axb": 7})",
        R"({"b": 1, "a": 2, "c": null, "d": 3})", R"({})",
        many,  // more members than are gathered
    };
    const char* keys[] = {"a", "b", "", "axb", "ayb", "A", "c", "d", "x", "k3", "k39", "k40"};
    for (const auto& text : documents) {
        const auto doc = JsonDocument::parse(text);
        const JsonMembers members(doc.root());
        // Asked twice over, in and out of the members' order.
        for (int round = 0; round < 2; ++round) {
            for (const char* key : keys) {
                const auto expected = doc.root().find(key);
                const auto found = members.find(key);
                ASSERT_EQ(found != nullptr, expected.has_value()) << text << " " << key;
                if (found && found->type() == JsonValue::Type::integer) {
                    EXPECT_EQ(found->integerValue(), expected->integerValue()) << key;
                }
            }
        }
    }
    const auto doc = JsonDocument::parse(R"({"n": null, "s": "x"})");
    const JsonMembers members(doc.root());
    EXPECT_EQ(optional<std::string>(members, "n"), std::nullopt);
    EXPECT_EQ(required<std::string>(members, "s"), "x");
    try {
        (void)required<std::string>(members, "n");
        ADD_FAILURE() << "a null required field was read";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail(), "n: missing");
    }
    EXPECT_THROW((void)required<std::int64_t>(members, "s"), DecodingError);
}

// Each thread hands the buffers of a document it let go to the next one it parses: a document
// still held keeps its own.
TEST(JsonDocument, DocumentsKeepTheirValuesWhileOthersComeAndGo) {
    auto held = JsonDocument::parse(R"({"name": "first", "list": [1, 2, 3]})");
    for (int i = 0; i < 3; ++i) {
        const auto other = JsonDocument::parse(R"({"name": "other document, somewhat longer"})");
        EXPECT_EQ(other.root().find("name")->stringValue(), "other document, somewhat longer");
    }
    const std::string large = "[\"" + std::string(1 << 20, 'x') + "\"]";
    { const auto big = JsonDocument::parse(large); }
    auto replaced = JsonDocument::parse(R"("to be replaced")");
    replaced = JsonDocument::parse(R"({"name": "moved in"})");
    EXPECT_EQ(held.root().find("name")->stringValue(), "first");
    EXPECT_EQ(held.root().find("list")->size(), 3u);
    EXPECT_EQ(replaced.root().find("name")->stringValue(), "moved in");
    releaseJsonThreadBuffers();
    EXPECT_EQ(held.root().find("name")->stringValue(), "first");
    EXPECT_EQ(JsonDocument::parse("[1]").root().size(), 1u);
}

// A document held by something of the thread's own that outlives the thread's buffers at its exit
// is let go without them.
TEST(JsonDocument, ADocumentLetGoAsItsThreadEndsKeepsItsTapeToItself) {
    std::thread([] {
        struct Holder {
            std::optional<JsonDocument> document;
        };
        thread_local Holder holder;  // before the buffers, so it goes after them
        holder.document.emplace(JsonDocument::parse(R"({"a": [1, 2]})"));
        EXPECT_EQ(holder.document->root().find("a")->size(), 2u);
    }).join();
}

TEST(JsonDocument, ReadsSpecialBytesAtAnyPlaceInLongStrings) {
    const std::pair<std::string, std::string> specials[] = {
        {"\\\"", "\""}, {"\\n", "\n"}, {"é", "é"}, {"\\u00e9", "é"}, {"🚀", "🚀"}};
    for (std::size_t at = 0; at < 20; ++at) {
        for (const auto& [written, read] : specials) {
            const std::string before(at, 'a');
            const std::string after(at % 7 + 9, 'b');
            const std::string text = "\"" + before + written + after + "\"";
            const auto doc = JsonDocument::parse(text);
            EXPECT_EQ(doc.root().stringValue(), before + read + after) << at << " " << written;
        }
        const std::string bad[] = {"\x01", "\x1f", "\xC3(", "\xED\xA0\x80"};
        for (const auto& raw : bad)
            EXPECT_THROW(JsonDocument::parse("\"" + std::string(at, 'a') + raw + "bbbbbbbbb\""),
                         DecodingError)
                << at;
    }
}

TEST(JsonDocument, RejectsEverythingThatIsNotJson) {
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const std::string cases[] = {
        "",
        " ",
        "[1,]",
        "{\"a\":1,}",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "NaN",
        "[Infinity]",
        "// c\n[]",
        "[1] x",
        "{\"a\" 1}",
        "{a:1}",
        "['a']",
        "\"tab\there\"",
        "\"\\x\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"\\u12\"",
        "\"open",
        "\"\xC3\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xFF\"",
        "tru",
        "nul",
        deep,
    };
    for (const auto& text : cases)
        EXPECT_THROW((void)JsonDocument::parse(text), DecodingError) << text;
    const std::string shallow = std::string(500, '[') + std::string(500, ']');
    EXPECT_NO_THROW((void)JsonDocument::parse(shallow));
}

TEST(JsonDocument, NumbersBeyondADoubleAreErrors) {
    const std::string bad[] = {"1e400", "[-1e400]", R"({"a":2E1211})", "1" + std::string(400, '0')};
    for (const auto& text : bad)
        EXPECT_THROW((void)JsonDocument::parse(text), DecodingError) << text;
    EXPECT_EQ(JsonDocument::parse("1e308").root().numberValue(), 1e308);
}

TEST(JsonDocument, BytesAfterTheDocumentAreAnError) {
    using namespace std::string_literals;
    for (const std::string& bad : {"{\"a\":1}\0garbage"s, "{\"a\":1}\0"s, "[1] \0"s})
        EXPECT_THROW((void)JsonDocument::parse(bad), DecodingError) << bad;
    // Nor is an empty view with no text behind it a document.
    EXPECT_THROW((void)JsonDocument::parse(std::string_view()), DecodingError);
}

TEST(JsonWriter, EscapesAndAlwaysWritesValidJson) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.key("s");
    w.string(std::string("q\" b\\ nl\n c\x01 nul") + '\0' + " é \xFF end \xE2\x82");
    w.key("n");
    w.integer(-9223372036854775807 - 1);
    w.key("list");
    w.beginArray();
    w.boolean(true);
    w.null();
    w.beginObject();
    w.endObject();
    w.endArray();
    w.endObject();
    const Json parsed = parseJson(out);
    EXPECT_EQ(parsed["s"], std::string("q\" b\\ nl\n c\x01 nul") + '\0' +
                               " é \xEF\xBF\xBD end \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(parsed["n"], std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parsed["list"], Json::parse("[true,null,{}]"));
    EXPECT_EQ(JsonDocument::parse(out).root().find("s")->stringValue(),
              parsed["s"].get<std::string>());
}

}  // namespace
}  // namespace velnor
