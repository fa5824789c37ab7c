#pragma once

#include <string>

#include "core/foundation/hashing.h"
#include "core/platform/json_support.h"

namespace velnor {

// One emoji reaction. `names` is a display text of who reacted, shown as it is, never parsed.
struct MessageReaction {
    std::string emoji;
    std::string names;

    bool operator==(const MessageReaction&) const = default;
    std::size_t hashValue() const;
};

void to_json(Json& j, const MessageReaction& reaction);
void from_json(const Json& j, MessageReaction& reaction);

}  // namespace velnor
