#pragma once

// The local ledger of agent runs: what each run cost in tokens and time, kept with the workspace
// and carried whole in the persisted record and the synced user state (dates as milliseconds
// since 1970).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/agent_installation_id.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// Which figures of a run its provider actually reported.
struct AgentRunMeasurement {
    bool tokensReported = true;
    bool durationReported = true;

    bool operator==(const AgentRunMeasurement&) const = default;
};

struct AgentRunRecord {
    enum class Status { running, completed, cancelled, failed };

    Uuid id;
    std::string agentName;
    std::optional<AgentInstallationID> agentInstallationID;
    std::optional<AgentRunMeasurement> measurement;
    std::optional<Uuid> channelID;
    std::string channelName;
    Timestamp startedAt{};
    std::int64_t durationSeconds = 0;
    std::int64_t promptTokens = 0;
    std::int64_t completionTokens = 0;
    Status status = Status::running;
    std::optional<Timestamp> syncedAt;  // absent until the usage sync confirmed the record

    AgentRunRecord() = default;
    // Negative durations and token counts are stored as 0. Decoding stores values as given.
    AgentRunRecord(Uuid id, std::string agentName, std::optional<Uuid> channelID,
                   std::string channelName, Timestamp startedAt, std::int64_t durationSeconds,
                   std::int64_t promptTokens, std::int64_t completionTokens, Status status,
                   std::optional<Timestamp> syncedAt = std::nullopt,
                   std::optional<AgentInstallationID> agentInstallationID = std::nullopt,
                   std::optional<AgentRunMeasurement> measurement = std::nullopt);

    // A record without a measurement predates it and counts as reporting both.
    bool hasUnstatedMeasurement() const { return !measurement.has_value(); }
    bool reportsTokenMeasurement() const { return !measurement || measurement->tokensReported; }
    bool reportsDurationMeasurement() const {
        return !measurement || measurement->durationReported;
    }

    bool operator==(const AgentRunRecord&) const = default;
};

constexpr auto enumNames(AgentRunRecord::Status) {
    using S = AgentRunRecord::Status;
    return std::array{std::pair{S::running, "running"}, std::pair{S::completed, "completed"},
                      std::pair{S::cancelled, "cancelled"}, std::pair{S::failed, "failed"}};
}

std::string_view displayLabel(AgentRunRecord::Status status);
inline bool isTerminal(AgentRunRecord::Status status) {
    return status != AgentRunRecord::Status::running;
}

struct AgentUsageLedger {
    // The most records kept; older runs live on only in the trimmed totals.
    static constexpr std::size_t kMaxRecords = 500;

    std::vector<AgentRunRecord> records;  // newest start first
    std::int64_t trimmedTokens = 0;
    std::int64_t trimmedRuns = 0;

    // Inserts the record or replaces the one with the same id, sorts by start (newest first,
    // equal starts keep their order) and folds the oldest runs past kMaxRecords into the totals.
    void upsert(AgentRunRecord record);
    // Finished runs the backend has not confirmed yet.
    std::vector<AgentRunRecord> pendingRuns() const;

    // Trimmed tokens alone do not make a ledger non-empty.
    bool isEmpty() const { return records.empty() && trimmedRuns == 0; }
    std::int64_t totalRuns() const;
    std::int64_t totalTokens() const;

    bool operator==(const AgentUsageLedger&) const = default;
};

void to_json(Json& j, const AgentRunMeasurement& measurement);
void from_json(const Json& j, AgentRunMeasurement& measurement);
void to_json(Json& j, const AgentRunRecord& record);
void from_json(const Json& j, AgentRunRecord& record);
void to_json(Json& j, const AgentUsageLedger& ledger);
void from_json(const Json& j, AgentUsageLedger& ledger);

}  // namespace velnor
