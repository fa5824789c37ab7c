#include "core/stores/workspace/workspace_calendar_seed.h"

#include <array>
#include <string_view>

namespace velnor {

namespace {

struct SeedRow {
    int dayOffset;
    int hour;
    int minute;
    int hours;
    std::string_view title;
    std::string_view tint;
    std::size_t attendees;
};

constexpr std::array<SeedRow, 9> kRows{{
    {-9, 10, 0, 1, "Research sync", "peach", 3},
    {-6, 14, 0, 1, "Dashboard review", "lavender", 2},
    {-2, 11, 0, 1, "QA pass", "mint", 3},
    {0, 15, 0, 1, "Team sync", "sky", 4},
    {2, 13, 30, 1, "Release check", "peach", 3},
    {4, 10, 0, 1, "Customer call", "lavender", 3},
    {8, 11, 0, 1, "QA pass", "mint", 2},
    {10, 14, 0, 1, "Dashboard review", "lavender", 2},
    {15, 15, 0, 1, "Team sync", "sky", 3},
}};

}  // namespace

std::vector<Json> WorkspaceCalendarSeed::events(Timestamp reference,
                                                const std::vector<WorkspaceMember>& members,
                                                const GregorianCalendar& calendar) {
    const auto base = calendar.atTimeOfDay(reference, 0, 0).value_or(reference);
    std::vector<Json> events;
    events.reserve(kRows.size());
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const auto& row = kRows[i];
        const auto day = calendar.addingDays(base, row.dayOffset).value_or(base);
        const auto start = calendar.atTimeOfDay(day, row.hour, row.minute).value_or(day);
        auto end = start + std::chrono::hours(row.hours);
        if (end < start)
            end = start;
        Json attendees = Json::array();
        for (std::size_t k = 0; !members.empty() && k < row.attendees; ++k)
            attendees.push_back(members[(i + k) % members.size()].id);
        events.push_back(Json{{"id", Uuid::random()},
                              {"title", row.title},
                              {"start", millisSinceEpoch(start)},
                              {"end", millisSinceEpoch(end)},
                              {"tint", row.tint},
                              {"attendeeIDs", std::move(attendees)},
                              {"isSeeded", true}});
    }
    return events;
}

}  // namespace velnor
