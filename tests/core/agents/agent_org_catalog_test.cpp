#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/agents/agent_org_catalog.h"
#include "core/platform/storage/resource_bundle.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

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

// The compiled roster keeps every rule of the organisation, and breaking any one of them is
// named: a bad edit of the roster document fails here, not in the program.
TEST(AgentOrgRoster, TheCompiledRosterKeepsTheOrganisationRules) {
    const AgentOrgRoster shipped = AgentOrgRoster::compiled();
    EXPECT_EQ(shipped.brokenRule(), std::nullopt);

    using Departments = std::vector<AgentOrgDepartment>;
    using Aliases = std::unordered_map<std::string, std::string>;
    struct Case {
        const char* what;
        std::function<void(Departments&, Aliases&)> edit;
    };
    const std::vector<Case> cases{
        {"short name", [](Departments& d, Aliases&) { d[1].reports[0].name = "Al"; }},
        {"non-letter name", [](Departments& d, Aliases&) { d[1].reports[0].name = "Al-x"; }},
        {"duplicate name ignoring case",
         [](Departments& d, Aliases&) { d[1].reports[0].name = "OSKEL"; }},
        {"renamed coordinator", [](Departments& d, Aliases&) { d[0].lead.name = "Velnor"; }},
        {"short charter", [](Departments& d, Aliases&) { d[2].reports[3].charter = "Does work."; }},
        {"two sentences",
         [](Departments& d, Aliases&) {
             d[2].reports[3].charter =
                 "Writes the plan. Then it reviews every section of the plan with the team again.";
         }},
        {"repeated charter",
         [](Departments& d, Aliases&) { d[2].reports[3].charter = d[2].reports[4].charter; }},
        {"unknown grant",
         [](Departments& d, Aliases&) { d[2].reports[3].grantedCapabilities = {"root"}; }},
        {"presence totals",
         [](Departments& d, Aliases&) { d[2].reports[3].presence = AgentPresence::away; }},
        {"grant totals",
         [](Departments& d, Aliases&) {
             d[2].reports[3].grantedCapabilities = {"search.web", "search.fetch_url"};
         }},
        {"missing report",
         [](Departments& d, Aliases&) { d[5].reports.erase(d[5].reports.begin()); }},
        {"department order", [](Departments& d, Aliases&) { std::swap(d[1], d[2]); }},
        {"alias to a lead", [](Departments&, Aliases& a) { a["Email Agent"] = "Oskel"; }},
        {"alias key is a roster name",
         [](Departments&, Aliases& a) { a["Oskel"] = a["Email Agent"]; }},
    };
    for (const auto& c : cases) {
        auto departments = shipped.departments();
        auto aliases = shipped.templateAgentAliases();
        c.edit(departments, aliases);
        EXPECT_NE(AgentOrgRoster(departments, aliases).brokenRule(), std::nullopt) << c.what;
    }
}

// The organisation is part of the program: a resources folder without the roster document
// changes nothing. Run in a fresh process, so that nothing was looked up before.
TEST(AgentOrgCatalogDeathTest, TheRosterNeedsNoFileAtRunTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::TempDir resources;
    const char* before = std::getenv(ResourceBundle::kResourcesDirectoryVariable);
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv(ResourceBundle::kResourcesDirectoryVariable, resources.path().c_str(), 1);
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "agents %zu, first %s\n", AgentOrgCatalog::allMembers().size(),
                         AgentOrgCatalog::allMembers().front().name.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "agents 363, first Oskel");
    if (saved)
        ::setenv(ResourceBundle::kResourcesDirectoryVariable, saved->c_str(), 1);
    else
        ::unsetenv(ResourceBundle::kResourcesDirectoryVariable);
}

}  // namespace
}  // namespace velnor
