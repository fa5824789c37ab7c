#pragma once

// The records of the research job store: one per surface event that may lead to a research run,
// keyed by a pseudonym of that event so a repeated event reserves no second run, and tracking
// whether the result's delivery has started, finished or become uncertain. A record holds keyed
// hashes of the user, workspace, thread and event only, and the digest of the delivery text, never
// the text itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/foundation/enum_names.h"
#include "core/platform/json/json_support.h"

namespace velnor {

enum class ResearchJobState {
    runInFlight,
    nonresearchComplete,
    runOutcomeUnknown,
    deliveryReady,
    deliveryInFlight,
    delivered,
    deliveryOutcomeUnknown,
};

constexpr auto enumNames(ResearchJobState) {
    using S = ResearchJobState;
    return std::array{std::pair{S::runInFlight, "run_in_flight"},
                      std::pair{S::nonresearchComplete, "nonresearch_complete"},
                      std::pair{S::runOutcomeUnknown, "run_outcome_unknown"},
                      std::pair{S::deliveryReady, "delivery_ready"},
                      std::pair{S::deliveryInFlight, "delivery_in_flight"},
                      std::pair{S::delivered, "delivered"},
                      std::pair{S::deliveryOutcomeUnknown, "delivery_outcome_unknown"}};
}

bool isTerminal(ResearchJobState state);

// Another delivery mode's partitions; nothing here makes one, and a record carries it unchanged.
struct ResearchModeCPartitionBinding {
    std::string partitionKeyId;
    std::string conversationPartition;
    std::string turnPartition;
    std::string surfaceEventPartition;
    bool operator==(const ResearchModeCPartitionBinding&) const = default;
};

struct ResearchJobRecord {
    std::string surfaceEventKey;  // "macevt_v1_" + 64 hex; the record's identity
    std::int64_t eventCreatedAt = 0;
    std::string subjectPartition;
    std::string workspacePartition;
    std::string channelPartition;
    std::string surface = "direct_jwt";
    std::optional<ResearchModeCPartitionBinding> modeCPartitionBinding;
    std::int64_t recordCreatedAt = 0;
    std::int64_t expiresAt = 0;
    ResearchJobState state = ResearchJobState::runInFlight;
    std::int64_t stateChangedAt = 0;
    std::optional<std::string> deliveryID;
    std::optional<std::string> operationID;
    std::optional<std::string> digest;

    const std::string& id() const { return surfaceEventKey; }
    bool operator==(const ResearchJobRecord&) const = default;
};

enum class ResearchJobStoreError {
    partitionKeyUnavailable,
    partitionKeyCorrupt,
    partitionKeyWriteFailed,
    invalidIdentifier,
    persistenceFailed,
};

constexpr auto enumNames(ResearchJobStoreError) {
    using E = ResearchJobStoreError;
    return std::array{std::pair{E::partitionKeyUnavailable, "partitionKeyUnavailable"},
                      std::pair{E::partitionKeyCorrupt, "partitionKeyCorrupt"},
                      std::pair{E::partitionKeyWriteFailed, "partitionKeyWriteFailed"},
                      std::pair{E::invalidIdentifier, "invalidIdentifier"},
                      std::pair{E::persistenceFailed, "persistenceFailed"}};
}

// The outcome of a reservation: a new record, the live record already there, or a refusal.
struct ResearchJobReservation {
    struct Reserved {
        ResearchJobRecord record;
        bool operator==(const Reserved&) const = default;
    };
    struct Existing {
        ResearchJobRecord record;
        bool operator==(const Existing&) const = default;
    };
    struct Refused {
        ResearchJobStoreError error;
        bool operator==(const Refused&) const = default;
    };
    std::variant<Reserved, Existing, Refused> value;
    bool operator==(const ResearchJobReservation&) const = default;
};

// The outcome of a state change: saved, not legal from the current state (or its precondition
// failed), legal but not saved, or no live record with the key.
struct ResearchJobTransition {
    struct Committed {
        ResearchJobRecord record;
        bool operator==(const Committed&) const = default;
    };
    struct Unchanged {
        ResearchJobRecord record;
        bool operator==(const Unchanged&) const = default;
    };
    struct Refused {
        ResearchJobStoreError error;
        bool operator==(const Refused&) const = default;
    };
    struct Absent {
        bool operator==(const Absent&) const = default;
    };
    std::variant<Committed, Unchanged, Refused, Absent> value;
    bool operator==(const ResearchJobTransition&) const = default;
};

// The JSON form of a record for a persister that keeps JSON: optional fields omitted when empty;
// "surface" reads as "direct_jwt" and "stateChangedAt" as "recordCreatedAt" when missing.
void to_json(Json& j, const ResearchModeCPartitionBinding& binding);
void from_json(const Json& j, ResearchModeCPartitionBinding& binding);
void to_json(Json& j, const ResearchJobRecord& record);
void from_json(const Json& j, ResearchJobRecord& record);

}  // namespace velnor
