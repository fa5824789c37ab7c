#include "core/agents/policy/agent_request_signals.h"

#include <gtest/gtest.h>

#include "core/agents/policy/policy_json.h"
#include "core/agents/policy/request_text.h"
#include "tests/core/agents/policy/policy_fixtures.h"

namespace velnor {
namespace {

using namespace policy_test;

class AgentRequestScannerTest : public ::testing::Test {
  protected:
    AgentIdentityRegistry registry{std::vector<AgentIdentity>{
        agent(1, "Soline").roster("solres").title("Research Lead"),
        agent(2, "Mara").title("Data Analyst").department("Marketing"),
        agent(3, "Q").department("Design").title("UX"),
    }};

    AgentRequestSignals scan(std::string_view text) const {
        return AgentRequestScanner::scan(text, registry);
    }
};

TEST_F(AgentRequestScannerTest, Mentions) {
    const struct {
        const char* text;
        std::vector<AgentMentionSignal> mentions;
    } cases[] = {
        {"@Soline please check", {{uuid(1), "Soline", 0, true}}},
        {"email@soline", {}},
        {"@solinex", {}},
        {"can you ask soline to check", {{uuid(1), "Soline", 12, false}}},
        {"soline, check this", {}},
        {"thanks soline", {}},
        // The window "the task " holds "ask".
        {"the task soline owns", {{uuid(1), "Soline", 9, false}}},
        {"@soline, ask soline again", {{uuid(1), "Soline", 0, true}}},
        // The roster name is tried when the display name is absent.
        {"ask   SOLRES now", {{uuid(1), "solres", 4, false}}},
        // A name shorter than three characters is found only with "@".
        {"ask q now", {}},
        {"hi @q and ask mara", {{uuid(3), "Q", 3, true}, {uuid(2), "Mara", 14, false}}},
        // Positions count user-perceived characters of the normal form.
        {"🇫🇷👍🏽 @soline", {{uuid(1), "Soline", 3, true}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scan(c.text).mentionedAgents, c.mentions) << c.text;
}

TEST_F(AgentRequestScannerTest, PhrasesAndFormat) {
    auto s = scan("no specialists, do it yourself");
    EXPECT_EQ(s.prohibitionPhrase, "do it yourself");
    EXPECT_TRUE(s.prohibitsDelegation);
    s = scan("can you do it by friday");
    EXPECT_EQ(s.prohibitionPhrase, "you do it");
    EXPECT_EQ(s.constraints.deadlinePhrase, "by friday");
    EXPECT_EQ(scan("adjust your settings").prohibitionPhrase, "just you");
    EXPECT_FALSE(scan("please help").prohibitsDelegation);
    EXPECT_TRUE(scan("Let me   talk to the designer").requestsDirectSpecialistReply);
    EXPECT_EQ(scan("as markdown, as a table").constraints.requiredFormat, "table");
    EXPECT_EQ(scan("summarise it in one sentence").constraints.requiredFormat, "single-sentence");
}

TEST_F(AgentRequestScannerTest, MethodConstraints) {
    EXPECT_EQ(scan("use web_search, fetch_url and calendar.create_event, not foo.bar")
                  .constraints.requiredTools,
              (std::vector<std::string>{"fetch_url", "web_search", "calendar.create_event"}));
    EXPECT_TRUE(scan("research.web").constraints.requiredTools.empty());
    EXPECT_EQ(scan("web_search and search.web, search.web").constraints.requiredTools,
              (std::vector<std::string>{"web_search", "search.web"}));
    EXPECT_EQ(
        scan("pull it from the q3 sales sheet using our crm data").constraints.requiredSources,
        (std::vector<std::string>{"q3 sales", "crm"}));
    EXPECT_EQ(scan("first collect numbers, then write, finally send.").constraints.requiredOrder,
              (std::vector<std::string>{"collect numbers", "write", "send"}));
    EXPECT_TRUE(scan("step 1 gather data").constraints.requiredOrder.empty());
    EXPECT_TRUE(scan("then do x then do y").constraints.requiredOrder.empty());
    EXPECT_EQ(scan("in this order: draft then review").constraints.requiredOrder,
              (std::vector<std::string>{}));  // one marker only
    EXPECT_EQ(scan("stay under $500, max 2000 tokens").constraints.budgetPhrase, "under $500");
    EXPECT_EQ(scan("max 2000 tokens").constraints.budgetPhrase, "max 2000");
    EXPECT_EQ(scan("due next tuesday please").constraints.deadlinePhrase,
              "due next tuesday please");
    EXPECT_EQ(
        scan("don't email the client and never post it; no outside research, don't browse "
             "the web")
            .constraints.prohibitedActions,
        (std::vector<std::string>{"send_external_message", "publish_content", "external_lookup"}));
}

TEST_F(AgentRequestScannerTest, DepartmentsAndRoles) {
    const auto s = scan("the data analysts in marketing");
    EXPECT_EQ(s.requestedRoleTerms, (std::vector<std::string>{"Data Analyst"}));
    EXPECT_EQ(s.requestedDepartments, (std::vector<std::string>{"Marketing"}));
    // By first occurrence; a title under four characters never counts.
    EXPECT_EQ(scan("design ux, then research").requestedDepartments,
              (std::vector<std::string>{"Design", "Research"}));
    EXPECT_TRUE(scan("design ux").requestedRoleTerms.empty());
}

TEST_F(AgentRequestScannerTest, EmptyTextAndEmptyRegistry) {
    EXPECT_EQ(scan(""), AgentRequestSignals::none());
    EXPECT_EQ(scan("   "), AgentRequestSignals::none());
    const auto s =
        AgentRequestScanner::scan("@soline do it yourself by friday", AgentIdentityRegistry({}));
    EXPECT_TRUE(s.mentionedAgents.empty());
    EXPECT_EQ(s.prohibitionPhrase, "do it yourself");
    EXPECT_EQ(s.constraints.deadlinePhrase, "by friday");
}

// Sources are found by running each pattern near its triggers only: the result must be what a
// search of the whole normal form gives.
TEST_F(AgentRequestScannerTest, SourcesMatchAWholeTextSearch) {
    const auto reference = [](std::string_view text) {
        const auto normal = RequestText(text).text();
        std::vector<std::string> out;
        for (const auto& pattern :
             AgentRequestScanner::compile(AgentRequestScanner::sourcePatternSources()))
            for (const auto& match : pattern.regex.allMatches(normal)) {
                std::string source = *match.groups[0];
                source.erase(0, source.find_first_not_of(" \t"));
                source.erase(source.find_last_not_of(" \t") + 1);
                if (!source.empty() && std::find(out.begin(), out.end(), source) == out.end())
                    out.push_back(source);
            }
        return out;
    };
    for (const char* text : {
             "pull it from the q3 sales sheet using our crm data",
             "caf\u00e9in the main doc, xin the second doc, in in the third doc",
             "a\u0301in the roadmap doc and \u00e0 on the launch channel",
             "in the on the in our big-data_set repository, only use the ledger",
             "\u4e2d\u6587in the chinese doc \u4e2d\u6587 in the english doc",
             "from our from the x file from the y report using only the finance numbers",
             "in the aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa doc in the b doc",
             "only from the vault, only use our wiki-2 now; on the 3rd thread",
         })
        EXPECT_EQ(scan(text).constraints.requiredSources, reference(text)) << text;
}

TEST(AgentRequestScannerPatternsTest, APatternThatDoesNotCompileIsFatal) {
    // Skipping it would drop a prohibition such as "don't send email" without a sign.
    EXPECT_DEATH(AgentRequestScanner::compile({{R"(\b(?:do not|never) (send)\b)", "send"},
                                               {R"(\bno (?:external)", "external_lookup"}}),
                 "no \\(\\?:external");
    // Every fixed table compiles.
    EXPECT_EQ(AgentRequestScanner::compile(AgentRequestScanner::deadlinePatternSources()).size(),
              4u);
    EXPECT_EQ(AgentRequestScanner::compile(AgentRequestScanner::budgetPatternSources()).size(), 5u);
    EXPECT_EQ(AgentRequestScanner::compile(AgentRequestScanner::sourcePatternSources()).size(), 4u);
    EXPECT_EQ(
        AgentRequestScanner::compile(AgentRequestScanner::prohibitionActionPatternSources()).size(),
        8u);
}

TEST(AgentMethodConstraintsTest, HonouredByWhatKeepsEveryPin) {
    const AgentMethodConstraints ab{{"a", "b"}, {}, {}, {}, {}, {}, {}};
    EXPECT_TRUE(ab.areHonoured({{"b", "a", "c"}, {}, {}, {}, {}, {}, {}}));
    EXPECT_FALSE(ab.areHonoured({{"a"}, {}, {}, {}, {}, {}, {}}));
    const AgentMethodConstraints order{{}, {}, {}, {"x", "y"}, {}, {}, {}};
    EXPECT_FALSE(order.areHonoured({{}, {}, {}, {"y", "x"}, {}, {}, {}}));
    const AgentMethodConstraints pinned{{},          {"crm"},    "table",     {},
                                        "by friday", "under $5", {"purchase"}};
    EXPECT_TRUE(pinned.areHonoured(pinned));
    EXPECT_TRUE(AgentMethodConstraints{}.areHonoured(pinned));
    for (auto weakened : {[&] {
                              auto c = pinned;
                              c.requiredFormat.reset();
                              return c;
                          }(),
                          [&] {
                              auto c = pinned;
                              c.deadlinePhrase = "by monday";
                              return c;
                          }(),
                          [&] {
                              auto c = pinned;
                              c.budgetPhrase.reset();
                              return c;
                          }(),
                          [&] {
                              auto c = pinned;
                              c.requiredSources.clear();
                              return c;
                          }(),
                          [&] {
                              auto c = pinned;
                              c.prohibitedActions.clear();
                              return c;
                          }()})
        EXPECT_FALSE(pinned.areHonoured(weakened));
}

TEST(AgentMethodConstraintsTest, JsonForm) {
    const AgentMethodConstraints value{{"web_search"}, {}, "table", {"a", "b"}, {}, "under $5", {}};
    const std::string text = toJson(value).dump();
    EXPECT_EQ(text,
              R"({"requiredTools":["web_search"],"requiredSources":[],"requiredFormat":"table",)"
              R"("requiredOrder":["a","b"],"budgetPhrase":"under $5","prohibitedActions":[]})");
    EXPECT_EQ(policy_json::decodeDocument<AgentMethodConstraints>(text), value);
    EXPECT_EQ(policy_json::decodeDocument<AgentMethodConstraints>(
                  R"({"requiredTools":[],"requiredSources":[],"requiredOrder":[],)"
                  R"("prohibitedActions":[],"deadlinePhrase":null})"),
              AgentMethodConstraints{});
    EXPECT_THROW(policy_json::decodeDocument<AgentMethodConstraints>(
                     R"({"requiredTools":[],"requiredSources":[],"prohibitedActions":[]})"),
                 DecodingError);
    EXPECT_THROW(policy_json::decodeDocument<AgentMethodConstraints>(
                     R"({"requiredTools":[],"requiredSources":[],"requiredOrder":[],)"
                     R"("prohibitedActions":[],"requiredFormat":3})"),
                 DecodingError);
}

TEST(AgentMethodConstraintsTest, MentionsAndConstraintsHashByEveryField) {
    expectHashedByEveryField<AgentMentionSignal>(
        {uuid(1), "Soline", 4, true},
        {{"identityID", [](auto& m) { m.identityID = uuid(2); }},
         {"matchedText", [](auto& m) { m.matchedText = "soline"; }},
         {"position", [](auto& m) { m.position = 5; }},
         {"isExplicitToken", [](auto& m) { m.isExplicitToken = false; }}});

    const AgentMethodConstraints pinned{{"web_search"},      {"q3 sales"}, "table",
                                        {"draft", "review"}, "by friday",  "under $500",
                                        {"purchase"}};
    expectHashedByEveryField<AgentMethodConstraints>(
        pinned,
        {{"requiredTools", [](auto& c) { c.requiredTools.push_back("fetch_url"); }},
         {"requiredSources", [](auto& c) { c.requiredSources.clear(); }},
         {"requiredFormat", [](auto& c) { c.requiredFormat.reset(); }},
         {"requiredOrder", [](auto& c) { std::swap(c.requiredOrder[0], c.requiredOrder[1]); }},
         {"deadlinePhrase", [](auto& c) { c.deadlinePhrase = "by monday"; }},
         {"budgetPhrase", [](auto& c) { c.budgetPhrase.reset(); }},
         {"prohibitedActions", [](auto& c) { c.prohibitedActions = {"delete_data"}; }}});
    // A text moved from one list to the next is a different value.
    AgentMethodConstraints a, b;
    a.requiredTools = {"x"};
    b.requiredSources = {"x"};
    EXPECT_NE(a.hashValue(), b.hashValue());
}

}  // namespace
}  // namespace velnor
