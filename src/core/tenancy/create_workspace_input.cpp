/*
 * Converts the create request and its appearance to and from JSON, and checks the length of the
 * name. One template per type serves both Json and OrderedJson, so the two outputs can't drift
 * apart. Conversion and validation are separate: neither encoding nor decoding trims or checks the
 * name.
 */
#include "core/tenancy/create_workspace_input.h"

#include "core/platform/text/text.h"

namespace velnor {
namespace {

template <typename J>
void encode(J& j, const WorkspaceAppearance& v) {
    j = J::object();
    putOptional(j, "color", v.color);
    putOptional(j, "icon", v.icon);
}

template <typename J>
void encode(J& j, const CreateWorkspaceInput& v) {
    j = J::object();
    j["name"] = v.name;
    putOptional(j, "appearance", v.appearance);
}

}  // namespace

std::string CreateWorkspaceInput::trimmedName() const {
    return text::trimmed(name);
}

bool CreateWorkspaceInput::isNameValid() const {
    return isValidName(trimmedName());
}

bool CreateWorkspaceInput::isValidName(const std::string& trimmedName) {
    // Counts graphemes, not bytes, so an accented letter of two UTF-8 bytes uses one of the 80
    // places. The caller must trim first: a lone space counts as 1 and would pass here, while
    // isNameValid() trims it to nothing and refuses it.
    return nameRange.contains(text::graphemeCount(trimmedName));
}

void to_json(Json& j, const WorkspaceAppearance& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const WorkspaceAppearance& value) {
    encode(j, value);
}

void from_json(const Json& j, WorkspaceAppearance& value) {
    requireObject(j, "appearance");
    // Filled as a local and moved at the end, so an exception from a field leaves `value` as it
    // was.
    WorkspaceAppearance decoded;
    decoded.color = optional<std::string>(j, "color");
    decoded.icon = optional<std::string>(j, "icon");
    value = std::move(decoded);
}

void to_json(Json& j, const CreateWorkspaceInput& value) {
    encode(j, value);
}
void to_json(OrderedJson& j, const CreateWorkspaceInput& value) {
    encode(j, value);
}

void from_json(const Json& j, CreateWorkspaceInput& value) {
    requireObject(j, "create workspace input");
    CreateWorkspaceInput decoded;
    decoded.name = required<std::string>(j, "name");
    decoded.appearance = optional<WorkspaceAppearance>(j, "appearance");
    value = std::move(decoded);
}

}  // namespace velnor
