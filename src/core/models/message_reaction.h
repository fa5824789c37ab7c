#pragma once

#include <string>

#include "core/models/hashing.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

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
// The same forms straight to and from text, for long lists.
void writeJson(JsonWriter& w, const MessageReaction& reaction);
void decodeJsonValue(const JsonValue& j, MessageReaction& reaction);
void readJson(JsonStreamValue& j, MessageReaction& value);

}  // namespace velnor
