/*
 * Maps a profile to and from a JSON object of two strings; reading checks the shape alone and
 * applies none of the username rules.
 */
#include "core/services/user_state/account_profile_settings.h"

namespace velnor {

void to_json(Json& j, const AccountProfileSettings& settings) {
    j = Json{{"username", settings.username}, {"displayName", settings.displayName}};
}

void from_json(const Json& j, AccountProfileSettings& settings) {
    requireObject(j, "account profile");
    settings.username = required<std::string>(j, "username");
    settings.displayName = required<std::string>(j, "displayName");
}

}  // namespace velnor
