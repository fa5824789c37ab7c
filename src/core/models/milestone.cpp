/*
 * Builds, hashes and converts milestones, naming each JSON key by hand in both directions.
 */
#include "core/models/milestone.h"

#include "core/models/model_json.h"

namespace velnor {

// Progress of 1.5 becomes 1.0 and -0.2 becomes 0.0.
Milestone::Milestone(Uuid id, std::string title, WorkspaceMember owner, Timestamp dueDate,
                     Status status, double progress)
    : id(id),
      title(std::move(title)),
      owner(std::move(owner)),
      dueDate(dueDate),
      status(status),
      // Written with comparisons that are false for NaN, so a NaN is kept.
      progress(progress <= 0.0 ? 0.0 : (progress > 1.0 ? 1.0 : progress)) {}

// Covers the same fields as the defaulted equality, so a new field should be added here too.
std::size_t Milestone::hashValue() const {
    Hasher h;
    h.combine(id).combine(title).combine(owner).combine(dueDate).combine(status).combine(progress);
    return h.value();
}

void to_json(Json& j, const Milestone& m) {
    j = Json::object();
    j["id"] = m.id;
    j["title"] = m.title;
    j["owner"] = m.owner;
    model_json::putDate(j, "dueDate", m.dueDate);
    j["status"] = m.status;
    j["progress"] = m.progress;
}

// Fields are assigned as they are read: if "dueDate" fails, m already holds the new ID, title and
// owner, so a caller should discard it after an exception.
void from_json(const Json& j, Milestone& m) {
    requireObject(j, "milestone");
    m.id = required<Uuid>(j, "id");
    m.title = required<std::string>(j, "title");
    m.owner = required<WorkspaceMember>(j, "owner");
    m.dueDate = requiredMillisDate(j, "dueDate");
    m.status = required<Milestone::Status>(j, "status");
    m.progress = required<double>(j, "progress");
}

}  // namespace velnor
