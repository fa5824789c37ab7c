#pragma once

// The account pane's form: two drafts against the saved profile, and what each field shows as
// the user types (its caption and whether it is in its error style), and whether Save is offered.
// Pure.

#include <optional>
#include <string>
#include <string_view>

#include "core/services/user_state/account_profile_rules.h"

namespace velnor::settings {

struct AccountProfileForm {
    std::string username;  // drafts, as typed
    std::string displayName;
    std::optional<std::string> saveError;  // the last refused save's message
    std::string savedUsername;             // the store's resolved username
    std::string savedDisplayName;          // the store's account display name

    static constexpr std::string_view kUsernameHint =
        "5\u201364 characters. Use lowercase letters, numbers, or hyphens.";
    static constexpr std::string_view kDisplayNameHint =
        "Update the name shown in your Velnor account and profile.";

    std::optional<AccountProfileValidationError> validation() const;
    // The trimmed username differs from the saved one, else the trimmed display name does.
    bool hasChanges() const;
    bool canSave() const;
    std::string usernameCaption() const;
    bool usernameIsError() const;
    std::string displayNameCaption() const;
    bool displayNameIsError() const;
};

}  // namespace velnor::settings
