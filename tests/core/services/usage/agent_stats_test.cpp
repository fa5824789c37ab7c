#include "core/services/usage/agent_stats.h"

#include <gtest/gtest.h>

#include "core/agents/agent_org_catalog.h"
#include "core/platform/json/iso8601.h"

namespace velnor {
namespace {

using Status = AgentRunRecord::Status;

Timestamp at(std::string_view iso) {
    return *iso8601::parse(iso);
}

AgentRunRecord run(std::string agent, Timestamp started, std::int64_t seconds, std::int64_t tokens,
                   std::optional<AgentRunMeasurement> measured = std::nullopt,
                   std::optional<AgentInstallationID> installation = std::nullopt) {
    return AgentRunRecord(Uuid::random(), std::move(agent), std::nullopt, "launch", started,
                          seconds, tokens, 0, Status::completed, std::nullopt, installation,
                          measured);
}

WorkspaceMember agentNamed(std::string name, std::string role = "") {
    WorkspaceMember m;
    m.id = Uuid::random();
    m.name = std::move(name);
    m.role = std::move(role);
    m.isAgent = true;
    return m;
}

TEST(AgentStatsTest, Labels) {
    struct Case {
        std::int64_t value;
        const char* effort;
        const char* tokens;
    };
    const std::vector<Case> cases{{0, "0s", "0"},
                                  {59, "59s", "59"},
                                  {60, "1m", "60"},
                                  {999, "16m", "999"},
                                  {1000, "16m", "1.0K"},
                                  {3599, "59m", "3.6K"},
                                  {3600, "1.0h", "3.6K"},
                                  {5400, "1.5h", "5.4K"},
                                  {1'260'000, "350.0h", "1.3M"},
                                  {3'400'000'000, "944444.4h", "3.4B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(effortLabel(c.value), c.effort);
        EXPECT_EQ(tokenCountLabel(c.value), c.tokens);
    }
    EXPECT_EQ(runDurationLabel(45), "45s");
    EXPECT_EQ(runDurationLabel(200), "3m 20s");
    EXPECT_EQ(runDurationLabel(3900), "1h 5m");
}

TEST(AgentStatsTest, GridIsTheLast102DaysScaledToTheBusiest) {
    EXPECT_TRUE(AgentStats::grid({}).empty());
    EXPECT_TRUE(AgentStats::grid(std::vector<std::int64_t>(102, 0)).empty());

    std::vector<std::int64_t> days(110, 0);
    days[0] = 1'000'000;   // older than the window: dropped
    days.back() = 40;      // today
    days[110 - 102] = 80;  // the first day of the window
    auto grid = AgentStats::grid(days);
    ASSERT_EQ(grid.size(), 6u);
    ASSERT_EQ(grid[0].size(), 17u);
    EXPECT_DOUBLE_EQ(grid[0][0], 1.0);
    EXPECT_DOUBLE_EQ(grid[5][16], 0.5);

    auto padded = AgentStats::grid({10});
    EXPECT_DOUBLE_EQ(padded[5][16], 1.0);
    EXPECT_DOUBLE_EQ(padded[0][0], 0.0);
}

TEST(AgentStatsTest, FiguresFromTheLedgerCarryTheirProvenance) {
    const auto now = at("2026-12-18T10:00:00Z");
    auto agent = agentNamed("Rook", "Release captain");
    AgentUsageLedger ledger;
    ledger.upsert(run("Rook", at("2026-12-18T00:30:00Z"), 90, 300));
    ledger.upsert(run("Rook", at("2026-12-17T23:59:00Z"), 30, 600));  // yesterday in UTC
    ledger.upsert(run("Rook", at("2026-12-16T12:00:00Z"), 60, 999,
                      AgentRunMeasurement{false, true}));  // tokens not reported
    ledger.upsert(run("Someone else", now, 500, 5000));

    auto stats = AgentStats::compute(agent, ledger, now);
    EXPECT_EQ(stats.caption, "Release captain");
    EXPECT_EQ(stats.sessionCount, 3);
    EXPECT_EQ(stats.sessionLabel(), "3");
    EXPECT_EQ(stats.effortSeconds, 180);
    EXPECT_EQ(stats.effortHoursLabel(), "3m");
    EXPECT_EQ(stats.tokenEstimate, 900);
    EXPECT_FALSE(stats.isMeasured);
    EXPECT_EQ(stats.tokenProvenance, AgentStatProvenance::measured);
    ASSERT_EQ(stats.activityGrid.size(), 6u);
    EXPECT_DOUBLE_EQ(stats.activityGrid[5][16], 0.5);  // today: 300 of the busiest 600
    EXPECT_DOUBLE_EQ(stats.activityGrid[5][15], 1.0);
    EXPECT_DOUBLE_EQ(stats.activityGrid[5][14], 0.0);  // its run reported no tokens

    // Runs that reported nothing leave the figure unmeasured: a dash, not a zero.
    AgentUsageLedger unreported;
    unreported.upsert(run("Rook", now, 60, 0, AgentRunMeasurement{false, false}));
    auto blank = AgentStats::compute(agent, unreported, now);
    EXPECT_EQ(blank.effortProvenance, AgentStatProvenance::unavailable);
    EXPECT_EQ(blank.tokenProvenance, AgentStatProvenance::unavailable);
    EXPECT_TRUE(blank.activityGrid.empty());

    // No runs at all is a measured zero.
    auto idle = AgentStats::compute(agent, {}, now);
    EXPECT_EQ(idle.effortProvenance, AgentStatProvenance::measured);
    EXPECT_EQ(idle.sessionLabel(), "0");
}

TEST(AgentStatsTest, SkillsComeFromTheRosterOrAreUnavailable) {
    const auto now = at("2026-12-18T10:00:00Z");
    const auto& lead = AgentOrgCatalog::departments().front().lead;
    auto roster = AgentStats::compute(AgentOrgCatalog::workspaceMember(lead), {}, now);
    EXPECT_EQ(roster.skillProvenance, AgentStatProvenance::authoredContent);
    ASSERT_TRUE(roster.skillStat());
    EXPECT_EQ(roster.skillStat()->count, static_cast<std::int64_t>(roster.skills.size()));

    auto stranger = AgentStats::compute(agentNamed("Not On The Roster"), {}, now);
    EXPECT_EQ(stranger.skillProvenance, AgentStatProvenance::unavailable);
    EXPECT_EQ(stranger.skillStat(), std::nullopt);
    EXPECT_EQ(stranger.caption, "Agent");
    EXPECT_TRUE(stranger.memory.empty());
}

TEST(AgentActivityFeedTest, RunsOfTheResolvedInstallationNewestFirst) {
    const auto now = at("2026-12-18T10:00:00Z");
    const AgentInstallationID mine{Uuid::random()};
    AgentUsageLedger ledger;
    for (int i = 0; i < 8; ++i)
        ledger.upsert(run("Rook", now - std::chrono::hours(i), 200, 10, std::nullopt, mine));
    ledger.upsert(run("Rook", now, 1, 1, std::nullopt, AgentInstallationID{Uuid::random()}));
    const auto zone = AgentActivityTimeZone::decision();

    EXPECT_EQ(AgentActivityFeed::build(std::nullopt, ledger, 6, zone, now).reason,
              AvailabilityReason::notLaunched);
    auto refused = AgentActivityFeed::build(
        AgentConversationSubject::unresolved(AvailabilityReason::workspacePolicy), ledger, 6, zone,
        now);
    EXPECT_EQ(refused.kind, AgentActivityFeed::Kind::unavailable);
    EXPECT_EQ(refused.reason, AvailabilityReason::workspacePolicy);

    auto feed =
        AgentActivityFeed::build(AgentConversationSubject::resolved(mine), ledger, 6, zone, now);
    ASSERT_EQ(feed.kind, AgentActivityFeed::Kind::ready);
    ASSERT_EQ(feed.items.size(), 6u);
    EXPECT_EQ(feed.items[0].date, now);
    EXPECT_EQ(feed.items[5].date, now - std::chrono::hours(5));

    auto none = AgentActivityFeed::build(
        AgentConversationSubject::resolved(AgentInstallationID{Uuid::random()}), ledger, 6, zone,
        now);
    EXPECT_EQ(none.kind, AgentActivityFeed::Kind::empty);
    EXPECT_EQ(none.verifiedAt, now);

    AgentActivityRowFormatter formatter{zone};
    EXPECT_EQ(formatter.detailLabel(feed.items[1]), "Dec 18, 09:00 \u00b7 3m 20s");
    EXPECT_EQ(formatter.accessibilityLabel(feed.items[1]),
              "#launch, Completed, started Dec 18, 2026 at 09:00 UTC, took 3m 20s");
}

TEST(AgentUsageAccessibleSummaryTest, SpeaksEachDayAndTheWholePicture) {
    EXPECT_EQ(AgentUsageAccessibleSummary::densitySummary("Rook", {}, at("2026-12-18T10:00:00Z"),
                                                          "Etc/UTC"),
              std::nullopt);
    std::vector<std::vector<double>> grid(6, std::vector<double>(17, 0.0));
    grid[5][16] = 0.5;
    grid[2][5] = 1.0;
    auto summary = AgentUsageAccessibleSummary::densitySummary(
        "Rook", grid, at("2026-12-18T23:59:00Z"), "Etc/UTC");
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->rows.size(), 102u);
    EXPECT_EQ(summary->rows[101].text(), "Dec 18, 2026, 50% of the busiest day");
    EXPECT_EQ(summary->rows[39].text(), "Oct 17, 2026, 100% of the busiest day");
    EXPECT_EQ(summary->rows[0].text(), "Sep 8, 2026, no tokens recorded");
    EXPECT_EQ(summary->headline(),
              "Rook, activity heatmap. 102 days from Sep 8, 2026 to Dec 18, 2026, Etc/UTC, "
              "oldest first. Relative density only: each day is shown as a share of the busiest "
              "day, and this picture carries no token count. Tokens recorded on 2 of 102 days. "
              "Busiest day: Oct 17, 2026. A blank day means no tokens were recorded for it. This "
              "picture cannot tell a day with no runs from a day whose runs reported no token "
              "measurement; the Usage page has the verified per-day figures.");
}

}  // namespace
}  // namespace velnor
