/*
 * Tests how a channel's identity is chosen, in two stages. The projection turns a stored record
 * into evidence, with one optional candidate per kind, each current, stale or unknown; the
 * resolver then picks the first acceptable candidate or names a reason for falling back. The early
 * tests hand evidence straight to the resolver, the later ones start from records. Both halves
 * share the same fixed time, IDs and revision, so their provenance values can be compared
 * directly.
 */
#include "core/models/channel_identity_resolution.h"

#include <gtest/gtest.h>

#include "core/models/channel_identity_projection.h"

namespace velnor {
namespace {

using Kind = ChannelIdentity::Kind;
using Reason = ChannelIdentityFallbackReason;
using S = ChannelIdentitySource;
using Classification = ChannelIdentityFreshnessPolicy::Classification;

// Fixed rather than read from the clock, because provenance equality includes the verification
// time.
const Timestamp kVerified = timestampFromMillis(1'780'000'000'000);
const Uuid kMember = Uuid::fromLiteral("11111111-2222-4333-8444-555555555555");
const Uuid kAgent = Uuid::fromLiteral("66666666-7777-4888-8999-aaaaaaaaaaaa");

// The revision "r1" is also what the stored records below yield once their padded " r1 " is
// trimmed, so provenance from both routes compares equal.
ChannelIdentityProvenance from(S source) {
    return ChannelIdentityProvenance::make(source, kVerified, "r1");
}

// This builder and the three after it default to a source the resolver accepts for that kind. A
// case passes another source when the source itself is under test.
ChannelIdentityCandidate<ChannelEmojiEvidence> emoji(std::string glyph, std::string label,
                                                     S source = S::channelCreation) {
    return ChannelIdentityCurrent<ChannelEmojiEvidence>{{std::move(glyph), std::move(label)},
                                                        from(source)};
}
ChannelIdentityCandidate<ChannelDirectMemberIdentity> member(S source = S::directMessage) {
    return ChannelIdentityCurrent<ChannelDirectMemberIdentity>{{kMember, {}}, from(source)};
}
ChannelIdentityCandidate<ChannelStableAgentIdentity> agent(S source = S::agentInstallation) {
    return ChannelIdentityCurrent<ChannelStableAgentIdentity>{{kAgent, {}}, from(source)};
}
ChannelIdentityCandidate<ChannelSystemIdentity> system(
    ChannelSystemIdentity kind = ChannelSystemIdentity::announcement,
    S source = S::systemDefinition) {
    return ChannelIdentityCurrent<ChannelSystemIdentity>{kind, from(source)};
}
// Stale evidence was verified once and keeps its full provenance; unknown evidence has no
// verification to show and carries just a source.
const ChannelIdentityStale kStale{from(S::channelCreation)};
const ChannelIdentityUnknown kUnknown{S::systemDefinition};

TEST(ChannelIdentityResolution, FirstAcceptedCandidateWinsElseTheWorstTroubleNamesTheFallback) {
    // The reason is compared for fallback cases only, so rows that expect another kind leave it at
    // its default.
    struct Case {
        const char* label;
        ChannelIdentityEvidence evidence;
        Kind kind;
        Reason reason = Reason::missingEvidence;
    };
    // Candidates are tried in the order emoji, member, agent, system. If none is accepted, invalid
    // outranks stale, stale outranks unknown, and missing is left for no evidence at all. A glyph
    // must be a single emoji as a reader sees it, not a single code point: the flag is two code
    // points and the keycap three, while two rockets fail. U+263A is a text symbol by default and
    // passes only with the variation selector U+FE0F.
    const Case cases[] = {
        {"nothing at all", {}, Kind::fallback, Reason::missingEvidence},
        {"emoji before member",
         {.explicitEmoji = emoji("\U0001F680", "Rocket"), .directMember = member()},
         Kind::emoji},
        {"two emoji",
         {.explicitEmoji = emoji("\U0001F680\U0001F680", "Rockets")},
         Kind::fallback,
         Reason::invalidEvidence},
        {"a letter",
         {.explicitEmoji = emoji("a", "Letter")},
         Kind::fallback,
         Reason::invalidEvidence},
        {"empty glyph",
         {.explicitEmoji = emoji("", "Nothing")},
         Kind::fallback,
         Reason::invalidEvidence},
        {"label of spaces",
         {.explicitEmoji = emoji("\U0001F680", "   ")},
         Kind::fallback,
         Reason::invalidEvidence},
        {"keycap", {.explicitEmoji = emoji("1\uFE0F\u20E3", "One")}, Kind::emoji},
        {"flag", {.explicitEmoji = emoji("\U0001F1EB\U0001F1F7", "France")}, Kind::emoji},
        {"smiling face alone",
         {.explicitEmoji = emoji("\u263A", "Smile")},
         Kind::fallback,
         Reason::invalidEvidence},
        {"smiling face as emoji", {.explicitEmoji = emoji("\u263A\uFE0F", "Smile")}, Kind::emoji},
        {"emoji from a direct message",
         {.explicitEmoji = emoji("\U0001F680", "R", S::directMessage)},
         Kind::fallback,
         Reason::invalidEvidence},
        {"a rejected emoji does not block the member",
         {.explicitEmoji = emoji("\U0001F680", "R", S::directMessage), .directMember = member()},
         Kind::directMember},
        {"member from a template, then a system kind",
         {.directMember = member(S::templateClone), .system = system()},
         Kind::system},
        {"agent from its installation", {.stableAgent = agent()}, Kind::stableAgent},
        {"agent from a direct message",
         {.stableAgent = agent(S::directMessage)},
         Kind::fallback,
         Reason::invalidEvidence},
        {"system kind from a direct message",
         {.system = system(ChannelSystemIdentity::channel, S::directMessage)},
         Kind::fallback,
         Reason::invalidEvidence},
        {"stale emoji, unknown system kind",
         {.explicitEmoji = kStale, .system = kUnknown},
         Kind::fallback,
         Reason::staleEvidence},
        {"unknown member alone",
         {.directMember = ChannelIdentityUnknown{S::directMessage}},
         Kind::fallback,
         Reason::unknownEvidence},
        {"invalid beats stale and unknown",
         {.explicitEmoji = kStale,
          .directMember = member(S::agentInstallation),
          .system = kUnknown},
         Kind::fallback,
         Reason::invalidEvidence},
        {"stale before an accepted system kind",
         {.explicitEmoji = kStale, .system = system()},
         Kind::system},
        {"server emoji",
         {.explicitEmoji = emoji("\U0001F680", "R", S::serverProjection)},
         Kind::emoji},
        {"server member", {.directMember = member(S::serverProjection)}, Kind::directMember},
        {"server agent", {.stableAgent = agent(S::serverProjection)}, Kind::stableAgent},
        {"server system kind",
         {.system = system(ChannelSystemIdentity::privateChannel, S::serverProjection)},
         Kind::system},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto identity = ChannelIdentity::resolve(c.evidence);
        EXPECT_EQ(identity.kind, c.kind);
        // Provenance is present exactly when a candidate was accepted, so a fallback never claims
        // a source, even when stale evidence supplied one.
        if (c.kind == Kind::fallback) {
            EXPECT_EQ(identity.fallbackReason, c.reason);
            EXPECT_FALSE(identity.provenance);
        } else {
            EXPECT_TRUE(identity.provenance);
        }
    }
}

TEST(ChannelIdentityResolution, TheMarkCarriesTrimmedValuesAndTheProvenanceUnchanged) {
    // The glyph and the label both carry surrounding white space here, and the resolver removes it
    // before validating and storing them.
    const auto rocket =
        ChannelIdentity::resolve({.explicitEmoji = emoji(" \U0001F680 ", " Rocket\n")});
    ASSERT_EQ(rocket.kind, Kind::emoji);
    EXPECT_EQ(rocket.emoji, (ChannelEmojiPresentation{"\U0001F680", "Rocket"}));
    EXPECT_EQ(rocket.provenance, from(S::channelCreation));
    EXPECT_EQ(rocket.accessibility().explicitLabel, "Rocket");
    // An emoji describes the channel itself and points at no member or agent, so there is no
    // subject ID.
    EXPECT_FALSE(rocket.subjectID());

    // Equality covers the provenance: the same emoji from another source is another identity.
    EXPECT_NE(rocket, ChannelIdentity::resolve(
                          {.explicitEmoji = emoji(" \U0001F680 ", " Rocket\n", S::templateClone)}));

    const auto direct = ChannelIdentity::resolve({.directMember = member()});
    EXPECT_EQ(direct.subjectID(),
              (ChannelIdentitySubjectID{ChannelIdentitySubjectID::Kind::directMember, kMember}));
    EXPECT_EQ(
        direct.accessibility(),
        (ChannelIdentityAccessibility{.kind = ChannelIdentityAccessibility::Kind::directMember}));
    // The name is trimmed, and a blank one counts as no name. The call returns a new identity, so
    // the constant original stays nameless for the next check.
    EXPECT_EQ(direct.withDisplayName("  Ada \n").accessibility().displayName, "Ada");
    EXPECT_FALSE(direct.withDisplayName(" ").accessibility().displayName);

    const auto byAgent = ChannelIdentity::resolve({.stableAgent = agent()});
    EXPECT_EQ(byAgent.subjectID(),
              (ChannelIdentitySubjectID{ChannelIdentitySubjectID::Kind::stableAgent, kAgent}));

    const auto board =
        ChannelIdentity::resolve({.system = system(ChannelSystemIdentity::taskBoard)});
    // A system kind has no subject either, but its accessibility data keeps which system kind it
    // was.
    EXPECT_FALSE(board.subjectID());
    EXPECT_EQ(board.accessibility().system, ChannelSystemIdentity::taskBoard);
    EXPECT_EQ(ChannelIdentity::resolve({}).accessibility().kind,
              ChannelIdentityAccessibility::Kind::fallback);
}

TEST(ChannelIdentityResolution, ProvenanceAndSnapshotTrimOrDropBlankText) {
    EXPECT_EQ(ChannelIdentityProvenance::make(S::channelCreation, kVerified, "  r7 \n").revision,
              "r7");
    // Blank text and absent text end alike, as no revision, so later code need not tell an empty
    // string from a missing one.
    EXPECT_FALSE(ChannelIdentityProvenance::make(S::channelCreation, kVerified, " \n ").revision);
    EXPECT_FALSE(ChannelIdentityProvenance::make(S::channelCreation, kVerified, {}).revision);
    EXPECT_EQ(ChannelIdentityPresentationSnapshot::make(" Ada\t").displayName, "Ada");
    EXPECT_FALSE(ChannelIdentityPresentationSnapshot::make("\n").displayName);
}

// The stored record as the store reads it: one source and one verification for all its facts.
WorkspaceChannel::IdentityRecord record(std::optional<std::string> source, bool verified = true) {
    // Source, verification and revision are filled in here and no fact is, so a record used as it
    // comes has nothing to offer and resolves to missing evidence.
    WorkspaceChannel::IdentityRecord r;
    r.sourceRawValue = std::move(source);
    if (verified)
        r.verifiedAt = kVerified;
    r.revision = " r1 ";
    return r;
}

// Runs both stages as one, projection under the app's policy and then resolution, so the cases
// below can state the final identity for a stored record.
ChannelIdentity resolved(const std::optional<WorkspaceChannel::IdentityRecord>& r) {
    return ChannelIdentity::resolve(
        ChannelIdentityProjection::evidence(r, ChannelIdentityFreshnessPolicy::app()));
}

TEST(ChannelIdentityProjection, BuildsEachCandidateFromTheRecordUnderTheAppPolicy) {
    // The record is taken by value, changed and returned, so each case edits its own copy.
    auto withEmoji = [](WorkspaceChannel::IdentityRecord r, std::optional<std::string> glyph,
                        std::optional<std::string> label) {
        r.emojiGlyph = std::move(glyph);
        r.emojiAccessibilityLabel = std::move(label);
        return r;
    };
    auto withSystem = [](WorkspaceChannel::IdentityRecord r, std::string kind) {
        r.systemKindRawValue = std::move(kind);
        return r;
    };
    struct Case {
        const char* label;
        std::optional<WorkspaceChannel::IdentityRecord> record;
        Kind kind;
        Reason reason = Reason::missingEvidence;
    };
    // One record has one source for all its facts. A direct message may not supply an emoji but
    // may supply a member, so the emoji is rejected and the member wins.
    auto dm = withEmoji(record("directMessage"), "\U0001F680", "Rocket");
    dm.directMemberID = kMember;
    // A letter as glyph ends as unknown here, though the same letter handed straight to the
    // resolver is invalid: the projection cannot read it as an emoji and passes on no value. Half
    // a pair, a label without its glyph, is unknown as well, while neither half means there was no
    // evidence. A system kind that matches no case name is unknown too.
    const Case cases[] = {
        {"no record", std::nullopt, Kind::fallback, Reason::missingEvidence},
        {"emoji", withEmoji(record("channelCreation"), " \U0001F680", "Rocket\n"), Kind::emoji},
        {"emoji never verified", withEmoji(record("channelCreation", false), "\U0001F680", "R"),
         Kind::fallback, Reason::unknownEvidence},
        {"a letter is unknown, not invalid", withEmoji(record("channelCreation"), "a", "A"),
         Kind::fallback, Reason::unknownEvidence},
        {"a label without a glyph", withEmoji(record("channelCreation"), std::nullopt, "R"),
         Kind::fallback, Reason::unknownEvidence},
        {"neither glyph nor label", record("channelCreation"), Kind::fallback,
         Reason::missingEvidence},
        {"an emoji the source may not give, then the member", dm, Kind::directMember},
        {"announcement from a template", withSystem(record("templateClone"), "announcement"),
         Kind::system},
        {"system kind not a case name", withSystem(record("templateClone"), "hallway"),
         Kind::fallback, Reason::unknownEvidence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto identity = resolved(c.record);
        EXPECT_EQ(identity.kind, c.kind);
        if (c.kind == Kind::fallback) {
            EXPECT_EQ(identity.fallbackReason, c.reason);
        }
    }
    // The provenance equals the one built by hand although the record's revision has spaces around
    // it, since trimming happens when the provenance is made.
    const auto rocket = resolved(withEmoji(record("channelCreation"), " \U0001F680", "Rocket\n"));
    EXPECT_EQ(rocket.provenance, from(S::channelCreation));
    EXPECT_EQ(rocket.emoji->glyph, "\U0001F680");
    // Nothing is looked up: the subject carries no name.
    EXPECT_FALSE(resolved(dm).accessibility().displayName);

    // The emoji evidence keeps the stored text; the resolver trims.
    const auto evidence = ChannelIdentityProjection::evidence(
        withEmoji(record("channelCreation"), " \U0001F680", "Rocket\n"),
        ChannelIdentityFreshnessPolicy::app());
    EXPECT_EQ(evidence.explicitEmoji,
              (ChannelIdentityCandidate<ChannelEmojiEvidence>{
                  ChannelIdentityCurrent<ChannelEmojiEvidence>{{" \U0001F680", "Rocket\n"},
                                                               from(S::channelCreation)}}));
    // A fact absent from the record gives no candidate at all, which differs from an unknown one:
    // unknown evidence would change the reason for a fallback, absence does not.
    EXPECT_FALSE(evidence.directMember);
}

// Fills in all four facts with readable values, so each kind yields a candidate and a test can see
// how source, verification and policy affect them side by side.
WorkspaceChannel::IdentityRecord everything(std::optional<std::string> source, bool verified) {
    auto r = record(std::move(source), verified);
    r.emojiGlyph = "\U0001F680";
    r.emojiAccessibilityLabel = "Rocket";
    r.directMemberID = kMember;
    r.agentInstallationID = kAgent;
    r.systemKindRawValue = "publicChannel";
    return r;
}

TEST(ChannelIdentityProjection, MissingSourceOrVerificationComesBeforeTheClassification) {
    // An unreadable source gives every kind its own default source.
    const auto gossip = ChannelIdentityProjection::evidence(everything("gossip", true),
                                                            ChannelIdentityFreshnessPolicy::app());
    // The record is verified and its values are readable, yet the unreadable source alone makes
    // all four candidates unknown. The sources listed are the defaults of the respective kinds,
    // not a shared one.
    EXPECT_EQ(gossip, (ChannelIdentityEvidence{ChannelIdentityUnknown{S::channelCreation},
                                               ChannelIdentityUnknown{S::directMessage},
                                               ChannelIdentityUnknown{S::agentInstallation},
                                               ChannelIdentityUnknown{S::systemDefinition}}));

    // The policy's function counts its own calls through this variable, captured by reference, so
    // it must outlive the policy.
    int calls = 0;
    const ChannelIdentityFreshnessPolicy stale{[&](const WorkspaceChannel::IdentityRecord&) {
        ++calls;
        return Classification::stale;
    }};
    const ChannelIdentityStale last{from(S::serverProjection)};
    EXPECT_EQ(ChannelIdentityProjection::evidence(everything("serverProjection", true), stale),
              (ChannelIdentityEvidence{last, last, last, last}));
    // Four facts but one call: the record is classified once and the answer is shared by its
    // candidates.
    EXPECT_EQ(calls, 1);
    // The same stale evidence taken through the resolver: four stale candidates and nothing
    // accepted make the reason stale. This projection is the second call to the policy.
    EXPECT_EQ(ChannelIdentity::resolve(
                  ChannelIdentityProjection::evidence(everything("serverProjection", true), stale))
                  .fallbackReason,
              Reason::staleEvidence);

    // Without a verification time, or with a value that cannot be read, a fact stays unknown.
    const ChannelIdentityUnknown server{S::serverProjection};
    // The policy would answer stale, but without a verification time there is no provenance for a
    // stale candidate to carry, so the facts remain unknown and keep the record's source.
    EXPECT_EQ(ChannelIdentityProjection::evidence(everything("serverProjection", false), stale),
              (ChannelIdentityEvidence{server, server, server, server}));
    auto unreadable = everything("serverProjection", true);
    // Spoiling two of the four values shows that readability is judged per fact: the emoji and
    // system candidates turn unknown, while member and agent in the same record stay stale.
    unreadable.emojiGlyph = "a";
    unreadable.systemKindRawValue = "hallway";
    EXPECT_EQ(ChannelIdentityProjection::evidence(unreadable, stale),
              (ChannelIdentityEvidence{server, last, last, server}));
    // Four projections so far and four calls, one for each record, the unverified one included.
    EXPECT_EQ(calls, 4);

    // Without a record there is nothing to classify, so the count stays at 4.
    ChannelIdentityProjection::evidence(std::nullopt, stale);
    EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace velnor
