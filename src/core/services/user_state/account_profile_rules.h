#pragma once

// The account profile's rules: a public username and a display name. Pure; never throws.

#include <optional>
#include <string>
#include <string_view>

namespace velnor {

enum class AccountProfileValidationError {
    usernameLength,
    usernameCharacters,
    displayNameEmpty,
    displayNameLength
};

struct AccountProfileRules {
    // The sentence shown for an error.
    static std::string_view message(AccountProfileValidationError error);
    // The first rule the pair breaks, in the order of the errors above; none when both are valid.
    static std::optional<AccountProfileValidationError> validate(std::string_view username,
                                                                 std::string_view displayName);
    // A valid username made from the e-mail's local part, else from the display name.
    static std::string derivedUsername(const std::optional<std::string>& email,
                                       std::string_view displayName);
};

}  // namespace velnor
