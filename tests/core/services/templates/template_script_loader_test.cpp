/*
 * Checks how script JSON becomes channels and how damaged scripts are refused. A helper wraps rows
 * in a small document, which is parsed under the expected template name "t"; the tests then read
 * the channels or catch a TemplateScriptError. Cast names are compared with live catalog values,
 * so recasting a role does not break them. Several tests deal with row order, where a mark on one
 * row or story order for a whole script relaxes the rule on times.
 */
#include <gtest/gtest.h>

#include "core/agents/agent_identity_catalog.h"
#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/template_script_loader.h"

namespace velnor {
namespace {

using Code = TemplateScriptError::Code;

// rows goes between the brackets as it stands, so it brings its own separating commas and may be
// empty. extra is placed in front of another key, so a non-empty value must end with a comma.
std::string document(std::string rows, std::string extra = "") {
    return R"({"format":1,"template":"t","names":{"client":"Acme"},)" + extra +
           R"("channels":[{"id":"c","name":"c","kind":"channel","rows":[)" + rows + "]}]}";
}

// The reference row for the order checks: day 2 at 9:00. It also holds three placeholder forms:
// full name by role, entry of the name table, and first name by role.
const std::string kPerson =
    R"({"id":"t/a-001","builder":"person","day":2,"at":"9:00","speaker":"{cast:Design lead}","text":"Hi {name:client}, {first:Design lead} here","gist":"greets"})";

// The second row follows 9:00 with 10:00 on the same day. As text "10:00" would sort before
// "9:00", so accepting it depends on comparing times as numbers.
TEST(TemplateScriptLoaderTest, ResolvesPlaceholdersThroughTheCastAndTheNameTable) {
    const auto channels = TemplateScriptLoader::parse(
        document(
            kPerson +
            R"(,{"id":"t/a-002","builder":"agent","day":2,"at":"10:00","speaker":"{coordinator}","text":"ok {{braces}}","worked":"Worked for 1 minute"})"),
        "t");
    ASSERT_EQ(channels.size(), 1u);
    ASSERT_EQ(channels[0].rows.size(), 2u);
    const auto* lead = HumanCastCatalog::memberWithRole("Design lead");
    const auto& human = std::get<OnboardingChatRow::HumanAuthor>(*channels[0].rows[0].author);
    EXPECT_EQ(human.name, lead->name);
    EXPECT_EQ(std::get<OnboardingChatRow::Text>(channels[0].rows[0].content).text,
              "Hi Acme, " + HumanCastCatalog::firstName(lead->name) + " here");
    EXPECT_EQ(std::get<OnboardingChatRow::AgentAuthor>(*channels[0].rows[1].author).name,
              AgentIdentityCatalog::coordinatorRosterName);
    EXPECT_EQ(std::get<OnboardingChatRow::Text>(channels[0].rows[1].content).text, "ok {braces}");
}

// One damaged script and the error it must raise. row is the reported place: a row id, a channel
// id, a position counted from 1 such as "c row #1" when the row has no id, or empty when the
// document itself is refused.
struct Damage {
    const char* what;
    std::string json;
    Code code;
    std::string row;
};

TEST(TemplateScriptLoaderTest, RefusesDamagedFilesNamingTheRow) {
    // The fields come last before the closing brace, so they must not end with a comma, unlike the
    // extra text given to document.
    const auto second = [](std::string fields) {
        return R"({"id":"t/a-002","builder":"agent","speaker":"GTM","text":"x",)" + fields + "}";
    };
    // The order cases are set against day 2 at 9:00. A higher day is refused, even in story order.
    // On the same day both 9:00 and 8:59 are refused, so time has to rise strictly. timeRunsBack
    // is refused where time does not run back within the day: at 9:30, or on day 1. The repeated
    // channel is named "d" but reported as "c", its id.
    const std::vector<Damage> cases{
        {"not json", "{", Code::malformed, ""},
        {"another template", R"({"format":1,"template":"u","channels":[]})", Code::wrongTemplate,
         ""},
        {"unknown format", R"({"format":2,"template":"t","channels":[]})", Code::malformed, ""},
        {"unknown top-level field", document("", R"("extra":1,)"), Code::malformed, ""},
        {"unknown row order", document("", R"("rowOrder":"random",)"), Code::malformed, ""},
        {"day rises in story order",
         document(kPerson + "," + second(R"("day":3,"at":"9:00")"), R"("rowOrder":"story",)"),
         Code::invalidRow, "t/a-002"},
        {"day rises", document(kPerson + "," + second(R"("day":3,"at":"9:00")")), Code::invalidRow,
         "t/a-002"},
        {"time repeats", document(kPerson + "," + second(R"("day":2,"at":"9:00")")),
         Code::invalidRow, "t/a-002"},
        {"time falls, compared as numbers",
         document(kPerson + "," + second(R"("day":2,"at":"8:59")")), Code::invalidRow, "t/a-002"},
        {"marked as running back but rises",
         document(kPerson + "," + second(R"("day":2,"at":"9:30","timeRunsBack":true)")),
         Code::invalidRow, "t/a-002"},
        {"marked as running back on a new day",
         document(kPerson + "," + second(R"("day":1,"at":"8:00","timeRunsBack":true)")),
         Code::invalidRow, "t/a-002"},
        {"bad clock", document(second(R"("day":2,"at":"09:00")")), Code::invalidRow, "t/a-002"},
        {"unknown builder", document(R"({"id":"t/a-009","builder":"poem","day":1,"at":"9:00"})"),
         Code::invalidRow, "t/a-009"},
        {"unknown field", document(second(R"("day":2,"at":"9:00","wroked":"x")")), Code::invalidRow,
         "t/a-002"},
        {"missing text",
         document(R"({"id":"t/a-003","builder":"person","day":1,"at":"9:00","speaker":"X"})"),
         Code::invalidRow, "t/a-003"},
        {"day as text", document(second(R"("day":"2","at":"9:00")")), Code::invalidRow, "t/a-002"},
        {"unknown role", document(second(R"("day":2,"at":"9:00","caption":"{cast:Astronaut}")")),
         Code::invalidRow, "t/a-002"},
        {"unknown name", document(second(R"("day":2,"at":"9:00","caption":"{name:nobody}")")),
         Code::invalidRow, "t/a-002"},
        {"unclosed placeholder", document(second(R"("day":2,"at":"9:00","caption":"{name")")),
         Code::invalidRow, "t/a-002"},
        {"repeated row id", document(kPerson + "," + kPerson), Code::invalidRow, "t/a-001"},
        {"no id", document(R"({"builder":"agent","day":1,"at":"9:00"})"), Code::invalidRow,
         "c row #1"},
        {"bad kind",
         R"({"format":1,"template":"t","channels":[{"id":"c","name":"c","kind":"room"}]})",
         Code::invalidChannel, "c"},
        {"repeated channel",
         R"({"format":1,"template":"t","channels":[{"id":"c","name":"c","kind":"channel"},{"id":"c","name":"d","kind":"group"}]})",
         Code::invalidChannel, "c"},
        {"table row not text",
         document(
             R"({"id":"t/a-004","builder":"table","speaker":"GTM","day":1,"at":"9:00","heading":"h","rows":[["a",1]]})"),
         Code::invalidRow, "t/a-004"},
        {"card pair of three",
         document(
             R"({"id":"t/a-005","builder":"card","day":1,"at":"9:00","kicker":"K","glyph":"doc.text","title":"T","headers":[["a","b","c"]],"body":"B","meta":[]})"),
         Code::invalidRow, "t/a-005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TemplateScriptLoader::parse(c.json, "t");
            // Reached when parse returns without throwing. The failure is recorded and the loop
            // goes on to the next case.
            ADD_FAILURE() << "accepted";
        } catch (const TemplateScriptError& e) {
            EXPECT_EQ(e.scriptCode(), c.code) << e.detail();
            EXPECT_EQ(e.row(), c.row) << e.detail();
        }
    }
}

TEST(TemplateScriptLoaderTest, KeepsARowMarkedAsRunningBackInPlace) {
    const auto third = [](const char* at) {
        return std::string(
                   R"({"id":"t/a-003","builder":"agent","speaker":"GTM","text":"z","day":2,"at":")") +
               at + R"("})";
    };
    const std::string back =
        R"({"id":"t/a-002","builder":"agent","speaker":"GTM","text":"y","day":2,"at":"8:30","timeRunsBack":true})";
    const auto channels =
        TemplateScriptLoader::parse(document(kPerson + "," + back + "," + third("9:10")), "t");
    ASSERT_EQ(channels[0].rows.size(), 3u);
    EXPECT_EQ(channels[0].rows[1].id, "t/a-002");
    EXPECT_EQ(channels[0].rows[1].clockTime, "8:30");
    // The row after it still follows the later time before it, not the one that ran back.
    EXPECT_THROW(
        TemplateScriptLoader::parse(document(kPerson + "," + back + "," + third("8:45")), "t"),
        TemplateScriptError);
}

TEST(TemplateScriptLoaderTest, AScriptInStoryOrderKeepsAnEarlierTimeLaterInItsDay) {
    const std::string earlier =
        R"(,{"id":"t/a-002","builder":"agent","day":2,"at":"8:30","speaker":"GTM","text":"x"})";
    // Story order lets 8:30 follow 9:00 on day 2 without a mark, and the rows stay as written.
    const auto channels =
        TemplateScriptLoader::parse(document(kPerson + earlier, R"("rowOrder":"story",)"), "t");
    ASSERT_EQ(channels[0].rows.size(), 2u);
    EXPECT_EQ(channels[0].rows[0].id, "t/a-001");
    EXPECT_EQ(channels[0].rows[1].clockTime, "8:30");
    // Naming clock order outright applies the same strict rule as leaving rowOrder out.
    EXPECT_THROW(
        TemplateScriptLoader::parse(document(kPerson + earlier, R"("rowOrder":"clock",)"), "t"),
        TemplateScriptError);
}

// The hour runs from 0 to 23 without a leading zero, and the minutes are two digits from 00 to 59.
TEST(TemplateScriptLoaderTest, ReadsOnlyScriptClockTimes) {
    // "0:00" gives zero minutes but must still count as present, so callers have to test the
    // optional itself and not the number in it.
    for (const char* good : {"0:00", "8:14", "14:50", "23:59"})
        EXPECT_TRUE(TemplateScriptLoader::scriptMinutes(good)) << good;
    for (const char* bad : {"", "8", "08:14", "24:00", "8:60", "8:1", "8:144", ":30", "a:bc"})
        EXPECT_FALSE(TemplateScriptLoader::scriptMinutes(bad)) << bad;
    // Nine hours of 60 minutes plus 31 make 571.
    EXPECT_EQ(TemplateScriptLoader::scriptMinutes("9:31"), 571);
}

}  // namespace
}  // namespace velnor
