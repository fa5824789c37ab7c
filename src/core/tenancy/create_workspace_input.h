#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/platform/json/json_support.h"

namespace velnor {

// The look chosen for a new workspace.
struct WorkspaceAppearance {
    std::optional<std::string> color;
    std::optional<std::string> icon;

    bool operator==(const WorkspaceAppearance&) const = default;
};

// The body of the create request. The name travels exactly as given; the create attempt is what
// trims it before a request is made.
struct CreateWorkspaceInput {
    std::string name;
    std::optional<WorkspaceAppearance> appearance;

    struct LengthRange {
        std::size_t lowerBound;
        std::size_t upperBound;
        constexpr bool contains(std::size_t length) const {
            return length >= lowerBound && length <= upperBound;
        }
    };
    // Limits, closed, in user-perceived characters of the trimmed name.
    static constexpr LengthRange nameRange{1, 80};

    // `name` without white space and line breaks at either end.
    std::string trimmedName() const;
    bool isNameValid() const;
    static bool isValidName(const std::string& trimmedName);

    bool operator==(const CreateWorkspaceInput&) const = default;
};

void to_json(Json& j, const WorkspaceAppearance& value);
void to_json(OrderedJson& j, const WorkspaceAppearance& value);
void from_json(const Json& j, WorkspaceAppearance& value);

void to_json(Json& j, const CreateWorkspaceInput& value);
void to_json(OrderedJson& j, const CreateWorkspaceInput& value);
void from_json(const Json& j, CreateWorkspaceInput& value);

}  // namespace velnor
