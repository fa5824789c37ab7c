/*
 * Checks how an onboarding template becomes a workspace and how agent usage is derived from it.
 * Most tests build a small template in memory, pass it to Cloner::materialize with a fixed
 * reference time, and compare the space, channels and messages with worked-out values. The usage
 * tests feed that result to TemplateUsageSeeder::runs, so their times and lengths depend on the
 * materializer's output. The remaining tests call the static helpers for clock times, Markdown and
 * duration labels directly. Fixed references keep the expected times independent of the machine's
 * clock and time zone.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "core/agents/agent_identity_catalog.h"
#include "core/agents/agent_org_catalog.h"
#include "core/models/stable_identifiers.h"
#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/script_rows.h"
#include "core/services/templates/template_usage_seeder.h"
#include "core/services/templates/template_workspace_cloner.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {
namespace {

using namespace std::chrono;
using Cloner = TemplateWorkspaceCloner;

// Takes the hour and minute as UTC and applies no zone, so expected values state the Los Angeles
// offset by hand: 9:00 there is hour 16 in summer and 17 in winter.
Timestamp utc(year_month_day day, int hour, int minute = 0) {
    return Timestamp(duration_cast<milliseconds>(sys_days(day).time_since_epoch() + hours(hour) +
                                                 minutes(minute)));
}

// Starts from a valid agent row and overwrites both time fields, so either can be absent; the
// row's other values play no part in the timestamp checks.
OnboardingChatRow timed(std::optional<std::int64_t> day, std::optional<std::string> at) {
    auto row = Script::agent("r", "GTM", 0, "9:00", "x");
    row.dayOffset = day;
    row.clockTime = std::move(at);
    return row;
}

TEST(TemplateMaterializerTest, ScriptedTimesFollowLosAngelesAcrossDaylightSaving) {
    // Reference: the day after clocks sprang forward (March 8 2026, 2:00 -> 3:00).
    const auto spring = utc(2026y / March / 9, 19);  // noon, UTC-7
    // The day counts backwards from the reference's date in Los Angeles: 1 is yesterday, 0 today
    // and -1 tomorrow.
    struct Case {
        std::int64_t day;
        const char* at;
        Timestamp expected;
    };
    const std::vector<Case> springCases{
        {1, "8:14", utc(2026y / March / 8, 15, 14)},  // 8:14 PDT
        {1, "1:59", utc(2026y / March / 8, 9, 59)},   // 1:59 PST, before the gap
        {1, "2:30", utc(2026y / March / 8, 10)},      // in the gap: the moment clocks jump to
        {0, "9:00", utc(2026y / March / 9, 16)},
        {0, "23:30", utc(2026y / March / 10, 6, 30)},  // later than the reference: kept
        {-1, "9:00", utc(2026y / March / 10, 16)},     // a later day
        {2, "9:00", utc(2026y / March / 7, 17)},       // 9:00 PST
    };
    for (const auto& c : springCases)
        EXPECT_EQ(Cloner::scriptedTimestamp(timed(c.day, c.at), spring), c.expected)
            << c.day << " " << c.at;

    // The day after clocks fell back (November 1 2026, 2:00 -> 1:00): 1:30 happens twice.
    const auto fall = utc(2026y / November / 2, 20);  // noon, UTC-8
    // The first 1:30, still on daylight time (UTC-7), is the one expected: 8:30 UTC. The second
    // would be 9:30 UTC.
    EXPECT_EQ(Cloner::scriptedTimestamp(timed(1, "1:30"), fall), utc(2026y / November / 1, 8, 30));
    EXPECT_EQ(Cloner::scriptedTimestamp(timed(1, "8:14"), fall), utc(2026y / November / 1, 16, 14));
    // A missing clock time falls back to 9:00, which is 17:00 UTC on this date.
    EXPECT_EQ(Cloner::scriptedTimestamp(timed(0, std::nullopt), fall),
              utc(2026y / November / 2, 17));
    // A missing day offset has no such default: there is no scripted time at all, and materialize
    // then places the message by its row position.
    EXPECT_EQ(Cloner::scriptedTimestamp(timed(std::nullopt, "8:14"), fall), std::nullopt);
    // An offset too large for the calendar must give no timestamp rather than overflow in the date
    // arithmetic.
    EXPECT_EQ(
        Cloner::scriptedTimestamp(timed(std::numeric_limits<std::int64_t>::max(), "8:14"), fall),
        std::nullopt);
}

TEST(TemplateMaterializerTest, ReadsClockTimesLeniently) {
    // Anything unreadable gives 9:00 as a whole, so "9:60" loses its bad minute and "-1:30" does
    // not keep its 30. Empty pieces between colons are ignored, which lets "7::05" through, but
    // exactly two pieces must remain: "7" and "7:05:00" both fall back.
    const std::vector<std::pair<std::optional<std::string>, Cloner::ClockComponents>> cases{
        {"7:05", {7, 5}},    {"7:5", {7, 5}},     {"7::05", {7, 5}}, {"0:00", {0, 0}},
        {"23:59", {23, 59}}, {"24:00", {9, 0}},   {"7", {9, 0}},     {"9:60", {9, 0}},
        {"-1:30", {9, 0}},   {"7:05:00", {9, 0}}, {"a:05", {9, 0}},  {std::nullopt, {9, 0}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Cloner::clockComponents(text), expected) << text.value_or("(none)");
}

TEST(TemplateMaterializerTest, RendersStructuredRowsAsMarkdown) {
    // Blocks are separated by one blank line and the list items within a block by a single line
    // break. The empty pair list adds neither text nor a gap.
    EXPECT_EQ(Cloner::markdown(OnboardingStructuredBody{
                  "Status", {"Two launches", "One delay"}, {}, "Review on Friday"}),
              "Status\n\n- Two launches\n- One delay\n\nReview on Friday");
    EXPECT_EQ(Cloner::markdown(OnboardingStructuredBody{}), "");
    // Absent and empty differ here: the missing heading leaves no trace, while the empty closing
    // text still counts as a block and brings its blank line with it.
    EXPECT_EQ(Cloner::markdown(OnboardingStructuredBody{std::nullopt, {}, {{"Doc", "v2"}}, ""}),
              "- Doc · **v2**\n\n");
    // The first row holds the column headings and is not printed. In later rows the first cell
    // becomes the bold label and the rest are joined with a dot; "Solo" has nothing to join, so
    // its row is dropped.
    EXPECT_EQ(Cloner::markdown(OnboardingTableBlock{"Pipeline",
                                                    {{"Name", "Stage", "Value"},
                                                     {"North", "Pitch", "10k"},
                                                     {"Solo"},
                                                     {"South", "Won", "25k"}}}),
              "## Pipeline\n- **North:** Pitch · 10k\n- **South:** Won · 25k");
    // With only a heading row left, the title stands alone without a trailing line break.
    EXPECT_EQ(Cloner::markdown(OnboardingTableBlock{"Only", {{"a", "b"}}}), "## Only");
    // The icon name "envelope" must not reach the text, and the absent and empty fields must not
    // leave blank paragraphs between the blocks.
    OnboardingSourceCard card{"Email",           "envelope",   "9:12",
                              "Renewal terms",   std::nullopt, {{"From", "Finance"}},
                              "Terms attached.", {},           "contract"};
    EXPECT_EQ(Cloner::markdown(card),
              "**Email · 9:12**\n\n## Renewal terms\n\n- **From:** Finance\n\nTerms "
              "attached.\n\n`contract`");
}

// Uses the id for the first two fields, so a test can predict the channel's name from it. Rows
// come before children in the arguments but after them in the aggregate.
OnboardingChannel node(std::string id, std::vector<OnboardingChatRow> rows = {},
                       std::vector<OnboardingChannel> children = {},
                       OnboardingChannel::Kind kind = OnboardingChannel::Kind::channel) {
    return {id, id, kind, std::nullopt, std::move(children), std::move(rows)};
}

TEST(TemplateMaterializerTest, BuildsChannelsMessagesAndAuthors) {
    const auto reference = utc(2026y / June / 10, 19);  // 12:00 in Los Angeles
    // Any cast member would do, but the catalog must hold at least eight entries for this index.
    const auto& castMember = HumanCastCatalog::all()[7];
    const std::string coordinator(AgentIdentityCatalog::coordinatorRosterName);
    // Combines two fallbacks in one row: a name outside the cast catalog and no day offset.
    auto undated = Script::person("u", "Walk In", 0, "9:00", "hello");
    undated.dayOffset.reset();

    OnboardingTemplate t;
    t.id = "t";
    t.humanCount = 2;
    t.agentCount = 4;
    auto top =
        node("top",
             {Script::agent("a1", coordinator, 1, "8:14", "plan", "Worked for 1 minute"),
              Script::agent("a2", "GTM", 1, "8:20", "unresolved"),
              Script::person("p1", castMember.name, 0, "9:00", "hi", std::nullopt,
                             {Script::react("👍", "Ana")}),
              Script::task("t1", 0, "9:05", "Ship", "Done"),
              Script::authorization("z1", 0, "9:06", "Drive", coordinator, "F", "Needs", true),
              Script::agent("a3", coordinator, 0, "9:07", "again"), undated},
             {node("child", {}, {node("grandchild")}, OnboardingChannel::Kind::group)});
    // The chat title wins over the id as the channel's name, while lookups by template id still
    // use "top".
    top.chatTitle = "long-title...";
    t.channels = {top, node("second...")};

    const auto m = Cloner::materialize(t, "Space", reference);
    EXPECT_EQ(m.space.name, "Space");
    EXPECT_EQ(m.space.templateID, "t");
    // The tree is flattened depth first, parents before children, so "second..." comes last. The
    // count is asserted because the indexes below rely on it.
    ASSERT_EQ(m.channels.size(), 4u);
    std::vector<std::string> names;
    for (const auto& c : m.channels)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"long-title", "child", "grandchild", "second"}));
    EXPECT_EQ(m.channels[1].parentID, m.channels[0].id);
    EXPECT_EQ(m.channels[2].parentID, m.channels[0].id);  // the top-level ancestor
    EXPECT_FALSE(m.channels[3].parentID);
    // "child" is a group and gets no system kind, unlike the plain channels.
    EXPECT_FALSE(m.channels[1].identity->systemKindRawValue);
    EXPECT_EQ(m.channels[0].identity->systemKindRawValue, "channel");
    EXPECT_EQ(m.channels[0].identity->sourceRawValue, "templateClone");
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.channels[i].memberCount, 6);
        EXPECT_EQ(m.channels[i].spaceID, m.space.id);
        // Base times step back by seven minutes per channel in flattened order, nested ones
        // included, and creation lies one day before the base. For i = 2 the base is 3600 + 840 =
        // 4440 seconds before the reference.
        EXPECT_EQ(m.channels[i].createdAt,
                  reference - seconds(3600 + 420 * static_cast<int>(i)) - seconds(86400));
        // The map is keyed by the untouched template id, so the last key keeps its dots although
        // the channel is named "second".
        EXPECT_EQ(m.channelIDsByTemplateID.at(i == 0   ? "top"
                                              : i == 1 ? "child"
                                              : i == 2 ? "grandchild"
                                                       : "second..."),
                  m.channels[i].id);
    }
    // A channel without messages uses its base time as its last activity: 4860 seconds before the
    // reference.
    EXPECT_EQ(m.channels[3].lastActivityAt, reference - seconds(3600 + 420 * 3));
    // Using at() also requires an entry for the silent channel, not just a missing one.
    EXPECT_TRUE(m.messagesByChannel.at(m.channels[3].id).empty());

    const auto& msgs = m.messagesByChannel.at(m.channels[0].id);
    ASSERT_EQ(msgs.size(), 7u);
    ASSERT_TRUE(msgs[0].author);
    EXPECT_TRUE(msgs[0].author->isAgent);
    EXPECT_EQ(msgs[0].author->id, AgentOrgCatalog::memberID(coordinator));
    EXPECT_EQ(msgs[0].workedDuration, "Worked for 1 minute");
    EXPECT_EQ(msgs[0].timestamp, utc(2026y / June / 9, 15, 14));
    EXPECT_FALSE(msgs[1].author);  // no roster agent and no alias
    EXPECT_EQ(msgs[2].author, HumanCastCatalog::workspaceMember(castMember));
    ASSERT_TRUE(msgs[2].reactions);
    EXPECT_EQ(msgs[2].reactions->front().names, "Ana");
    EXPECT_FALSE(msgs[0].reactions);
    // A task row becomes a system line with the status before the title, and it has no author.
    EXPECT_EQ(msgs[3].text, "Task · Done: Ship");
    EXPECT_EQ(msgs[3].kind, WorkspaceMessage::Kind::system);
    EXPECT_FALSE(msgs[3].author);
    EXPECT_EQ(msgs[4].kind, WorkspaceMessage::Kind::authorization);
    EXPECT_EQ(msgs[4].text, "Needs");
    EXPECT_EQ(msgs[5].author, msgs[0].author);
    // Without a day offset: the channel's base time plus three minutes per row position.
    EXPECT_EQ(msgs[6].timestamp, reference - seconds(3600) + seconds(180 * 6));
    // People outside the cast get an id derived from their name.
    EXPECT_EQ(msgs[6].author->id, WorkspaceStore::stableMemberID("template-human-Walk In"));
    EXPECT_EQ(msgs[6].author->role, "Teammate");
    // The last row in order, not the latest time.
    EXPECT_EQ(m.channels[0].lastActivityAt, msgs[6].timestamp);

    // Space and channel ids are new on each run, so one template can be cloned repeatedly, while
    // authors must stay equal between clones.
    const auto again = Cloner::materialize(t, "Space", reference);
    EXPECT_NE(again.space.id, m.space.id);
    EXPECT_NE(again.channels[0].id, m.channels[0].id);
    EXPECT_EQ(again.messagesByChannel.at(again.channels[0].id)[0].author, msgs[0].author);
}

// Every channel counts the template's people, at least one, plus its agents; an ellipsis
// character is part of a name, only three full stops are a shortening.
TEST(TemplateMaterializerTest, MemberCountsAndShortenedNames) {
    struct Case {
        std::int64_t humans, agents, members;
    };
    // The counts follow max(1, humans) + agents: 0 and 3 give 4, and 1 and 0 give 1, not 2.
    for (const auto& c : {Case{0, 0, 1}, Case{0, 3, 4}, Case{2, 4, 6}, Case{1, 0, 1}}) {
        OnboardingTemplate t;
        t.humanCount = c.humans;
        t.agentCount = c.agents;
        t.channels = {node("kept\u2026"), node("cut...")};
        const auto m = Cloner::materialize(t, "S", utc(2026y / June / 1, 0));
        ASSERT_EQ(m.channels.size(), 2u);
        EXPECT_EQ(m.channels[0].memberCount, c.members) << c.humans << " + " << c.agents;
        EXPECT_EQ(m.channels[0].name, "kept\u2026");
        EXPECT_EQ(m.channels[1].name, "cut");
    }
}

TEST(TemplateMaterializerTest, EmptyTemplateGivesOnlyTheSpace) {
    OnboardingTemplate t;
    const auto m = Cloner::materialize(t, "S", utc(2026y / June / 1, 0));
    EXPECT_TRUE(m.channels.empty());
    EXPECT_TRUE(m.messagesByChannel.empty());
    EXPECT_TRUE(m.channelIDsByTemplateID.empty());
    EXPECT_EQ(m.channels.size(), 0u);
    EXPECT_TRUE(TemplateUsageSeeder::runs(m).empty());
}

TEST(TemplateUsageSeederTest, ReadsWorkedForLabels) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // The first whole number that fits in 64 bits is used, along with a unit matched without
    // regard to case; with no unit it counts as seconds. Hence "1 hour 30 minutes" and "1.5 hours"
    // both give 3600. The last case guards the overflow check: 3074457345618258603 times 60 would
    // wrap around to 20 in 64 bits, a believable but wrong duration.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::int64_t>>> cases{
        {"Worked for 18 seconds", 18},
        {"Worked for 1 minute", 60},
        {"Worked for 3 minutes", 180},
        {"WORKED FOR 3 MINUTES", 180},
        {"Worked for 2 hours", 7200},
        {"1 hour 30 minutes", 3600},
        {"1.5 hours", 3600},
        {"Worked for 0 seconds", 0},
        {"no digits", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"\u0663 minutes", std::nullopt},    // Arabic-Indic digit: not a number here
        {"99999999999999999999 then 5", 5},  // too large for 64 bits: skipped
        {"9223372036854775807 seconds", max},
        {"9223372036854775807 hours", max},    // saturates
        {"3074457345618258603 minutes", max},  // 60 times this leaves the range
    };
    for (const auto& [label, expected] : cases)
        EXPECT_EQ(TemplateUsageSeeder::workedSeconds(label), expected) << label.value_or("-");
}

TEST(TemplateUsageSeederTest, DerivesOneRunPerAgentMessage) {
    const auto reference = utc(2026y / June / 10, 19);
    const std::string coordinator(AgentIdentityCatalog::coordinatorRosterName);
    OnboardingTemplate t;
    t.channels = {
        node("a", {Script::agent("1", coordinator, 0, "9:00", "short", "Worked for 3 minutes"),
                   Script::agent("2", coordinator, 0, "9:01", std::string(6000, 'x')),
                   Script::person("3", HumanCastCatalog::all()[0].name, 0, "9:02", "hi"),
                   Script::agent("4", coordinator, 0, "9:03", "")}),
        node("b", {Script::agent("5", coordinator, 0, "9:00", "1234567")})};
    const auto m = Cloner::materialize(t, "S", reference);
    const auto runs = TemplateUsageSeeder::runs(m);
    // Four agent messages across both channels give four runs. The person's row gives none, while
    // the agent's empty message still counts.
    ASSERT_EQ(runs.size(), 4u);
    // Runs are ordered by start time across the whole workspace, not grouped by channel.
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_LE(runs[i - 1].startedAt, runs[i].startedAt);
    for (const auto& run : runs) {
        EXPECT_NE(run.status, AgentRunRecord::Status::running);
        EXPECT_FALSE(run.syncedAt);
        EXPECT_FALSE(run.agentInstallationID);
        EXPECT_FALSE(run.measurement);
        EXPECT_GE(run.promptTokens, 3 * run.completionTokens);
        EXPECT_LE(run.promptTokens, 8 * run.completionTokens);
        // 180 comes from the label and is taken as written; only estimated durations are held
        // between 8 and 900.
        if (run.durationSeconds != 180) {
            EXPECT_GE(run.durationSeconds, 8);
            EXPECT_LE(run.durationSeconds, 900);
        }
    }
    const auto find = [&](std::int64_t completion) {
        return std::ranges::find(runs, completion, &AgentRunRecord::completionTokens);
    };
    // 6000 characters at four per token give 1500 tokens, a count no other run here shares. At six
    // characters per second they give at least 1000 seconds, cut to 900.
    EXPECT_EQ(find(1500)->durationSeconds, 900);  // 6000 characters: the estimate's ceiling
    // Searched by duration because the three short messages all have one completion token. Their
    // estimates cannot reach 180: at most 7 / 6 + 39 = 40.
    const auto shortRun =
        std::ranges::find(runs, std::int64_t{180}, &AgentRunRecord::durationSeconds);
    ASSERT_NE(shortRun, runs.end());
    // The message's timestamp marks the end of the run, so the start lies the full duration before
    // it.
    EXPECT_EQ(shortRun->startedAt + seconds(180), utc(2026y / June / 10, 16));
    // Whole seconds keep their ".0". This text is part of the seed, so a change of format would
    // shift the derived outcomes and numbers.
    EXPECT_EQ(TemplateUsageSeeder::secondsText(timestampFromMillis(86'400'000)), "86400.0");
    EXPECT_EQ(TemplateUsageSeeder::secondsText(timestampFromMillis(1'500)), "1.5");
}

// The run's outcome falls at the stated edges of its seed: 79 completes, 80 and 92 are cancelled,
// 93 fails; its duration estimate and prompt factor come from the same seed.
TEST(TemplateUsageSeederTest, OutcomesSplitAtTheirStatedEdges) {
    const auto reference = utc(2026y / June / 10, 19);
    const std::string coordinator(AgentIdentityCatalog::coordinatorRosterName);
    std::map<std::uint64_t, std::size_t> lengthFor;  // seed mod 100 -> a text length giving it
    // The seed includes the message's timestamp, so a probe message with the same day and clock
    // time supplies it before any length is tried.
    OnboardingTemplate probe;
    probe.channels = {node("c", {Script::agent("1", coordinator, 0, "9:00", "")})};
    const auto at = Cloner::materialize(probe, "S", reference)
                        .messagesByChannel.begin()
                        ->second.front()
                        .timestamp;
    // Name, channel, time and text length make up the seed. With the first three fixed, only the
    // length varies, so trying lengths finds one for each edge.
    for (std::size_t n = 1; n < 4000 && lengthFor.size() < 4; ++n) {
        const auto s = stableSeed(coordinator + "|c|" + TemplateUsageSeeder::secondsText(at) +
                                  "|" + std::to_string(n));
        for (const std::uint64_t edge : {79u, 80u, 92u, 93u})
            if (s % 100 == edge)
                lengthFor.try_emplace(edge, n);
    }
    // Without this, an edge that was never found would simply go untested in the loop below.
    ASSERT_EQ(lengthFor.size(), 4u);
    using Status = AgentRunRecord::Status;
    const std::map<std::uint64_t, Status> expected{{79, Status::completed},
                                                   {80, Status::cancelled},
                                                   {92, Status::cancelled},
                                                   {93, Status::failed}};
    for (const auto& [edge, n] : lengthFor) {
        SCOPED_TRACE(edge);
        OnboardingTemplate t;
        t.channels = {node("c", {Script::agent("1", coordinator, 0, "9:00", std::string(n, 'x'))})};
        const auto runs = TemplateUsageSeeder::runs(Cloner::materialize(t, "S", reference));
        ASSERT_EQ(runs.size(), 1u);
        const auto s = stableSeed(coordinator + "|c|" + TemplateUsageSeeder::secondsText(at) +
                                  "|" + std::to_string(n));
        const auto n64 = static_cast<std::int64_t>(n);
        EXPECT_EQ(runs[0].status, expected.at(edge));
        // One second per six characters plus 0 to 39 from the seed, then clamped: 60 characters
        // with a remainder of 5 give 15 seconds, and 6 characters with a remainder of 3 give 4,
        // raised to 8.
        EXPECT_EQ(runs[0].durationSeconds,
                  std::clamp<std::int64_t>(n64 / 6 + static_cast<std::int64_t>(s % 40), 8, 900));
        // Integer division with a floor of one token: 10 characters give 2, and 3 give 1 instead
        // of 0.
        const std::int64_t completion = n64 >= 4 ? n64 / 4 : 1;
        EXPECT_EQ(runs[0].completionTokens, completion);
        // Drops the seed's low eight bits before choosing a factor; the remainder 0 to 5 plus 3
        // gives 3 to 8, the range checked in the previous test.
        EXPECT_EQ(runs[0].promptTokens,
                  completion * static_cast<std::int64_t>((s >> 8) % 6 + 3));
    }
}

}  // namespace
}  // namespace velnor
