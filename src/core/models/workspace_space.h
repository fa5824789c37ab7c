#pragma once

#include <optional>
#include <string>

#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// A group of channels in the sidebar. A channel points at its space through `spaceID`.
struct WorkspaceSpace {
    Uuid id;
    std::string name;
    std::optional<std::string> templateID;  // the template the space was made from, if any
    Timestamp createdAt{};

    // The space of every channel that names none; implicit, never stored in a list of spaces.
    static const Uuid& defaultID();
    static WorkspaceSpace makeDefault(Timestamp createdAt);

    bool operator==(const WorkspaceSpace&) const = default;
    std::size_t hashValue() const;
};

// A Json object keeps its keys sorted; the ordered form writes them in the record's order.
void to_json(Json& j, const WorkspaceSpace& space);
void to_json(OrderedJson& j, const WorkspaceSpace& space);
void from_json(const Json& j, WorkspaceSpace& space);
void decodeJsonValue(const JsonValue& j, WorkspaceSpace& space);

}  // namespace velnor
