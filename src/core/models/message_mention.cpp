#include "core/models/message_mention.h"

namespace velnor {

std::size_t MessageMention::hashValue() const {
    Hasher h;
    h.combine(memberID).combine(name);
    return h.value();
}

void to_json(Json& j, const MessageMention& m) {
    j = Json::object();
    j["memberID"] = m.memberID;
    j["name"] = m.name;
}

void from_json(const Json& j, MessageMention& m) {
    requireObject(j, "mention");
    m.memberID = required<Uuid>(j, "memberID");
    m.name = required<std::string>(j, "name");
}

}  // namespace velnor
