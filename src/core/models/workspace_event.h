#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// One event of the workspace's own calendar. Seeded demo events carry `isSeeded`; the events the
// user adds leave it absent, and only those are saved and synced ("customCalendarEvents").
struct WorkspaceEvent {
    enum class Tint { peach, lavender, mint, sky };

    Uuid id;
    std::string title;
    Timestamp start{};
    Timestamp end{};  // never before `start`
    Tint tint = Tint::peach;
    std::vector<Uuid> attendeeIDs;  // member IDs, in display order
    std::optional<bool> isSeeded;

    bool isCustom() const { return isSeeded != true; }
    bool operator==(const WorkspaceEvent&) const = default;
};

constexpr auto enumNames(WorkspaceEvent::Tint) {
    using T = WorkspaceEvent::Tint;
    return std::array{std::pair{T::peach, "peach"}, std::pair{T::lavender, "lavender"},
                      std::pair{T::mint, "mint"}, std::pair{T::sky, "sky"}};
}

inline constexpr std::array kAllWorkspaceEventTints{
    WorkspaceEvent::Tint::peach, WorkspaceEvent::Tint::lavender, WorkspaceEvent::Tint::mint,
    WorkspaceEvent::Tint::sky};

// Dates as milliseconds since 1970; "isSeeded" written only when present. Throws DecodingError.
void to_json(Json& j, const WorkspaceEvent& event);
void from_json(const Json& j, WorkspaceEvent& event);

}  // namespace velnor
