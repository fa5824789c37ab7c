#include "core/models/channel_identity_resolution.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using Kind = ChannelIdentity::Kind;
using Reason = ChannelIdentityFallbackReason;

const Timestamp kVerified = timestampFromMillis(1'780'000'000'000);
const Uuid kMember = Uuid::fromLiteral("11111111-2222-4333-8444-555555555555");

WorkspaceChannel::IdentityRecord record(std::optional<std::string> source, bool verified = true) {
    WorkspaceChannel::IdentityRecord r;
    r.sourceRawValue = std::move(source);
    if (verified)
        r.verifiedAt = kVerified;
    return r;
}

TEST(ChannelIdentityResolution, ResolvesByOrderTrustAndFreshness) {
    struct Case {
        const char* label;
        std::optional<WorkspaceChannel::IdentityRecord> record;
        Kind kind;
        Reason reason = Reason::missingEvidence;
    };
    auto emoji = [](std::string glyph, std::string label, const char* source) {
        auto r = record(source);
        r.emojiGlyph = std::move(glyph);
        r.emojiAccessibilityLabel = std::move(label);
        return r;
    };
    auto withMember = [](WorkspaceChannel::IdentityRecord r) {
        r.directMemberID = kMember;
        return r;
    };
    auto withSystem = [](WorkspaceChannel::IdentityRecord r, std::string kind) {
        r.systemKindRawValue = std::move(kind);
        return r;
    };
    const Case cases[] = {
        {"no record", std::nullopt, Kind::fallback, Reason::missingEvidence},
        {"emoji from creation", emoji(" \U0001F680 ", " Rocket\n", "channelCreation"), Kind::emoji},
        {"emoji before member", withMember(emoji("\U0001F680", "Rocket", "serverProjection")),
         Kind::emoji},
        {"emoji from a direct message is not trusted, the member is",
         withMember(emoji("\U0001F680", "Rocket", "directMessage")), Kind::directMember},
        {"untrusted emoji alone", emoji("\U0001F680", "Rocket", "directMessage"), Kind::fallback,
         Reason::invalidEvidence},
        {"a letter is no emoji", emoji("a", "Letter", "channelCreation"), Kind::fallback,
         Reason::unknownEvidence},
        {"two emoji", emoji("\U0001F680\U0001F680", "Rockets", "channelCreation"), Kind::fallback,
         Reason::unknownEvidence},
        {"keycap", emoji("1\uFE0F\u20E3", "One", "channelCreation"), Kind::emoji},
        {"blank label", emoji("\U0001F680", "  ", "channelCreation"), Kind::fallback,
         Reason::unknownEvidence},
        {"member from template is not trusted, system kind is",
         withSystem(withMember(record("templateClone")), "announcement"), Kind::system},
        {"member never verified", withMember(record("directMessage", false)), Kind::fallback,
         Reason::unknownEvidence},
        {"unknown source", withMember(record("gossip")), Kind::fallback, Reason::unknownEvidence},
        {"unknown system kind", withSystem(record("systemDefinition"), "hallway"), Kind::fallback,
         Reason::unknownEvidence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto identity = ChannelIdentity::resolve(c.record);
        EXPECT_EQ(identity.kind, c.kind);
        if (c.kind == Kind::fallback) {
            EXPECT_EQ(identity.fallbackReason, c.reason);
        }
    }
    const auto trimmed =
        ChannelIdentity::resolve(emoji(" \U0001F680 ", " Rocket\n", "channelCreation"));
    EXPECT_EQ(trimmed.emoji->glyph, "\U0001F680");
    EXPECT_EQ(trimmed.emoji->accessibilityLabel, "Rocket");
    EXPECT_EQ(ChannelIdentity::resolve(withMember(record("directMessage"))).directMemberID(),
              kMember);
}

TEST(ChannelIdentityResolution, ProvenanceKeepsATrimmedRevision) {
    auto r = record("systemDefinition");
    r.systemKindRawValue = "privateChannel";
    r.revision = "  r7 \n";
    const auto identity = ChannelIdentity::resolve(r);
    ASSERT_TRUE(identity.provenance);
    EXPECT_EQ(identity.provenance->revision, "r7");
    r.revision = "   ";
    EXPECT_FALSE(ChannelIdentity::resolve(r).provenance->revision);
}

}  // namespace
}  // namespace velnor
