#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/agents/agent_org_catalog.h"
#include "core/platform/json/json_support.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

std::string shippedRosterText() {
    std::ifstream in(AgentOrgCatalog::defaultRosterPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AgentOrgCatalog, ShipsThirteenDepartmentsOfThreeHundredSixtyThreeAgents) {
    const auto& deps = AgentOrgCatalog::departments();
    ASSERT_EQ(deps.size(), 13u);
    EXPECT_EQ(deps.front().name, "Coordination");
    EXPECT_EQ(deps.back().name, "People");
    const auto members = AgentOrgCatalog::allMembers();
    ASSERT_EQ(members.size(), 363u);
    EXPECT_EQ(members[0].name, "Oskel");
    EXPECT_EQ(members[0].role, "Workspace coordinator");
    EXPECT_EQ(members[0].presence, AgentPresence::working);
    // Position 3 is the Engineering lead, 33 the Product lead.
    EXPECT_EQ(members[3].role, "Engineering lead");
    EXPECT_EQ(members[33].role, "Product lead");
    // Roles are the organisation's own titles, word for word.
    EXPECT_EQ(members[36].role, "Spec writer");
    EXPECT_EQ(members[36].grantedCapabilities, std::set<std::string>{"drive.read"});
}

TEST(AgentOrgCatalog, LooksNamesUpExactly) {
    EXPECT_EQ(AgentOrgCatalog::department("Oskel")->name, "Coordination");
    EXPECT_EQ(AgentOrgCatalog::department("oskel"), nullptr);
    EXPECT_EQ(AgentOrgCatalog::department(" Oskel"), nullptr);
    EXPECT_EQ(AgentOrgCatalog::manager("Oskel"), nullptr);
    const auto& coordination = AgentOrgCatalog::departments()[0];
    EXPECT_EQ(AgentOrgCatalog::manager(coordination.reports[1].name)->name, "Oskel");
    const auto& engineering = AgentOrgCatalog::departments()[1];
    EXPECT_EQ(AgentOrgCatalog::manager(engineering.reports[5].name)->name, engineering.lead.name);
    EXPECT_EQ(AgentOrgCatalog::manager("Nobody"), nullptr);
    EXPECT_EQ(AgentOrgCatalog::grants("Oskel"),
              (std::set<std::string>{"search.web", "search.fetch_url"}));
    EXPECT_TRUE(AgentOrgCatalog::grants("Nobody").empty());
    EXPECT_FALSE(AgentOrgCatalog::charter("Nobody"));
    EXPECT_EQ(*AgentOrgCatalog::charter("Oskel"),
              "Routes incoming work to the right department and keeps ownership visible across "
              "every open thread.");
}

TEST(AgentOrgCatalog, ResolvesTemplateAliasesOnce) {
    const auto* mail = AgentOrgCatalog::resolveAgent("Email Agent");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->role, "Mailbox operator");
    EXPECT_EQ(AgentOrgCatalog::resolveAgent("email agent"), nullptr);
    EXPECT_EQ(AgentOrgCatalog::resolveAgent("Oskel")->name, "Oskel");
    EXPECT_EQ(AgentOrgCatalog::resolveAgent("Candidate Brief Agent")->role, "Digest writer");
    EXPECT_EQ(AgentOrgCatalog::templateAgentAliases().size(), 54u);
}

TEST(AgentOrgCatalog, CuratedAvatarFollowsRosterPosition) {
    const auto members = AgentOrgCatalog::allMembers();
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[0].name),
              (CuratedAvatar{AvatarFamily::silk, 0}));
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[1].name),
              (CuratedAvatar{AvatarFamily::flare, 9}));
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[3].name),
              (CuratedAvatar{AvatarFamily::bloom, 27}));
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[6].name),
              (CuratedAvatar{AvatarFamily::silk, 14}));
    EXPECT_FALSE(AgentOrgCatalog::curatedAvatar("Nobody"));
}

