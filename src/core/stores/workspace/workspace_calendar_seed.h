#pragma once

// The fixture workspace's calendar: nine demo events placed around a reference day, each in the
// JSON form the store keeps calendar events in, marked seeded so that it is never saved or synced.

#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/workspace_member.h"
#include "core/platform/json/json_support.h"
#include "core/platform/text/gregorian_calendar.h"

namespace velnor {

struct WorkspaceCalendarSeed {
    WorkspaceCalendarSeed() = delete;

    // Days from 9 before to 15 after `reference` (day boundaries and times in `calendar`'s zone);
    // attendees taken from `members` in order, starting at the event's row and wrapping around.
    static std::vector<Json> events(
        Timestamp reference, const std::vector<WorkspaceMember>& members,
        const GregorianCalendar& calendar = GregorianCalendar::current());
};

}  // namespace velnor
