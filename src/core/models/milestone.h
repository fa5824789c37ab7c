#pragma once

#include <array>
#include <string>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/models/workspace_member.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// A dated goal of the workspace with an owner, a status and a completion fraction.
struct Milestone {
    enum class Status { planned, inProgress, onTrack, atRisk, complete };

    Uuid id;
    std::string title;
    WorkspaceMember owner;
    Timestamp dueDate{};
    Status status = Status::planned;
    double progress = 0.0;  // 0.0 not started ... 1.0 done

    Milestone() = default;
    // Clamps `progress` into 0.0...1.0 (a NaN passes through). Decoding and direct assignment
    // store the value as given.
    Milestone(Uuid id, std::string title, WorkspaceMember owner, Timestamp dueDate, Status status,
              double progress);

    bool operator==(const Milestone&) const = default;
    std::size_t hashValue() const;
};

constexpr auto enumNames(Milestone::Status) {
    using S = Milestone::Status;
    return std::array{std::pair{S::planned, "planned"}, std::pair{S::inProgress, "inProgress"},
                      std::pair{S::onTrack, "onTrack"}, std::pair{S::atRisk, "atRisk"},
                      std::pair{S::complete, "complete"}};
}

void to_json(Json& j, const Milestone& milestone);
void from_json(const Json& j, Milestone& milestone);

}  // namespace velnor
