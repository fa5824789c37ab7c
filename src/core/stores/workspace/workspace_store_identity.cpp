// The signed-in identity as a workspace member, who may see a direct conversation, and the
// account profile and personalization settings.

#include <algorithm>

#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

Uuid WorkspaceStore::stableMemberID(std::string_view key) {
    std::uint64_t a = 0x100000001b3ULL;
    std::uint64_t b = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : key) {
        a = (a ^ byte) * 0x100000001b3ULL;
        b = b * 31 + byte;
    }
    Uuid::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

// The member is the person whose identifier derives from the user's ID: a person who merely
// shares the name or the e-mail's local part is someone else.
WorkspaceMember WorkspaceStore::memberMatching(const SignedInIdentity& identity,
                                               const std::vector<WorkspaceMember>& members) {
    const auto id = stableMemberID(identity.userID);
    const auto found = std::ranges::find_if(
        members, [&](const WorkspaceMember& m) { return !m.isAgent && m.id == id; });
    if (found != members.end()) {
        auto member = *found;
        if (identity.avatarURL)
            member.avatarURL = identity.avatarURL;
        return member;
    }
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
    const bool userChanged = signedInAuthUserID_ != identity.userID;
    signedInAuthUserID_ = identity.userID;
    setSignedInMember(memberMatching(identity, state_.members), identity.email);
    if (userChanged)
        observable_.notify(WorkspaceStoreAspect::of(K::identity));
    set(&WorkspaceStoreState::attachments, std::vector<WorkspaceAttachment>{}, K::attachments);
    if (const auto* channel = selectedChannel(); channel && !canView(*channel))
        set(&WorkspaceStoreState::selectedChannelID,
            std::optional(WorkspaceChannel::productDeliveryPodID()), K::selection);
}

void WorkspaceStore::signOutIdentity() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const bool hadUser = signedInAuthUserID_.has_value();
    signedInAuthUserID_.reset();
    setSignedInMember(std::nullopt, std::nullopt);
    if (hadUser)
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::identity));
}

const std::optional<std::string>& WorkspaceStore::signedInAuthUserID() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return signedInAuthUserID_;
}

const std::optional<WorkspaceMember>& WorkspaceStore::signedInMember() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return signedInMember_;
}

// A direct conversation is seen by the member it is with (by identifier, never by name), and
// every conversation with an agent by everyone; the fixture user sees all, but only where the
// fixture workspace may be shown.
bool WorkspaceStore::canView(const WorkspaceChannel& channel) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (channel.kind == WorkspaceChannel::Kind::channel)
        return true;
    if (directMessageAgentSubject(channel))
        return true;
    const auto identity = effectiveIdentity();
    if (allowsFixtureContent() && identity.id == WorkspaceSeed::currentUser().id)
        return true;
    const auto subject = channel.identity ? channel.identity->directMemberID : std::nullopt;
    return subject && *subject == identity.id;
}

std::string WorkspaceStore::resolvedAccountUsername() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto identity = effectiveIdentity();
    const auto& displayName =
        state_.accountProfileDisplayName.empty() ? identity.name : state_.accountProfileDisplayName;
    if (!AccountProfileRules::validate(state_.accountUsername, displayName))
        return state_.accountUsername;
    return AccountProfileRules::derivedUsername(signedInEmail_, identity.name);
}

std::optional<AccountProfileValidationError> WorkspaceStore::saveAccountProfile(
    std::string_view username, std::string_view displayName) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto user = text::trimmed(username);
    auto name = text::trimmed(displayName);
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
