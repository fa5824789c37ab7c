#pragma once

// What an agent's profile and passport say it has done, read from the local usage ledger, and
// what the roster says it can do. Every figure carries where it came from: a figure nothing
// measured is `unavailable` and is drawn as a dash, never as a zero. Days are UTC calendar days,
// so every machine draws the same heatmap for the same ledger.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/agent_usage_ledger.h"
#include "core/models/workspace_member.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"

namespace velnor {

enum class AgentStatProvenance { measured, authoredContent, unavailable };

constexpr auto enumNames(AgentStatProvenance) {
    using P = AgentStatProvenance;
    return std::array{std::pair{P::measured, "measured"},
                      std::pair{P::authoredContent, "authoredContent"},
                      std::pair{P::unavailable, "unavailable"}};
}

struct AgentStatFigure {
    AgentStatProvenance provenance = AgentStatProvenance::unavailable;
    std::optional<std::int64_t> count;
    bool operator==(const AgentStatFigure&) const = default;
};

// The zone usage days are decided in.
struct AgentUsageRangeWindow {
    static constexpr std::string_view decisionTimeZoneIdentifier = "Etc/UTC";
};

struct AgentStats {
    static constexpr std::size_t gridRows = 6;
    static constexpr std::size_t gridColumns = 17;
    static constexpr std::size_t gridDays = gridRows * gridColumns;

    std::vector<std::string> skillIDs;
    std::vector<std::string> skills;  // display names
    std::string caption;
    std::int64_t sessionCount = 0;
    std::int64_t effortSeconds = 0;
    std::int64_t tokenEstimate = 0;
    bool isMeasured = true;  // every run reported its tokens
    std::vector<std::vector<double>> activityGrid;
    std::vector<std::string> memory;
    AgentStatProvenance effortProvenance = AgentStatProvenance::unavailable;
    AgentStatProvenance tokenProvenance = AgentStatProvenance::unavailable;
    AgentStatProvenance sessionProvenance = AgentStatProvenance::unavailable;
    AgentStatProvenance skillProvenance = AgentStatProvenance::unavailable;

    std::optional<AgentStatFigure> skillStat() const;
    std::size_t skillCount() const { return skills.size(); }
    std::string effortHoursLabel() const;
    std::string tokensLabel() const;
    std::optional<std::string> sessionLabel() const;

    // `member`'s runs in the ledger and its roster entry, with the heatmap's days ending on the
    // UTC day of `now`.
    static AgentStats compute(const WorkspaceMember& member, const AgentUsageLedger& ledger,
                              Timestamp now);
    // The last `gridDays` daily totals (oldest first, padded with zero days at the start) as
    // rows of `gridColumns`, each divided by the largest; empty when no day has tokens.
    static std::vector<std::vector<double>> grid(const std::vector<std::int64_t>& dailyTotals);

    bool operator==(const AgentStats&) const = default;
};

// "%.1fh" from an hour, whole minutes from a minute, whole seconds below.
std::string effortLabel(std::int64_t seconds);
// The plain count below 1,000, then one decimal with "K", "M" or "B".
std::string tokenCountLabel(std::int64_t tokens);
// "45s", "3m 20s", "1h 5m": a run's length.
std::string runDurationLabel(std::int64_t seconds);

struct AgentActivityTimeZone {
    std::string identifier;
    static AgentActivityTimeZone decision() {
        return {std::string(AgentUsageRangeWindow::decisionTimeZoneIdentifier)};
    }
    bool operator==(const AgentActivityTimeZone&) const = default;
};

struct AgentActivityItem {
    Uuid id;
    std::string channelName;
    Timestamp date{};
    std::string durationLabel;
    AgentRunRecord::Status status = AgentRunRecord::Status::running;
    bool operator==(const AgentActivityItem&) const = default;
};

struct AgentActivityFeed {
    enum class Kind { ready, empty, unavailable };
    Kind kind = Kind::unavailable;
    std::vector<AgentActivityItem> items;                         // ready
    std::optional<Timestamp> verifiedAt;                          // empty
    std::optional<AgentActivityTimeZone> zone;                    // ready, empty
    AvailabilityReason reason = AvailabilityReason::notLaunched;  // unavailable

    // An installation's latest runs in the ledger, newest first, at most `limit`. No subject:
    // not launched; an unresolved one: its reason.
    static AgentActivityFeed build(const std::optional<AgentConversationSubject>& subject,
                                   const AgentUsageLedger& ledger, std::size_t limit,
                                   const AgentActivityTimeZone& zone, Timestamp now);
    bool operator==(const AgentActivityFeed&) const = default;
};

struct AgentActivityRowFormatter {
    AgentActivityTimeZone zone = AgentActivityTimeZone::decision();
    // "Dec 18, 14:05 · 3m 20s"
    std::string detailLabel(const AgentActivityItem& item) const;
    // "#launch, Completed, started Dec 18, 2026 at 14:05 UTC, took 3m 20s"
    std::string accessibilityLabel(const AgentActivityItem& item) const;
};

struct AgentUsageAccessibleSummary {
    struct BucketRow {
        std::vector<std::string> fields;
        std::string text() const;
        bool operator==(const BucketRow&) const = default;
    };
    struct DensitySummary {
        std::vector<std::string> sentences;
        std::vector<BucketRow> rows;  // one per day of the grid, oldest first
        std::string headline() const;
        bool operator==(const DensitySummary&) const = default;
    };

    // The spoken description of a heatmap whose last day is the day of `endingAt` in the zone;
    // nothing for an empty grid.
    static std::optional<DensitySummary> densitySummary(
        std::string_view agentName, const std::vector<std::vector<double>>& grid,
        Timestamp endingAt, std::string_view timeZoneIdentifier);
};

}  // namespace velnor
