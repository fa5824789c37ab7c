/*
 * Turns a member's name, agent flag, avatar style and address into one tagged value that says how
 * to draw them. Resolving runs an ordered chain of checks that ends in one of the factories, which
 * pair a kind with its payload. Address and seed share one string, so the accessors test the kind
 * before handing it out.
 */
#include "core/design/member_avatar_identity.h"

#include <algorithm>

namespace velnor {

using Style = WorkspaceMember::AvatarStyle;

MemberAvatarIdentity MemberAvatarIdentity::remote(std::string urlString) {
    return {Kind::remote, std::move(urlString)};
}
MemberAvatarIdentity MemberAvatarIdentity::pixelSprite(std::string seed) {
    return {Kind::pixelSprite, std::move(seed)};
}
MemberAvatarIdentity MemberAvatarIdentity::orb(std::string seed) {
    return {Kind::orb, std::move(seed)};
}
MemberAvatarIdentity MemberAvatarIdentity::humanStyle(Style style) {
    return {Kind::humanStyle, {}, style};
}
// Text and style keep fixed defaults here, so two such values compare equal under the defaulted
// operator==.
MemberAvatarIdentity MemberAvatarIdentity::teku() {
    return {Kind::teku, {}};
}
MemberAvatarIdentity MemberAvatarIdentity::currentUser() {
    return {Kind::currentUser, {}};
}

bool MemberAvatarIdentity::isLegacyPortraitAddress(std::optional<std::string_view> address) {
    return address && address->starts_with("portrait:");
}

bool MemberAvatarIdentity::isPixelSpriteAgentName(std::string_view name) {
    return std::find(pixelSpriteAgentNames.begin(), pixelSpriteAgentNames.end(), name) !=
           pixelSpriteAgentNames.end();
}

MemberAvatarIdentity MemberAvatarIdentity::resolve(std::string_view name, bool isAgent,
                                                   Style avatarStyle,
                                                   const std::optional<std::string>& avatarURL) {
    // Only absence, emptiness and the legacy prefix are ruled out here; the https rule lives in
    // RemoteAvatarImage::loadableURL.
    if (avatarURL && !avatarURL->empty() && !isLegacyPortraitAddress(*avatarURL))
        return remote(*avatarURL);
    // A member with this style but another name falls through, ending as an agent avatar or a
    // humanStyle that carries Style::teku.
    if (avatarStyle == Style::teku && name == "Teku")
        return teku();
    // Tested before the agent flag, so this style wins for agents too.
    if (avatarStyle == Style::currentUser)
        return currentUser();
    if (isAgent)
        return isPixelSpriteAgentName(name) ? pixelSprite(std::string(name))
                                            : orb(std::string(name));
    return humanStyle(avatarStyle);
}

MemberAvatarIdentity MemberAvatarIdentity::resolve(const WorkspaceMember& member) {
    return resolve(member.name, member.isAgent, member.avatarStyle, member.avatarURL);
}

std::optional<std::string> MemberAvatarIdentity::seed() const {
    if (kind_ == Kind::pixelSprite || kind_ == Kind::orb)
        return text_;
    return std::nullopt;
}

std::optional<std::string> MemberAvatarIdentity::urlString() const {
    if (kind_ == Kind::remote)
        return text_;
    return std::nullopt;
}

std::optional<WorkspaceMember::AvatarStyle> MemberAvatarIdentity::style() const {
    if (kind_ == Kind::humanStyle)
        return style_;
    return std::nullopt;
}

}  // namespace velnor
