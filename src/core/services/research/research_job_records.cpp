/*
 * Converts research job records to and from JSON and tells which job states are final. Writing and
 * reading name the same keys separately, so a renamed key has to change on both sides or stored
 * records no longer read back. Reading supplies fallbacks for two members and leaves the relation
 * between state, times and identifiers unchecked.
 */
#include "core/services/research/research_job_records.h"

namespace velnor {

// An unknown outcome is as final as a known one, for the run and for the delivery. The switch has
// no default, so compilers that warn about unhandled enumerators can point out a new state.
bool isTerminal(ResearchJobState state) {
    switch (state) {
        case ResearchJobState::nonresearchComplete:
        case ResearchJobState::runOutcomeUnknown:
        case ResearchJobState::delivered:
        case ResearchJobState::deliveryOutcomeUnknown:
            return true;
        case ResearchJobState::runInFlight:
        case ResearchJobState::deliveryReady:
        case ResearchJobState::deliveryInFlight:
            break;
    }
    return false;
}

void to_json(Json& j, const ResearchModeCPartitionBinding& binding) {
    j = Json::object();
    j["partitionKeyId"] = binding.partitionKeyId;
    j["conversationPartition"] = binding.conversationPartition;
    j["turnPartition"] = binding.turnPartition;
    j["surfaceEventPartition"] = binding.surfaceEventPartition;
}

void from_json(const Json& j, ResearchModeCPartitionBinding& binding) {
    requireObject(j, "modeCPartitionBinding");
    binding.partitionKeyId = required<std::string>(j, "partitionKeyId");
    binding.conversationPartition = required<std::string>(j, "conversationPartition");
    binding.turnPartition = required<std::string>(j, "turnPartition");
    binding.surfaceEventPartition = required<std::string>(j, "surfaceEventPartition");
}

// Key spelling is exact: "deliveryID" and "operationID" end in "ID", but the binding's
// "partitionKeyId" in "Id".
void to_json(Json& j, const ResearchJobRecord& record) {
    j = Json::object();
    j["surfaceEventKey"] = record.surfaceEventKey;
    j["eventCreatedAt"] = record.eventCreatedAt;
    j["subjectPartition"] = record.subjectPartition;
    j["workspacePartition"] = record.workspacePartition;
    j["channelPartition"] = record.channelPartition;
    j["surface"] = record.surface;
    putOptional(j, "modeCPartitionBinding", record.modeCPartitionBinding);
    j["recordCreatedAt"] = record.recordCreatedAt;
    j["expiresAt"] = record.expiresAt;
    j["state"] = record.state;
    j["stateChangedAt"] = record.stateChangedAt;
    putOptional(j, "deliveryID", record.deliveryID);
    putOptional(j, "operationID", record.operationID);
    putOptional(j, "digest", record.digest);
}

void from_json(const Json& j, ResearchJobRecord& record) {
    requireObject(j, "research job record");
    record.surfaceEventKey = required<std::string>(j, "surfaceEventKey");
    record.eventCreatedAt = required<std::int64_t>(j, "eventCreatedAt");
    record.subjectPartition = required<std::string>(j, "subjectPartition");
    record.workspacePartition = required<std::string>(j, "workspacePartition");
    record.channelPartition = required<std::string>(j, "channelPartition");
    // Assigned even when the member is missing, so a record that is reused does not keep its
    // earlier surface.
    record.surface = optional<std::string>(j, "surface").value_or("direct_jwt");
    record.modeCPartitionBinding =
        optional<ResearchModeCPartitionBinding>(j, "modeCPartitionBinding");
    record.recordCreatedAt = required<std::int64_t>(j, "recordCreatedAt");
    record.expiresAt = required<std::int64_t>(j, "expiresAt");
    record.state = required<ResearchJobState>(j, "state");
    // Must follow the reading of recordCreatedAt, whose value is the fallback: with
    // recordCreatedAt 1000 and no "stateChangedAt" the result is 1000. Read earlier, it would take
    // whatever the record held before, 0 in a new one.
    record.stateChangedAt =
        optional<std::int64_t>(j, "stateChangedAt").value_or(record.recordCreatedAt);
    record.deliveryID = optional<std::string>(j, "deliveryID");
    record.operationID = optional<std::string>(j, "operationID");
    record.digest = optional<std::string>(j, "digest");
}

}  // namespace velnor
