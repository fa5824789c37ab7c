#include "core/services/usage/agent_stats.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/agents/agent_org_catalog.h"
#include "core/agents/agent_skill_assignment.h"
#include "core/models/environment_policy.h"
#include "core/models/skill_catalog.h"
#include "core/platform/text/gregorian_calendar.h"
#include "core/platform/text/zoned_date_format.h"

namespace velnor {

namespace {

constexpr std::int64_t kMillisPerDay = 86'400'000;

const ZonedDateFormat& utcDays() {
    static const ZonedDateFormat format("yyyy-MM-dd",
                                        AgentUsageRangeWindow::decisionTimeZoneIdentifier);
    return format;
}

std::string withoutFinalPeriod(std::string text) {
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += (i + 1 == items.size()) ? " and " : ", ";
        out += items[i];
    }
    return out;
}

}  // namespace

std::string effortLabel(std::int64_t seconds) {
    if (seconds >= 3600)
        return fmt::format("{:.1f}h", static_cast<double>(seconds) / 3600.0);
    if (seconds < 60)
        return fmt::format("{}s", seconds);
    return fmt::format("{}m", seconds / 60);
}

std::string tokenCountLabel(std::int64_t tokens) {
    const auto t = static_cast<double>(tokens);
    if (tokens >= 1'000'000'000)
        return fmt::format("{:.1f}B", t / 1e9);
    if (tokens >= 1'000'000)
        return fmt::format("{:.1f}M", t / 1e6);
    if (tokens >= 1'000)
        return fmt::format("{:.1f}K", t / 1e3);
    return std::to_string(tokens);
}

std::string runDurationLabel(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    if (seconds < 60)
        return fmt::format("{}s", seconds);
    if (seconds < 3600)
        return seconds % 60 ? fmt::format("{}m {}s", seconds / 60, seconds % 60)
                            : fmt::format("{}m", seconds / 60);
    const auto minutes = (seconds % 3600) / 60;
    return minutes ? fmt::format("{}h {}m", seconds / 3600, minutes)
                   : fmt::format("{}h", seconds / 3600);
}

std::optional<AgentStatFigure> AgentStats::skillStat() const {
    if (skillProvenance == AgentStatProvenance::unavailable)
        return std::nullopt;
    return AgentStatFigure{skillProvenance, static_cast<std::int64_t>(skills.size())};
}

std::string AgentStats::effortHoursLabel() const {
    return effortLabel(effortSeconds);
}

std::string AgentStats::tokensLabel() const {
    return tokenCountLabel(tokenEstimate);
}

std::optional<std::string> AgentStats::sessionLabel() const {
    if (sessionProvenance == AgentStatProvenance::unavailable)
        return std::nullopt;
    return std::to_string(sessionCount);
}

std::vector<std::vector<double>> AgentStats::grid(const std::vector<std::int64_t>& dailyTotals) {
    std::vector<std::int64_t> days(gridDays, 0);
    const auto take = std::min(dailyTotals.size(), gridDays);
    std::copy(dailyTotals.end() - static_cast<std::ptrdiff_t>(take), dailyTotals.end(),
              days.end() - static_cast<std::ptrdiff_t>(take));
    const auto largest = *std::max_element(days.begin(), days.end());
    if (largest <= 0)
        return {};
    std::vector<std::vector<double>> rows(gridRows, std::vector<double>(gridColumns, 0.0));
    for (std::size_t i = 0; i < gridDays; ++i)
        rows[i / gridColumns][i % gridColumns] =
            static_cast<double>(std::max<std::int64_t>(days[i], 0)) / static_cast<double>(largest);
    return rows;
}

AgentStats AgentStats::compute(const WorkspaceMember& member, const AgentUsageLedger& ledger,
                               Timestamp now) {
    AgentStats stats;
    // Skills come from the roster: authored, not measured. An agent outside the roster has no
    // source for them.
    if (AgentOrgCatalog::department(member.name)) {
        stats.skillIDs = AgentSkillAssignment::skillIDs(member.name, EnvironmentPolicy::current());
        for (const auto& skill : SkillCatalog::skills(stats.skillIDs))
            stats.skills.push_back(skill.name);
        stats.skillProvenance = AgentStatProvenance::authoredContent;
    }
    if (!member.role.empty())
        stats.caption = member.role;
    else if (auto charter = AgentOrgCatalog::charter(member.name))
        stats.caption = *charter;
    else
        stats.caption = "Agent";

    // The ledger is the authority for runs: no runs is a measured zero; runs that all left a
    // figure unreported leave that figure unmeasured.
    const auto today = utcDays().startOfDay(now);
    std::vector<std::int64_t> daily(gridDays, 0);
    bool anyDuration = false;
    bool anyTokens = false;
    for (const auto& run : ledger.records) {
        if (run.agentName != member.name)
            continue;
        ++stats.sessionCount;
        if (run.reportsDurationMeasurement()) {
            anyDuration = true;
            stats.effortSeconds += run.durationSeconds;
        }
        if (!run.reportsTokenMeasurement()) {
            stats.isMeasured = false;
            continue;
        }
        anyTokens = true;
        const auto tokens = run.promptTokens + run.completionTokens;
        stats.tokenEstimate += tokens;
        const auto day = utcDays().startOfDay(run.startedAt);
        const auto back = (today - day).count() / kMillisPerDay;
        if (back >= 0 && back < static_cast<std::int64_t>(gridDays))
            daily[gridDays - 1 - static_cast<std::size_t>(back)] += tokens;
    }
    const bool anyRun = stats.sessionCount > 0;
    stats.sessionProvenance = AgentStatProvenance::measured;
    stats.effortProvenance =
        !anyRun || anyDuration ? AgentStatProvenance::measured : AgentStatProvenance::unavailable;
    stats.tokenProvenance =
        !anyRun || anyTokens ? AgentStatProvenance::measured : AgentStatProvenance::unavailable;
    stats.activityGrid = grid(daily);
    // Nothing keeps a memory per agent yet: the memory tab says so.
    return stats;
}

AgentActivityFeed AgentActivityFeed::build(const std::optional<AgentConversationSubject>& subject,
                                           const AgentUsageLedger& ledger, std::size_t limit,
                                           const AgentActivityTimeZone& zone, Timestamp now) {
    AgentActivityFeed feed;
    if (!subject)
        return feed;
    if (!subject->installationID) {
        feed.reason = subject->reason;
        return feed;
    }
    feed.zone = zone;
    for (const auto& run : ledger.records) {
        if (feed.items.size() >= limit)
            break;
        if (run.agentInstallationID != subject->installationID)
            continue;
        feed.items.push_back({run.id, run.channelName, run.startedAt,
                              runDurationLabel(run.durationSeconds), run.status});
    }
    if (feed.items.empty()) {
        feed.kind = Kind::empty;
        feed.verifiedAt = now;
    } else {
        feed.kind = Kind::ready;
    }
    return feed;
}

std::string AgentActivityRowFormatter::detailLabel(const AgentActivityItem& item) const {
    ZonedDateFormat format("MMM d, HH:mm", zone.identifier);
    return format.format(item.date) + " \u00b7 " + item.durationLabel;
}

std::string AgentActivityRowFormatter::accessibilityLabel(const AgentActivityItem& item) const {
    ZonedDateFormat format("MMM d, yyyy 'at' HH:mm zzz", zone.identifier);
    return "#" + item.channelName + ", " + std::string(displayLabel(item.status)) + ", started " +
           format.format(item.date) + ", took " + item.durationLabel;
}

std::string AgentUsageAccessibleSummary::BucketRow::text() const {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? ", " : "") + fields[i];
    return out;
}

std::string AgentUsageAccessibleSummary::DensitySummary::headline() const {
    std::string out;
    for (const auto& sentence : sentences)
        out += (out.empty() ? "" : ". ") + withoutFinalPeriod(sentence);
    return out.empty() ? out : out + ".";
}

std::optional<AgentUsageAccessibleSummary::DensitySummary>
AgentUsageAccessibleSummary::densitySummary(std::string_view agentName,
                                            const std::vector<std::vector<double>>& grid,
                                            Timestamp endingAt,
                                            std::string_view timeZoneIdentifier) {
    std::vector<double> values;
    for (const auto& row : grid)
        values.insert(values.end(), row.begin(), row.end());
    if (values.empty())
        return std::nullopt;
    const auto calendar = GregorianCalendar::inZone(timeZoneIdentifier);
    const ZonedDateFormat format("MMM d, yyyy", timeZoneIdentifier);
    const auto n = static_cast<int>(values.size());
    const auto lastDay = format.startOfDay(endingAt);

    DensitySummary summary;
    std::vector<std::string> dates;
    std::size_t withTokens = 0;
    const double busiest = *std::max_element(values.begin(), values.end());
    std::vector<std::string> busiestDates;
    for (int i = 0; i < n; ++i) {
        const int back = n - 1 - i;
        auto day = calendar ? calendar->addingDays(lastDay, -back) : std::nullopt;
        const auto date =
            format.format(day.value_or(lastDay - std::chrono::milliseconds(back * kMillisPerDay)));
        const double v = values[static_cast<std::size_t>(i)];
        BucketRow row;
        row.fields.push_back(date);
        if (v > 0) {
            ++withTokens;
            row.fields.push_back(
                fmt::format("{}% of the busiest day", static_cast<int>(std::lround(v * 100))));
            if (v >= busiest)
                busiestDates.push_back(date);
        } else {
            row.fields.push_back("no tokens recorded");
        }
        summary.rows.push_back(std::move(row));
        dates.push_back(date);
    }
    const std::string zone(timeZoneIdentifier);
    summary.sentences = {
        std::string(agentName) + ", activity heatmap",
        fmt::format("{} days from {} to {}, {}, oldest first", n, dates.front(), dates.back(),
                    zone),
        "Relative density only: each day is shown as a share of the busiest day, and this "
        "picture carries no token count.",
        fmt::format("Tokens recorded on {} of {} days", withTokens, n),
        busiestDates.empty()       ? std::string("No day had recorded tokens")
        : busiestDates.size() == 1 ? "Busiest day: " + busiestDates.front()
                                   : "Busiest days: " + listed(busiestDates),
        "A blank day means no tokens were recorded for it. This picture cannot tell a day with "
        "no runs from a day whose runs reported no token measurement; the Usage page has the "
        "verified per-day figures."};
    return summary;
}

}  // namespace velnor
