#include "core/stores/workspace/workspace_calendar.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

std::vector<WorkspaceEvent> WorkspaceCalendar::decode(const std::vector<Json>& events) {
    std::vector<WorkspaceEvent> out;
    out.reserve(events.size());
    for (const auto& json : events) {
        try {
            out.push_back(json.get<WorkspaceEvent>());
        } catch (const std::exception&) {
            // One unreadable entry does not hide the others.
        }
    }
    return out;
}

std::optional<Timestamp> WorkspaceCalendar::startOfDay(Timestamp instant,
                                                       const GregorianCalendar& calendar) {
    return calendar.atTimeOfDay(instant, 0, 0);
}

std::vector<WorkspaceEvent> WorkspaceCalendar::eventsOn(const std::vector<WorkspaceEvent>& events,
                                                        Timestamp day,
                                                        const GregorianCalendar& calendar) {
    std::vector<WorkspaceEvent> out;
    const auto start = startOfDay(day, calendar);
    if (!start)
        return out;
    const auto next = calendar.addingDays(*start, 1);
    for (const auto& event : events) {
        // Within [start of day, start of next day): one day's events without a calendar call
        // per event.
        if (event.start >= *start && (!next || event.start < *next))
            out.push_back(event);
    }
    std::ranges::stable_sort(out, {}, &WorkspaceEvent::start);
    return out;
}

std::vector<WorkspaceEvent> WorkspaceCalendar::upcoming(const std::vector<WorkspaceEvent>& events,
                                                        Timestamp now, std::size_t limit,
                                                        const GregorianCalendar& calendar) {
    const auto today = startOfDay(now, calendar).value_or(now);
    // Only the first `limit` are copied: the calendar holds thousands of events from today on and
    // the panel shows four. Ties keep the stored order, as a stable sort of them all would.
    std::vector<const WorkspaceEvent*> from;
    for (const auto& event : events)
        if (event.start >= today)
            from.push_back(&event);
    const auto kept = std::min(limit, from.size());
    std::partial_sort(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(kept), from.end(),
                      [](const WorkspaceEvent* a, const WorkspaceEvent* b) {
                          return a->start != b->start ? a->start < b->start : a < b;
                      });
    std::vector<WorkspaceEvent> out;
    out.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        out.push_back(*from[i]);
    return out;
}

std::vector<WorkspaceMember> WorkspaceCalendar::attendees(
    const WorkspaceEvent& event, const std::vector<WorkspaceMember>& members) {
    std::vector<WorkspaceMember> out;
    for (const auto& id : event.attendeeIDs) {
        const auto member = std::ranges::find(members, id, &WorkspaceMember::id);
        if (member != members.end())
            out.push_back(*member);
    }
    return out;
}

WorkspaceEvent WorkspaceCalendar::added(std::string_view title, Timestamp start, Timestamp end,
                                        WorkspaceEvent::Tint tint, const Uuid& attendee) {
    auto trimmed = text::trimmed(title);
    if (trimmed.empty())
        trimmed = "Untitled event";
    return {Uuid::random(), std::move(trimmed), start,       std::max(start, end),
            tint,           {attendee},         std::nullopt};
}

}  // namespace velnor