TEST(AgentOrgCatalog, StableUUIDMatchesPublishedExampleAndBits) {
    EXPECT_EQ(AgentOrgCatalog::stableUUID("abc").uuidString(),
              "E71FA219-0541-474B-984C-74EE1F014E20");
    // The empty text starts from the FNV offset basis cbf29ce484222325, version bits applied.
    EXPECT_EQ(AgentOrgCatalog::stableUUID("").uuidString().substr(0, 18), "CBF29CE4-8422-4325");
    for (const auto& m : AgentOrgCatalog::allMembers()) {
        const auto id = AgentOrgCatalog::memberID(m.name);
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] >> 6, 2);
    }
    EXPECT_EQ(AgentOrgCatalog::memberID("Oskel"), AgentOrgCatalog::stableUUID("agent-org:Oskel"));
}

// Breaking one rule of the organisation in the shipped document is refused with a reason.
TEST(AgentOrgRoster, RefusesDocumentsThatBreakTheOrganisationRules) {
    const Json shipped = parseJson(shippedRosterText());
    EXPECT_NO_THROW(AgentOrgRoster::parse(shipped.dump()));

    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
    };
    const std::vector<Case> cases{
        {"short name", [](Json& j) { j["departments"][1]["reports"][0]["name"] = "Al"; }},
        {"non-letter name", [](Json& j) { j["departments"][1]["reports"][0]["name"] = "Al-x"; }},
        {"duplicate name ignoring case",
         [](Json& j) { j["departments"][1]["reports"][0]["name"] = "OSKEL"; }},
        {"renamed coordinator", [](Json& j) { j["departments"][0]["lead"]["name"] = "Velnor"; }},
        {"short charter",
         [](Json& j) { j["departments"][2]["reports"][3]["charter"] = "Does work."; }},
        {"two sentences",
         [](Json& j) {
             j["departments"][2]["reports"][3]["charter"] =
                 "Writes the plan. Then it reviews every section of the plan with the team again.";
         }},
        {"repeated charter",
         [](Json& j) {
             j["departments"][2]["reports"][3]["charter"] =
                 j["departments"][2]["reports"][4]["charter"];
         }},
        {"unknown grant", [](Json& j) { j["departments"][2]["reports"][3]["grants"] = "root"; }},
        {"presence totals",
         [](Json& j) { j["departments"][2]["reports"][3]["presence"] = "away"; }},
        {"grant totals", [](Json& j) { j["departments"][2]["reports"][3]["grants"] = "web"; }},
        {"missing report", [](Json& j) { j["departments"][5]["reports"].erase(0); }},
        {"department order", [](Json& j) { std::swap(j["departments"][1], j["departments"][2]); }},
        {"alias to a lead", [](Json& j) { j["templateAgentAliases"]["Email Agent"] = "Oskel"; }},
        {"alias key is a roster name",
         [](Json& j) {
             j["templateAgentAliases"]["Oskel"] = j["templateAgentAliases"]["Email Agent"];
         }},
        {"unknown presence", [](Json& j) { j["departments"][1]["lead"]["presence"] = "busy"; }},
    };
    for (const auto& c : cases) {
        Json broken = shipped;
        c.edit(broken);
        EXPECT_THROW(AgentOrgRoster::parse(broken.dump()), AgentRosterError) << c.what;
    }
    EXPECT_THROW(AgentOrgRoster::parse("{not json"), DecodingError);
}

TEST(AgentOrgCatalogDeathTest, UnusableRosterFileStopsTheProcess) {
    testing::TempDir dir;
    std::ofstream(dir / "roster.json") << R"({"departments": []})";
    EXPECT_DEATH(AgentOrgCatalog::loadOrDie(dir / "roster.json"), "expected 13 departments");
    EXPECT_DEATH(AgentOrgCatalog::loadOrDie(dir / "missing.json"), "cannot be read");
    // A FIFO stops the process at once instead of hanging its start.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    EXPECT_DEATH(
        {
            testing::BlockingCallGuard guard;
            AgentOrgCatalog::loadOrDie(dir / "fifo.json");
        },
        "cannot be read \\(a FIFO\\)");
}

}  // namespace
}  // namespace velnor
