/*
 * Compares the drafts in the account form with the saved profile and derives captions, error
 * styles and Save availability from them. Nothing is cached: each answer is computed again from
 * the fields, and the rule check yields at most one error, so the two fields never both show a
 * rule error at once.
 */
#include "core/stores/settings/account_profile_form.h"

#include "core/platform/text/text.h"

namespace velnor::settings {

namespace {

using E = AccountProfileValidationError;

bool isUsernameError(std::optional<E> error) {
    return error == E::usernameLength || error == E::usernameCharacters;
}

bool isDisplayNameError(std::optional<E> error) {
    return error == E::displayNameEmpty || error == E::displayNameLength;
}

}  // namespace

std::optional<AccountProfileValidationError> AccountProfileForm::validation() const {
    return AccountProfileRules::validate(username, displayName);
}

// Drafts are trimmed before comparing, so " ann " against a saved "ann" is no change; the saved
// values are compared as they stand.
bool AccountProfileForm::hasChanges() const {
    if (text::trimmed(username) != savedUsername)
        return true;
    return text::trimmed(displayName) != savedDisplayName;
}

bool AccountProfileForm::canSave() const {
    return hasChanges() && !validation();
}

// A refused save's message outranks any rule error, and nothing here clears it.
std::string AccountProfileForm::usernameCaption() const {
    if (saveError)
        return *saveError;
    if (const auto error = validation(); isUsernameError(error))
        return std::string(AccountProfileRules::message(*error));
    return std::string(kUsernameHint);
}

bool AccountProfileForm::usernameIsError() const {
    return saveError.has_value() || isUsernameError(validation());
}

std::string AccountProfileForm::displayNameCaption() const {
    if (const auto error = validation(); isDisplayNameError(error))
        return std::string(AccountProfileRules::message(*error));
    return std::string(kDisplayNameHint);
}

bool AccountProfileForm::displayNameIsError() const {
    return isDisplayNameError(validation());
}

}  // namespace velnor::settings
