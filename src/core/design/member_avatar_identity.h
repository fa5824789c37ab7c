#pragma once

// How a workspace member is drawn: a remote picture, a generated avatar (pixel sprite or orb), a
// person's style, the persona picture, or the signed-in user's own avatar. A pure decision from
// the member's name, agent flag, avatar style and avatar address.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/models/workspace_member.h"

namespace velnor {

class MemberAvatarIdentity {
  public:
    enum class Kind { remote, pixelSprite, orb, humanStyle, teku, currentUser };

    // Agents with one of these names (compared exactly) are drawn as pixel sprites, all other
    // agents as orbs.
    static constexpr std::array<std::string_view, 6> pixelSpriteAgentNames{
        "Agent Team Advisor",       "Breadcrumb Monk",        "Captain Tangent",
        "Lumenfold Ops Specialist", "Lumenfold Tool Planner", "Calendar Assistant"};

    static MemberAvatarIdentity remote(std::string urlString);
    static MemberAvatarIdentity pixelSprite(std::string seed);
    static MemberAvatarIdentity orb(std::string seed);
    static MemberAvatarIdentity humanStyle(WorkspaceMember::AvatarStyle style);
    static MemberAvatarIdentity teku();
    static MemberAvatarIdentity currentUser();

    // First match wins: a loadable address, the persona (style and exact name), the current
    // user's style, an agent's generated avatar seeded by its name, else the person's style.
    static MemberAvatarIdentity resolve(std::string_view name, bool isAgent,
                                        WorkspaceMember::AvatarStyle avatarStyle,
                                        const std::optional<std::string>& avatarURL);
    static MemberAvatarIdentity resolve(const WorkspaceMember& member);

    // Addresses of the old bundled portraits ("portrait:..."): never loaded, count as none.
    static bool isLegacyPortraitAddress(std::optional<std::string_view> address);
    static bool isPixelSpriteAgentName(std::string_view name);

    Kind kind() const { return kind_; }
    // The payload of pixelSprite and orb; none for every other kind.
    std::optional<std::string> seed() const;
    // The payload of remote; none for every other kind.
    std::optional<std::string> urlString() const;
    // The payload of humanStyle; none for every other kind.
    std::optional<WorkspaceMember::AvatarStyle> style() const;

    bool operator==(const MemberAvatarIdentity&) const = default;

  private:
    MemberAvatarIdentity(Kind kind, std::string text,
                         WorkspaceMember::AvatarStyle style = WorkspaceMember::AvatarStyle::neutral)
        : kind_(kind), text_(std::move(text)), style_(style) {}

    Kind kind_;
    std::string text_;  // the address or the seed; empty for the kinds without text
    WorkspaceMember::AvatarStyle style_;  // meaningful for humanStyle only, neutral otherwise
};

constexpr auto enumNames(MemberAvatarIdentity::Kind) {
    using K = MemberAvatarIdentity::Kind;
    return std::array{std::pair{K::remote, "remote"}, std::pair{K::pixelSprite, "pixelSprite"},
                      std::pair{K::orb, "orb"},       std::pair{K::humanStyle, "humanStyle"},
                      std::pair{K::teku, "teku"},     std::pair{K::currentUser, "currentUser"}};
}

}  // namespace velnor
