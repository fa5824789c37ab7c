#pragma once

#include <array>
#include <string>
#include <utility>

#include "core/models/hashing.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

// An agent's request for access to a resource of an outside service, shown as a card.
struct WorkspaceAuthorization {
    enum class Status { required, authorized };

    std::string provider;
    std::string agentName;
    std::string explanation;
    std::string resourceName;
    Status status = Status::required;

    bool operator==(const WorkspaceAuthorization&) const = default;
    std::size_t hashValue() const;
};

constexpr auto enumNames(WorkspaceAuthorization::Status) {
    using S = WorkspaceAuthorization::Status;
    return std::array{std::pair{S::required, "required"}, std::pair{S::authorized, "authorized"}};
}

void to_json(Json& j, const WorkspaceAuthorization& authorization);
void from_json(const Json& j, WorkspaceAuthorization& authorization);
// The same forms straight to and from text, for long lists.
void writeJson(JsonWriter& w, const WorkspaceAuthorization& authorization);
void decodeJsonValue(const JsonValue& j, WorkspaceAuthorization& authorization);
void readJson(JsonStreamValue& j, WorkspaceAuthorization& value);

}  // namespace velnor
