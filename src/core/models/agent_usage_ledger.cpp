/*
 * Keeps a bounded list of agent runs and converts it to and from JSON. New and changed runs go
 * through upsert(), which restores the newest-first order and moves what falls off the end into
 * two running totals. The total methods add those to the records still held, so trimming leaves
 * their results unchanged. Decoding fills the fields directly, without sorting or trimming.
 */
#include "core/models/agent_usage_ledger.h"

#include <algorithm>

namespace velnor {

// The last three parameters have defaults, so their order differs from that of the members, which
// the initializer list follows. The three counts before status share one type, so the compiler
// won't notice swapped arguments.
AgentRunRecord::AgentRunRecord(Uuid id, std::string agentName, std::optional<Uuid> channelID,
                               std::string channelName, Timestamp startedAt,
                               std::int64_t durationSeconds, std::int64_t promptTokens,
                               std::int64_t completionTokens, Status status,
                               std::optional<Timestamp> syncedAt,
                               std::optional<AgentInstallationID> agentInstallationID,
                               std::optional<AgentRunMeasurement> measurement)
    : id(id),
      agentName(std::move(agentName)),
      agentInstallationID(std::move(agentInstallationID)),
      measurement(measurement),
      channelID(channelID),
      channelName(std::move(channelName)),
      startedAt(startedAt),
      durationSeconds(std::max<std::int64_t>(durationSeconds, 0)),
      promptTokens(std::max<std::int64_t>(promptTokens, 0)),
      completionTokens(std::max<std::int64_t>(completionTokens, 0)),
      status(status),
      syncedAt(syncedAt) {}

std::string_view displayLabel(AgentRunRecord::Status status) {
    switch (status) {
        case AgentRunRecord::Status::running:
            return "Running";
        case AgentRunRecord::Status::completed:
            return "Completed";
        case AgentRunRecord::Status::cancelled:
            return "Cancelled";
        case AgentRunRecord::Status::failed:
            return "Failed";
    }
    // Every enumerator returns above, so only a value outside the enum gets here and yields an
    // empty view.
    return {};
}

void AgentUsageLedger::upsert(AgentRunRecord record) {
    // A linear search is enough for a list this short. A run recorded first as running and later
    // as completed under the same id stays one entry.
    auto same = std::find_if(records.begin(), records.end(),
                             [&](const AgentRunRecord& r) { return r.id == record.id; });
    if (same != records.end())
        *same = std::move(record);
    else
        records.push_back(std::move(record));
    // A replacement may carry a different start, so sorting follows both branches. It must also
    // come before the trim, which takes the last element to be the oldest.
    std::stable_sort(
        records.begin(), records.end(),
        [](const AgentRunRecord& a, const AgentRunRecord& b) { return a.startedAt > b.startedAt; });
    // With 500 records held, a newer 501st pushes out the last one: if that had 300 prompt and 200
    // completion tokens, trimmedTokens grows by 500 and trimmedRuns by 1. A new record older than
    // all the others is itself folded away at once.
    while (records.size() > kMaxRecords) {
        const AgentRunRecord& oldest = records.back();
        // The reference points into the vector, so its counts must be read before pop_back()
        // destroys the element.
        trimmedTokens += oldest.promptTokens + oldest.completionTokens;
        trimmedRuns += 1;
        records.pop_back();
    }
}

// Returns copies in ledger order, newest first. Setting syncedAt on them doesn't touch the ledger;
// a confirmed record has to go back through upsert().
std::vector<AgentRunRecord> AgentUsageLedger::pendingRuns() const {
    std::vector<AgentRunRecord> pending;
    for (const auto& record : records)
        if (isTerminal(record.status) && !record.syncedAt)
            pending.push_back(record);
    return pending;
}

std::int64_t AgentUsageLedger::totalRuns() const {
    // The size is unsigned, so it is cast before being added to the signed total.
    return static_cast<std::int64_t>(records.size()) + trimmedRuns;
}

std::int64_t AgentUsageLedger::totalTokens() const {
    std::int64_t total = trimmedTokens;
    for (const auto& record : records)
        total += record.promptTokens + record.completionTokens;
    return total;
}

void to_json(Json& j, const AgentRunMeasurement& measurement) {
    j = Json{{"tokensReported", measurement.tokensReported},
             {"durationReported", measurement.durationReported}};
}

void from_json(const Json& j, AgentRunMeasurement& measurement) {
    requireObject(j, "measurement");
    measurement.tokensReported = required<bool>(j, "tokensReported");
    measurement.durationReported = required<bool>(j, "durationReported");
}

void to_json(Json& j, const AgentRunRecord& record) {
    j = Json::object();
    j["id"] = record.id;
    j["agentName"] = record.agentName;
    putOptional(j, "agentInstallationID", record.agentInstallationID);
    putOptional(j, "measurement", record.measurement);
    putOptional(j, "channelID", record.channelID);
    j["channelName"] = record.channelName;
    j["startedAt"] = millisJson(record.startedAt);
    j["durationSeconds"] = record.durationSeconds;
    j["promptTokens"] = record.promptTokens;
    j["completionTokens"] = record.completionTokens;
    j["status"] = record.status;
    // The key is left out until the run is synced, rather than written with a placeholder date.
    if (record.syncedAt)
        j["syncedAt"] = millisJson(*record.syncedAt);
}

void from_json(const Json& j, AgentRunRecord& record) {
    requireObject(j, "agent run");
    record.id = required<Uuid>(j, "id");
    record.agentName = required<std::string>(j, "agentName");
    record.agentInstallationID = optional<AgentInstallationID>(j, "agentInstallationID");
    record.measurement = optional<AgentRunMeasurement>(j, "measurement");
    record.channelID = optional<Uuid>(j, "channelID");
    record.channelName = required<std::string>(j, "channelName");
    record.startedAt = requiredMillisDate(j, "startedAt");
    record.durationSeconds = required<std::int64_t>(j, "durationSeconds");
    record.promptTokens = required<std::int64_t>(j, "promptTokens");
    record.completionTokens = required<std::int64_t>(j, "completionTokens");
    record.status = required<AgentRunRecord::Status>(j, "status");
    record.syncedAt = optionalMillisDate(j, "syncedAt");
}

void to_json(Json& j, const AgentUsageLedger& ledger) {
    j = Json{{"records", ledger.records},
             {"trimmedTokens", ledger.trimmedTokens},
             {"trimmedRuns", ledger.trimmedRuns}};
}

void from_json(const Json& j, AgentUsageLedger& ledger) {
    requireObject(j, "agent usage ledger");
    const auto& records = requiredValue(j, "records");
    // Checked before the loop, since iterating a JSON object would walk its values and a null
    // would pass as an empty ledger.
    if (!records.is_array())
        throw DecodingError("records: expected an array");
    // The target may already hold records, and decoding replaces them. If a later entry throws,
    // the ledger is left partly filled.
    ledger.records.clear();
    ledger.records.reserve(records.size());
    for (const auto& record : records)
        ledger.records.push_back(record.get<AgentRunRecord>());
    ledger.trimmedTokens = required<std::int64_t>(j, "trimmedTokens");
    ledger.trimmedRuns = required<std::int64_t>(j, "trimmedRuns");
}

}  // namespace velnor
