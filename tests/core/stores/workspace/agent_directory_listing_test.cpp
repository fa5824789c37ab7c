/*
 * Checks how a workspace's agents are listed, as a roster, as titled department sections or as one
 * flat grid, and what the bulk install button says. Members are built by name, passed to the
 * listing functions, and the results are compared by name. Expected department names and agents
 * are read from the organisation catalogue itself, so the tests need it to hold at least two
 * departments, the second with three or more reports. Filter and shuffle salt are passed in on
 * each call, so no state is shared between the tests.
 */
#include "core/stores/workspace/agent_directory_listing.h"

#include <gtest/gtest.h>

#include "core/agents/agent_org_catalog.h"
#include "core/foundation/seeded_shuffle.h"

namespace velnor {
namespace {

using Listing = AgentDirectoryListing;

// Each call draws a new random id, so two members built with the same name are still different
// members. Where the tests see them treated as one, it is the name that matched.
WorkspaceMember agent(std::string name) {
    WorkspaceMember m;
    m.id = Uuid::random();
    m.name = std::move(name);
    m.isAgent = true;
    return m;
}

std::vector<std::string> names(const std::vector<WorkspaceMember>& members) {
    std::vector<std::string> out;
    for (const auto& m : members)
        out.push_back(m.name);
    return out;
}

// Uses at(), so a catalogue with too few departments throws here instead of reading past the end.
const AgentOrgDepartment& department(std::size_t i) {
    return AgentOrgCatalog::departments().at(i);
}

TEST(AgentDirectoryListing, TheRosterHoldsResolvedAgentsInStoreOrder) {
    auto person = agent("Ana");
    person.isAgent = false;
    const std::vector members{agent("Scout"), person, agent("Unresolved"), agent("Atlas")};
    // The callback decides which agents count as resolved. Of the four members Scout and Atlas
    // remain, in the order they had in the input, not sorted by name.
    const auto installed = Listing::installedRoster(members, [](const WorkspaceMember& m) {
        return m.name != "Unresolved" && m.name != "Ana";
    });
    EXPECT_EQ(names(installed), (std::vector<std::string>{"Scout", "Atlas"}));
}

TEST(AgentDirectoryListing, SectionsFollowTheCatalogueWithOutsidersFirst) {
    const auto& coordination = department(0);
    const auto& engineering = department(1);
    const auto lead = coordination.lead.name;
    const auto reportA = engineering.reports.at(0).name;
    const auto reportB = engineering.reports.at(1).name;
    // An empty list of expected sections stands for no result at all: sections() returns nullopt
    // in that case, not an empty vector.
    const struct {
        const char* name;
        std::vector<WorkspaceMember> installed;
        std::vector<std::pair<std::string, std::vector<std::string>>> sections;  // title, names
    } cases[] = {
        {"only outsiders: one Workspace section",
         {agent("Scout"), agent("Atlas")},
         {{"Workspace", {"Scout", "Atlas"}}}},
        {"outsiders first, then departments in catalogue order; catalogue order within",
         {agent(reportB), agent("Scout"), agent(reportA), agent(lead)},
         {{"Workspace", {"Scout"}},
          {coordination.name, {lead}},
          {engineering.name, {reportA, reportB}}}},
        {"a shared name is shown once, the first",
         {agent(lead), agent(lead)},
         {{coordination.name, {lead}}}},
        {"nothing installed", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No department filter and a salt of 0 ask for the sectioned view; giving either one
        // switches it off, as the end of this test shows.
        const auto got = Listing::sections(c.installed, std::nullopt, 0);
        ASSERT_EQ(got.has_value(), !c.sections.empty());
        if (!got)
            continue;
        // A hard stop is needed here, because the loop below indexes both lists by the same i.
        ASSERT_EQ(got->size(), c.sections.size());
        for (std::size_t i = 0; i < got->size(); ++i) {
            EXPECT_EQ((*got)[i].title, c.sections[i].first);
            EXPECT_EQ(names((*got)[i].agents), c.sections[i].second);
        }
    }
    // One report alone is installed, yet the subtitle still names the lead and the full number of
    // reports, because both come from the catalogue and not from the installed list.
    const auto engineeringOnly = Listing::sections({agent(reportA)}, std::nullopt, 0);
    // The lead is named and every report counted, installed or not.
    EXPECT_EQ(engineeringOnly->front().subtitle, engineering.lead.name + " leads " +
                                                     std::to_string(engineering.reports.size()) +
                                                     " sub-agents");
    EXPECT_EQ(Listing::sections({agent("Scout")}, std::nullopt, 0)->front().subtitle,
              "Agents already active in this workspace");
    // A filter or a shuffle shows the flat grid instead.
    EXPECT_EQ(Listing::sections({agent(lead)}, coordination.name, 0), std::nullopt);
    // A salt of 1 is enough to drop the sections, even without a filter.
    EXPECT_EQ(Listing::sections({agent(lead)}, std::nullopt, 1), std::nullopt);
}

TEST(AgentDirectoryListing, FilterKeepsOneDepartmentAndShuffleFollowsTheSeed) {
    const auto& engineering = department(1);
    // The order is deliberately not the catalogue's: the third report stands before its own lead,
    // so a flat listing that regrouped agents would fail the comparison below.
    std::vector<WorkspaceMember> installed{agent(department(0).lead.name), agent("Scout"),
                                           agent(engineering.reports.at(2).name),
                                           agent(engineering.lead.name)};
    EXPECT_EQ(names(Listing::flatListing(installed, engineering.name, 0)),
              (std::vector<std::string>{engineering.reports.at(2).name, engineering.lead.name}));
    EXPECT_TRUE(Listing::flatListing(installed, "engineering", 0).empty());  // exact names
    // Without filter or salt the flat listing is the installed list unchanged, outsiders included.
    EXPECT_EQ(names(Listing::flatListing(installed, std::nullopt, 0)), names(installed));

    for (const std::int64_t salt : {1, 2}) {
        auto expected = installed;
        // The expected order is worked out independently, with the listing's own seed rule: the
        // salt as an unsigned 64-bit number plus a fixed constant, wrapping on overflow. Changing
        // the rule or the generator reorders the grid for a given salt and fails here.
        SeededGenerator(static_cast<std::uint64_t>(salt) + 0x9E3779B97F4A7C15ULL).shuffle(expected);
        EXPECT_EQ(names(Listing::flatListing(installed, std::nullopt, salt)), names(expected));
        // Filter first, then shuffle.
        auto filtered = Listing::flatListing(installed, engineering.name, 0);
        // A new generator with the same seed runs over the two filtered agents. Shuffling all four
        // first and filtering afterwards would use other draws and could leave the two in another
        // order.
        SeededGenerator(static_cast<std::uint64_t>(salt) + 0x9E3779B97F4A7C15ULL).shuffle(filtered);
        EXPECT_EQ(names(Listing::flatListing(installed, engineering.name, salt)), names(filtered));
    }

    // Departments come in catalogue order although the engineering report and lead are separate
    // entries, and engineering appears once. Scout belongs to no department and adds nothing.
    EXPECT_EQ(Listing::departmentOrder(installed),
              (std::vector<std::string>{department(0).name, engineering.name}));
    EXPECT_TRUE(Listing::departmentOrder({agent("Scout")}).empty());
}

TEST(AgentDirectoryListing, EveryInstallOutcomeHasItsStatusLineAndLabel) {
    using P = AgentBulkInstallPresentation;
    using O = WorkspaceAgentBulkInstallOutcome;
    using E = AgentBulkInstallErrorKind;
    using T = AgentBulkInstallStatusLine::Tone;
    // Fills the three counts the status line depends on. With total 5, installed 3 and failed 2
    // the line reads "Installed 3; 2 need retry." and the button offers a retry.
    const auto summary = [](std::int64_t total, std::int64_t installed, std::int64_t failed) {
        AgentBulkInstallSummary s;
        s.total = total;
        s.installed = installed;
        s.failed = failed;
        return s;
    };
    const struct {
        P presentation;
        // None means that no status line is shown, which is the case before any install was
        // started.
        std::optional<AgentBulkInstallStatusLine> line;
        std::string_view label;
    } cases[] = {
        {P{}, std::nullopt, "Install all agents"},
        {P{P::State::installing, {}},
         AgentBulkInstallStatusLine{"Installing published agents\u2026", "arrow.down.circle",
                                    T::secondary},
         "Installing agents"},
        {P::finished(O::answered(summary(5, 1, 0))),
         AgentBulkInstallStatusLine{"Installed 1 agent.", "checkmark.circle.fill", T::success},
         "Install all agents"},
        {P::finished(O::answered(summary(5, 4, 0))),
         AgentBulkInstallStatusLine{"Installed 4 agents.", "checkmark.circle.fill", T::success},
         "Install all agents"},
        {P::finished(O::answered(summary(12, 0, 0))),
         AgentBulkInstallStatusLine{"All 12 published agents are already installed.",
                                    "checkmark.circle.fill", T::secondary},
         "Install all agents"},
        {P::finished(O::answered(summary(5, 3, 2))),
         AgentBulkInstallStatusLine{"Installed 3; 2 need retry.", "exclamationmark.circle.fill",
                                    T::partial},
         "Retry failed"},
        {P::finished(O::unavailable(E::unauthenticated)),
         AgentBulkInstallStatusLine{"Sign in again to install agents.",
                                    "person.crop.circle.badge.exclamationmark", T::refused},
         "Install all agents"},
        {P::finished(O::unavailable(E::forbidden)),
         AgentBulkInstallStatusLine{"Only workspace owners and admins can install agents.",
                                    "lock.fill", T::refused},
         "Install all agents"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bulkInstallStatus(c.presentation), c.line);
        EXPECT_EQ(bulkInstallButtonLabel(c.presentation).text, c.label);
    }
    // These three errors share one general message, while a missing sign-in and a missing role
    // each have their own in the table above.
    for (const auto e : {E::notConfigured, E::invalidResponse, E::temporarilyUnavailable})
        EXPECT_EQ(bulkInstallStatus(P::finished(O::unavailable(e)))->message,
                  "Agent installation couldn\u2019t start. Try again.");
    // While installing, the button has a label but no symbol.
    EXPECT_EQ(bulkInstallButtonLabel(P{P::State::installing, {}}).symbol, "");
}

}  // namespace
}  // namespace velnor
