// What a channel's mark shows and says, and who may stand in its place.
#include "core/models/channel_identity_copy.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using namespace channel_identity_copy;
using K = ChannelIdentity::Kind;

// Builds an identity directly, without resolving evidence. A subject is stored for the two kinds
// that have one; for other kinds the argument is ignored, and leaving it out gives a default UUID.
ChannelIdentity of(K kind, std::optional<ChannelSystemIdentity> system = std::nullopt,
                   const Uuid& subject = {}) {
    ChannelIdentity identity;
    identity.kind = kind;
    identity.systemKind = system;
    if (kind == K::directMember)
        identity.directMember = ChannelDirectMemberIdentity{subject, {}};
    if (kind == K::stableAgent)
        identity.stableAgent = ChannelStableAgentIdentity{subject, {}};
    return identity;
}

TEST(ChannelIdentityCopy, SymbolsLabelsAndAnnouncementsPerIdentity) {
    auto emoji = of(K::emoji);
    emoji.emoji = ChannelEmojiPresentation{"\U0001F680", "Rocket"};
    // The name passes through withDisplayName before the announcement is composed, and "B" is the
    // channel's own name. Member and agent wording changes when the name is absent, while system
    // and fallback identities announce the channel name alone. An emoji identity has an empty
    // symbol but adds its label to the announcement.
    const struct {
        ChannelIdentity identity;
        std::optional<std::string> name;
        const char* symbol;
        const char* announcement;
    } rows[] = {
        {emoji, std::nullopt, "", "B, Channel emoji, Rocket"},
        {of(K::directMember), std::nullopt, "person.fill", "B, Direct message participant"},
        {of(K::directMember), "Ada", "person.fill", "B, Direct message with Ada"},
        {of(K::stableAgent), "Scout", "sparkles", "B, Agent channel, Scout"},
        {of(K::stableAgent), std::nullopt, "sparkles", "B, Agent channel"},
        {of(K::system, ChannelSystemIdentity::privateChannel), std::nullopt, "lock.fill", "B"},
        {of(K::system, ChannelSystemIdentity::taskBoard), std::nullopt, "rectangle.3.group.fill",
         "B"},
        {of(K::fallback), std::nullopt, "number", "B"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(markSymbol(row.identity), row.symbol);
        EXPECT_EQ(composedAnnouncement("B", row.identity.withDisplayName(row.name)),
                  row.announcement);
    }
    // The mark has a label of its own here, although the announcement for the same identity adds
    // nothing to the channel name.
    EXPECT_EQ(markLabel(of(K::system, ChannelSystemIdentity::privateChannel)), "Private channel");
}

TEST(ChannelIdentityCopy, OnlyTheNamedMemberTakesTheMarksPlace) {
    // A random ID stands for the member, so the checks rest on the ID being carried through and
    // not on a special value.
    const Uuid ada = Uuid::random();
    const auto direct = of(K::directMember, std::nullopt, ada);
    EXPECT_TRUE(isAuthoritativeMember(direct, ada));
    // The kind of subject is not compared, only its ID.
    EXPECT_TRUE(isAuthoritativeMember(of(K::stableAgent, std::nullopt, ada), ada));
    EXPECT_FALSE(isAuthoritativeMember(direct, Uuid::random()));
    // A fallback identity has no subject, so no member can match it, not even one passed in when
    // building it.
    EXPECT_FALSE(isAuthoritativeMember(of(K::fallback), ada));
}

}  // namespace
}  // namespace velnor
