#pragma once

#include <string>

#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

// A member mentioned in a message's text, where it stands as its token.
struct MessageMention {
    Uuid memberID;
    std::string name;  // as mentioned

    // "@" and the name, with no blank between.
    std::string token() const { return "@" + name; }

    bool operator==(const MessageMention&) const = default;
    std::size_t hashValue() const;
};

void to_json(Json& j, const MessageMention& mention);
void from_json(const Json& j, MessageMention& mention);
// The same forms straight to and from text, for long lists.
void writeJson(JsonWriter& w, const MessageMention& mention);
void decodeJsonValue(const JsonValue& j, MessageMention& mention);
void readJson(JsonStreamValue& j, MessageMention& value);

}  // namespace velnor
