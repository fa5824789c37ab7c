/*
 * Each candidate function reads its own fields of one stored record and gives nothing when they
 * are absent, unknown when an emoji or system value can't be used, and otherwise whatever finish
 * makes of the value. evidence() parses the source and classifies the record once, then hands both
 * to all four functions. Whether a source suits its mark is checked only later, in
 * ChannelIdentity::resolve.
 */
#include "core/models/channel_identity_projection.h"

namespace velnor {

namespace {

using Record = WorkspaceChannel::IdentityRecord;
using Classification = ChannelIdentityFreshnessPolicy::Classification;

// The shared last steps of every candidate that has a value: who says so, since when, and how
// far the whole record is trusted.
template <class Value>
ChannelIdentityCandidate<Value> finish(Value value, const Record& record,
                                       std::optional<ChannelIdentitySource> source,
                                       ChannelIdentitySource defaultSource,
                                       Classification classification) {
    // The default only labels the unknown result: a value without a readable source never becomes
    // current or stale, whatever the classification says.
    if (!source)
        return ChannelIdentityUnknown{defaultSource};
    // Must come before make, which is given the dereferenced time. A record without one stays
    // unknown even if it was classified as current.
    if (!record.verifiedAt)
        return ChannelIdentityUnknown{*source};
    auto provenance = ChannelIdentityProvenance::make(*source, *record.verifiedAt, record.revision);
    switch (classification) {
        case Classification::current:
            return ChannelIdentityCurrent<Value>{std::move(value), std::move(provenance)};
        case Classification::stale:
            // The value is dropped here, so a stale candidate has nothing left to mark the channel
            // with.
            return ChannelIdentityStale{std::move(provenance)};
        case Classification::unknown:
            break;
    }
    return ChannelIdentityUnknown{*source};
}

std::optional<ChannelIdentityCandidate<ChannelEmojiEvidence>> emojiCandidate(
    const Record& record, std::optional<ChannelIdentitySource> source,
    Classification classification) {
    constexpr auto kDefault = ChannelIdentitySource::channelCreation;
    if (!record.emojiGlyph && !record.emojiAccessibilityLabel)
        return std::nullopt;
    // Half a pair, or a pair that fails validation, is unknown rather than absent, so a fallback
    // can report it as more than missing. The null checks run first because make dereferences both
    // fields.
    if (!record.emojiGlyph || !record.emojiAccessibilityLabel ||
        !ChannelEmojiPresentation::make(*record.emojiGlyph, *record.emojiAccessibilityLabel))
        return ChannelIdentityUnknown{source.value_or(kDefault)};
    // Kept exactly as stored: the resolver validates and trims again.
    return finish(ChannelEmojiEvidence{*record.emojiGlyph, *record.emojiAccessibilityLabel}, record,
                  source, kDefault, classification);
}

std::optional<ChannelIdentityCandidate<ChannelDirectMemberIdentity>> directMemberCandidate(
    const Record& record, std::optional<ChannelIdentitySource> source,
    Classification classification) {
    if (!record.directMemberID)
        return std::nullopt;
    // The empty braces leave the display name unset; withDisplayName can fill it in later.
    return finish(ChannelDirectMemberIdentity{*record.directMemberID, {}}, record, source,
                  ChannelIdentitySource::directMessage, classification);
}

std::optional<ChannelIdentityCandidate<ChannelStableAgentIdentity>> stableAgentCandidate(
    const Record& record, std::optional<ChannelIdentitySource> source,
    Classification classification) {
    if (!record.agentInstallationID)
        return std::nullopt;
    return finish(ChannelStableAgentIdentity{*record.agentInstallationID, {}}, record, source,
                  ChannelIdentitySource::agentInstallation, classification);
}

std::optional<ChannelIdentityCandidate<ChannelSystemIdentity>> systemCandidate(
    const Record& record, std::optional<ChannelIdentitySource> source,
    Classification classification) {
    constexpr auto kDefault = ChannelIdentitySource::systemDefinition;
    if (!record.systemKindRawValue)
        return std::nullopt;
    const auto kind = enumFromName<ChannelSystemIdentity>(*record.systemKindRawValue);
    // An unmatched kind name is still recorded evidence, hence unknown rather than nothing.
    if (!kind)
        return ChannelIdentityUnknown{source.value_or(kDefault)};
    return finish(*kind, record, source, kDefault, classification);
}

}  // namespace

ChannelIdentityEvidence ChannelIdentityProjection::evidence(
    const std::optional<Record>& record, const ChannelIdentityFreshnessPolicy& policy) {
    if (!record)
        return {};
    // An unmatched source name ends like an absent one: finish then uses the candidate's default.
    const auto source = record->sourceRawValue
                            ? enumFromName<ChannelIdentitySource>(*record->sourceRawValue)
                            : std::nullopt;
    const auto classification = policy.classify(*record);
    // Filled by position, so the order must match the members of ChannelIdentityEvidence.
    return {emojiCandidate(*record, source, classification),
            directMemberCandidate(*record, source, classification),
            stableAgentCandidate(*record, source, classification),
            systemCandidate(*record, source, classification)};
}

}  // namespace velnor
