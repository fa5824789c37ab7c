#include "core/services/user_state/account_profile_settings.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using E = AccountProfileValidationError;

TEST(AccountProfileSettings, ValidationJudgesTrimmedGraphemesInItsOrder) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const struct {
        std::string username, displayName;
        std::optional<E> error;
    } cases[] = {
        {"abcd", "Ana", E::usernameLength},
        {"abcde", "Ana", std::nullopt},
        {std::string(64, 'a'), "Ana", std::nullopt},
        {std::string(65, 'a'), "Ana", E::usernameLength},
        {"  ana-lima\n", " Ana ", std::nullopt},
        {"ana_lima", "Ana", E::usernameCharacters},
        {"an\xC3\xA1lima", "Ana", E::usernameCharacters},
        {"a-1-b-2", "Ana", std::nullopt},
        {"aBc", "Ana", E::usernameLength},  // length is judged first
        {"Ab", "", E::usernameLength},      // only the username's error
        {"analima", "   ", E::displayNameEmpty},
        {"analima", std::string(64, 'x'), std::nullopt},
        {"analima", std::string(65, 'x'), E::displayNameLength},
        // A family emoji of five scalars is one character: 63 letters and it make 64.
        {"analima", std::string(63, 'x') + family, std::nullopt},
        {"analima", std::string(64, 'x') + family, E::displayNameLength},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountProfileSettings::validate(c.username, c.displayName), c.error)
            << c.username << " / " << c.displayName;
        EXPECT_EQ((AccountProfileSettings{c.username, c.displayName}.validationError()), c.error);
    }
}

TEST(AccountProfileSettings, TheSentencesUseAnEnDashAndACurlyApostrophe) {
    EXPECT_EQ(AccountProfileSettings::message(E::usernameLength),
              "Username must be 5\u201364 characters.");
    EXPECT_EQ(AccountProfileSettings::message(E::usernameCharacters),
              "Use lowercase letters, numbers, or single hyphens.");
    EXPECT_EQ(AccountProfileSettings::message(E::displayNameEmpty),
              "Display name can\u2019t be empty.");
    EXPECT_EQ(AccountProfileSettings::message(E::displayNameLength),
              "Display name must be 64 characters or fewer.");
}

TEST(AccountProfileSettings, DerivedUsernamesAlwaysPassValidation) {
    const struct {
        std::optional<std::string> email;
        std::string displayName, expected;
    } cases[] = {
        {"ana.lima@example.com", "x", "ana-lima"},
        {"a.b@example.com", "x", "a-b-user"},
        {std::nullopt, "Ana Lima", "ana-lima"},
        {"", "Ana Lima", "ana-lima"},
        {"@@", "Ana Lima", "ana-lima"},
        {std::nullopt, "?!...", "velnor-user"},
        {"ana-without-at", "x", "ana-without-at"},
        {"@@ana@lima@example.com", "x", "ana-user"},
        {"jos\xC3\xA9@example.com", "x", "jos-user"},
        {std::string(63, 'a') + ".bbbb@example.com", "x", std::string(63, 'a')},
    };
    for (const auto& c : cases) {
        const auto derived = AccountProfileSettings::derivedUsername(c.email, c.displayName);
        EXPECT_EQ(derived, c.expected) << c.email.value_or("(none)") << " / " << c.displayName;
        EXPECT_EQ(AccountProfileSettings::validate(derived, "Ana"), std::nullopt) << derived;
    }
}

TEST(AccountProfileSettings, JsonNeedsBothKeysAndIgnoresOthers) {
    const AccountProfileSettings settings{"ana-lima", "Ana Lima"};
    EXPECT_EQ(Json(settings).get<AccountProfileSettings>(), settings);
    EXPECT_EQ((Json{{"username", "ana-lima"}, {"displayName", "Ana Lima"}, {"extra", 1}}
                   .get<AccountProfileSettings>()),
              settings);
    EXPECT_THROW(Json({{"username", "ana-lima"}}).get<AccountProfileSettings>(), DecodingError);
    EXPECT_THROW((Json{{"username", 3}, {"displayName", "Ana"}}.get<AccountProfileSettings>()),
                 DecodingError);
}

}  // namespace
}  // namespace velnor
