#include "core/models/message_reaction.h"

namespace velnor {

std::size_t MessageReaction::hashValue() const {
    Hasher h;
    h.combine(emoji).combine(names);
    return h.value();
}

void to_json(Json& j, const MessageReaction& r) {
    j = Json::object();
    j["emoji"] = r.emoji;
    j["names"] = r.names;
}

void from_json(const Json& j, MessageReaction& r) {
    requireObject(j, "reaction");
    r.emoji = required<std::string>(j, "emoji");
    r.names = required<std::string>(j, "names");
}

}  // namespace velnor
