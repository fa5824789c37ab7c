/*
 * Converts calendar events to and from a JSON document, key by key, with both directions using the
 * same seven keys.
 */
#include "core/models/workspace_event.h"

#include "core/models/model_json.h"

namespace velnor {

void to_json(Json& j, const WorkspaceEvent& e) {
    j = Json::object();
    j["id"] = e.id;
    j["title"] = e.title;
    model_json::putDate(j, "start", e.start);
    model_json::putDate(j, "end", e.end);
    j["tint"] = e.tint;
    j["attendeeIDs"] = e.attendeeIDs;
    putOptional(j, "isSeeded", e.isSeeded);
}

void from_json(const Json& j, WorkspaceEvent& e) {
    requireObject(j, "event");
    // Fields are filled in order, so if a later one throws, `e` is left with the earlier ones
    // already replaced.
    e.id = required<Uuid>(j, "id");
    e.title = required<std::string>(j, "title");
    e.start = requiredMillisDate(j, "start");
    e.end = requiredMillisDate(j, "end");
    e.tint = required<WorkspaceEvent::Tint>(j, "tint");
    e.attendeeIDs = required<std::vector<Uuid>>(j, "attendeeIDs");
    e.isSeeded = optional<bool>(j, "isSeeded");
}

}  // namespace velnor
