/*
 * Defines a signal, the text names of its levels, and its hashing and JSON functions.
 */
#pragma once

#include <array>
#include <string>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// A short dated notice of the signals tab; `level` says how good or bad the news is.
struct WorkspaceSignal {
    enum class Level { positive, informational, warning, critical };

    Uuid id;
    std::string title;
    std::string detail;
    Level level = Level::informational;
    Timestamp timestamp{};

    // Compares each field, so a field added to the struct joins equality by itself but has to be
    // added to `hashValue` and both JSON functions by hand.
    bool operator==(const WorkspaceSignal&) const = default;
    std::size_t hashValue() const;
};

// Pairs each level with its text; a new level needs a pair here.
constexpr auto enumNames(WorkspaceSignal::Level) {
    using L = WorkspaceSignal::Level;
    return std::array{std::pair{L::positive, "positive"},
                      std::pair{L::informational, "informational"},
                      std::pair{L::warning, "warning"}, std::pair{L::critical, "critical"}};
}

void to_json(Json& j, const WorkspaceSignal& signal);
void from_json(const Json& j, WorkspaceSignal& signal);

}  // namespace velnor
