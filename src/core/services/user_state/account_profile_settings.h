#pragma once

// A workspace user's account profile: the public username and the name shown for them, with the
// rules that decide whether a pair is acceptable and the username derived when none is. The
// store checks a profile before it saves one, the settings show the sentences, and a received
// user state is checked with the same rules.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/json/json_support.h"
#include "core/services/user_state/account_profile_rules.h"

namespace velnor {

struct AccountProfileSettings {
    static constexpr std::size_t kMinimumUsernameLength = 5;   // graphemes, trimmed
    static constexpr std::size_t kMaximumUsernameLength = 64;  // graphemes, trimmed
    static constexpr std::size_t kDisplayNameMaximumLength = 64;
    static constexpr std::string_view kUsernameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789-";

    std::string username;
    std::string displayName;

    bool operator==(const AccountProfileSettings&) const = default;

    // The first rule the pair breaks (username rules before display-name rules); none when the
    // profile is acceptable. Both texts are judged without the white space around them.
    static std::optional<AccountProfileValidationError> validate(std::string_view username,
                                                                 std::string_view displayName) {
        return AccountProfileRules::validate(username, displayName);
    }
    std::optional<AccountProfileValidationError> validationError() const {
        return validate(username, displayName);
    }
    // A username that passes validation, from the e-mail's first run without "@" or else from
    // the display name; "velnor-user" when neither yields a letter or digit.
    static std::string derivedUsername(const std::optional<std::string>& email,
                                       std::string_view displayName) {
        return AccountProfileRules::derivedUsername(email, displayName);
    }
    // The sentence shown under the field.
    static std::string_view message(AccountProfileValidationError error) {
        return AccountProfileRules::message(error);
    }
};

// {"username": ..., "displayName": ...}; both required, other keys ignored. Throws DecodingError.
void to_json(Json& j, const AccountProfileSettings& settings);
void from_json(const Json& j, AccountProfileSettings& settings);

}  // namespace velnor
