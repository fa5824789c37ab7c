/*
 * Judges a username and display name after trimming, and builds a username that already meets the
 * same rules from an e-mail or display name. The derivation works on ASCII letters, digits and
 * hyphens alone, so a change to the limits or the character set in validate has to be matched
 * there.
 */
#include "core/services/user_state/account_profile_rules.h"

#include "core/platform/text/text.h"

namespace velnor {

namespace {

bool isUsernameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::string trimmedHyphens(std::string value) {
    const auto first = value.find_first_not_of('-');
    if (first == std::string::npos)
        return {};
    const auto last = value.find_last_not_of('-');
    return value.substr(first, last - first + 1);
}

}  // namespace

std::string_view AccountProfileRules::message(AccountProfileValidationError error) {
    switch (error) {
        case AccountProfileValidationError::usernameLength:
            // The literal is split because a hex escape takes in every hex digit after it, so the
            // 6 and 4 would join \x93.
            return "Username must be 5\xE2\x80\x93"
                   "64 characters.";
        case AccountProfileValidationError::usernameCharacters:
            return "Use lowercase letters, numbers, or single hyphens.";
        case AccountProfileValidationError::displayNameEmpty:
            return "Display name can\xE2\x80\x99t be empty.";
        case AccountProfileValidationError::displayNameLength:
            return "Display name must be 64 characters or fewer.";
    }
    return {};
}

std::optional<AccountProfileValidationError> AccountProfileRules::validate(
    std::string_view untrimmedUsername, std::string_view untrimmedDisplayName) {
    using E = AccountProfileValidationError;
    // Every rule judges the texts without the white space around them.
    const std::string trimmedUsername = text::trimmed(untrimmedUsername);
    const std::string trimmedDisplayName = text::trimmed(untrimmedDisplayName);
    const std::string_view username = trimmedUsername;
    const std::string_view displayName = trimmedDisplayName;
    const auto length = text::graphemeCount(username);
    if (length < 5 || length > 64)
        return E::usernameLength;
    // Bytes are enough here: any non-ASCII character has bytes outside the set. The length check
    // above already guarantees that front and back exist.
    for (const char c : username)
        if (!isUsernameCharacter(c))
            return E::usernameCharacters;
    if (username.front() == '-' || username.back() == '-' ||
        username.find("--") != std::string_view::npos)
        return E::usernameCharacters;
    if (displayName.empty())
        return E::displayNameEmpty;
    if (text::graphemeCount(displayName) > 64)
        return E::displayNameLength;
    return std::nullopt;
}

std::string AccountProfileRules::derivedUsername(const std::optional<std::string>& email,
                                                 std::string_view displayName) {
    std::string source(displayName);
    if (email) {
        std::string_view rest = *email;
        // Takes the first non-empty piece between "@" signs: "@jo@x" gives "jo". An e-mail of
        // nothing but "@" leaves the display name as the source.
        while (!rest.empty()) {
            const auto at = rest.find('@');
            const auto piece = rest.substr(0, at);
            if (!piece.empty()) {
                source = std::string(piece);
                break;
            }
            if (at == std::string_view::npos)
                break;
            rest.remove_prefix(at + 1);
        }
    }
    std::string result;
    for (const char32_t c : text::toCodePoints(text::lowercased(source))) {
        const bool keep = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
        const char next = keep ? static_cast<char>(c) : '-';
        // Runs collapse into one hyphen, so "Jo  O'Neil" becomes "jo-o-neil".
        if (next == '-' && !result.empty() && result.back() == '-')
            continue;
        result.push_back(next);
    }
    result = trimmedHyphens(std::move(result));
    if (result.empty())
        return "velnor-user";
    // Even one character reaches the minimum of 5: "a" becomes "a-user".
    if (result.size() < 5)
        result += "-user";
    // The cut can land just after a hyphen, hence the second trim; as hyphens are single, at least
    // 63 characters remain.
    if (result.size() > 64)
        result = trimmedHyphens(result.substr(0, 64));
    return result;
}

}  // namespace velnor
