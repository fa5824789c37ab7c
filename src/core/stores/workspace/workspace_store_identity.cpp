// The signed-in identity as a workspace member, who may see a direct conversation, and the
// account profile and personalization settings.

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

// The member is the person whose identifier derives from the user's ID: a person who merely
// shares the name or the e-mail's local part is someone else.
WorkspaceMember WorkspaceStore::memberMatching(const SignedInIdentity& identity,
                                               const std::vector<WorkspaceMember>& members) {
    // The search and the fallback below use the same ID, so a user gets the same member ID whether
    // or not the list holds them yet.
    const auto id = stableMemberID(identity.userID);
    const auto found = std::ranges::find_if(
        members, [&](const WorkspaceMember& m) { return !m.isAgent && m.id == id; });
    if (found != members.end()) {
        auto member = *found;
        // The list's avatar stays when the identity brings none. Only the copy changes, never the
        // entry in `members`.
        if (identity.avatarURL)
            member.avatarURL = identity.avatarURL;
        return member;
    }
    // Reached when nobody matches, an empty list included. The new member is only returned;
    // nothing here adds it to the workspace's list.
    return WorkspaceMember{id,
                           identity.displayName,
                           "Workspace member",
                           WorkspaceMember::AvatarStyle::currentUser,
                           WorkspaceMember::Presence::online,
                           false,
                           identity.avatarURL};
}

void WorkspaceStore::signIn(const SignedInIdentity& identity) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    // Compared before the ID is overwritten. With nobody signed in the field is empty, which
    // differs from any ID, so a first sign-in counts as a change.
    const bool userChanged = signedInAuthUserID_ != identity.userID;
    signedInAuthUserID_ = identity.userID;
    setSignedInMember(memberMatching(identity, state_.members), identity.email);
    // Sent after both the ID and the member are set, so an observer reads a matching pair. Signing
    // in again as the same user refreshes the member without this notice.
    if (userChanged)
        observable_.notify(WorkspaceStoreAspect::of(K::identity));
    setPresentedAgentProfile(std::nullopt);
    set(&WorkspaceStoreState::attachments, std::vector<WorkspaceAttachment>{}, K::attachments);
    // Checked after the new member is in place, because the selection was made under the previous
    // identity. With no selected channel the selection is left alone.
    if (const auto* channel = selectedChannel(); channel && !canView(*channel))
        set(&WorkspaceStoreState::selectedChannelID,
            std::optional(WorkspaceChannel::productDeliveryPodID()), K::selection);
}

void WorkspaceStore::signOutIdentity() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Read before the reset; signing out twice sends the identity notice once.
    const bool hadUser = signedInAuthUserID_.has_value();
    signedInAuthUserID_.reset();
    setSignedInMember(std::nullopt, std::nullopt);
    if (hadUser)
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::identity));
}

// The reference is to the store's own field, which the next signIn or signOutIdentity changes:
// copy it to keep the value.
const std::optional<std::string>& WorkspaceStore::signedInAuthUserID() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return signedInAuthUserID_;
}

const std::optional<WorkspaceMember>& WorkspaceStore::signedInMember() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return signedInMember_;
}

std::string WorkspaceStore::resolvedAccountUsername() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto identity = effectiveIdentity();
    const auto& displayName =
        state_.accountProfileDisplayName.empty() ? identity.name : state_.accountProfileDisplayName;
    // An empty result means valid. The stored username counts only together with the name: with no
    // profile name saved and an identity named "Ann", it is checked against "Ann".
    if (!AccountProfileRules::validate(state_.accountUsername, displayName))
        return state_.accountUsername;
    // The derived name is returned, not stored, so it is worked out again on each call until a
    // valid profile is saved.
    return AccountProfileRules::derivedUsername(signedInEmail_, identity.name);
}

std::optional<AccountProfileValidationError> WorkspaceStore::saveAccountProfile(
    std::string_view username, std::string_view displayName) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto user = text::trimmed(username);
    auto name = text::trimmed(displayName);
    // Both trimmed values are checked before either is written, so a refused save leaves the old
    // profile whole, with no toast and no push.
    if (auto error = AccountProfileRules::validate(user, name))
        return error;
    using K = WorkspaceStoreAspect::Kind;
    set(&WorkspaceStoreState::accountUsername, std::move(user), K::settings);
    set(&WorkspaceStoreState::accountProfileDisplayName, std::move(name), K::settings);
    touchSyncKey("accountUsername");
    touchSyncKey("accountProfileDisplayName");
    showToast("Account profile saved");
    pushUserStateToSync();
    return std::nullopt;
}

// Unlike the account profile, both texts are stored as given, without trimming or a check, so an
// empty one replaces the old text.
void WorkspaceStore::savePersonalization(std::string nickname, std::string instructions) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    set(&WorkspaceStoreState::personalizationNickname, std::move(nickname), K::settings);
    set(&WorkspaceStoreState::personalizationInstructions, std::move(instructions), K::settings);
    touchSyncKey("nickname");
    touchSyncKey("customInstructions");
    showToast("Personalization saved");
    pushUserStateToSync();
}

}  // namespace velnor
