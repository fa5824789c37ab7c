/*
 * Hashes a signal and converts it to and from its JSON record.
 */
#include "core/models/workspace_signal.h"

#include "core/models/model_json.h"

namespace velnor {

std::size_t WorkspaceSignal::hashValue() const {
    Hasher h;
    // Covers the same five fields as the defaulted equality, so equal signals hash alike.
    h.combine(id).combine(title).combine(detail).combine(level).combine(timestamp);
    return h.value();
}

// The keys must stay the same as those `from_json` requires, or a written signal could not be read
// back.
void to_json(Json& j, const WorkspaceSignal& s) {
    j = Json::object();
    j["id"] = s.id;
    j["title"] = s.title;
    j["detail"] = s.detail;
    j["level"] = s.level;
    model_json::putDate(j, "timestamp", s.timestamp);
}

void from_json(const Json& j, WorkspaceSignal& s) {
    requireObject(j, "signal");
    s.id = required<Uuid>(j, "id");
    s.title = required<std::string>(j, "title");
    s.detail = required<std::string>(j, "detail");
    s.level = required<WorkspaceSignal::Level>(j, "level");
    s.timestamp = requiredMillisDate(j, "timestamp");
}

}  // namespace velnor
