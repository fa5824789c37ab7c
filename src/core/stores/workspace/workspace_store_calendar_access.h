#pragma once

// The workspace store seen through the calendar's narrow interface: every read and the one edit
// go to the store itself, and the store's announcements reach the calendar unchanged.

#include <memory>

#include "core/stores/workspace/workspace_calendar_store.h"

namespace velnor {

class WorkspaceStore;

class WorkspaceStoreCalendarAccess final : public WorkspaceCalendarStore {
  public:
    explicit WorkspaceStoreCalendarAccess(std::shared_ptr<WorkspaceStore> store);

    [[nodiscard]] ObservationToken observe(
        std::function<void(WorkspaceStoreAspect)> callback) override;
    const WorkspaceStoreState& state() const override;
    std::vector<WorkspaceEvent> calendarEvents() const override;
    std::vector<WorkspaceEvent> eventsOn(Timestamp day) const override;
    std::vector<WorkspaceEvent> upcomingEvents(std::size_t limit) const override;
    std::vector<WorkspaceMember> attendees(const WorkspaceEvent& event) const override;
    Timestamp currentDate() const override;
    void addCalendarEvent(std::string_view title, Timestamp start, Timestamp end,
                          WorkspaceEvent::Tint tint) override;

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace velnor
