#include "core/models/channel_identity_resolution.h"

#include <algorithm>

#include "core/platform/json/json_support.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

enum class CandidateState { current, unknown };

struct Candidate {
    CandidateState state = CandidateState::unknown;
    ChannelIdentitySource source = ChannelIdentitySource::channelCreation;
    std::optional<ChannelIdentityProvenance> provenance;
};

bool accepts(ChannelIdentity::Kind kind, ChannelIdentitySource source) {
    using S = ChannelIdentitySource;
    if (source == S::serverProjection)
        return true;
    switch (kind) {
        case ChannelIdentity::Kind::emoji:
            return source == S::channelCreation || source == S::templateClone;
        case ChannelIdentity::Kind::directMember:
            return source == S::directMessage;
        case ChannelIdentity::Kind::stableAgent:
            return source == S::agentInstallation;
        case ChannelIdentity::Kind::system:
            return source == S::channelCreation || source == S::templateClone ||
                   source == S::systemDefinition;
        case ChannelIdentity::Kind::fallback:
            return false;
    }
    return false;
}

}  // namespace

ChannelIdentityProvenance ChannelIdentityProvenance::make(
    ChannelIdentitySource source, Timestamp verifiedAt,
    const std::optional<std::string>& revision) {
    ChannelIdentityProvenance p{source, verifiedAt, std::nullopt};
    if (revision) {
        auto trimmed = text::trimmed(*revision);
        if (!trimmed.empty())
            p.revision = std::move(trimmed);
    }
    return p;
}

std::optional<ChannelEmojiPresentation> ChannelEmojiPresentation::make(
    std::string_view glyph, std::string_view accessibilityLabel) {
    auto label = text::trimmed(accessibilityLabel);
    auto mark = text::trimmed(glyph);
    if (label.empty() || text::graphemeCount(mark) != 1)
        return std::nullopt;
    const auto scalars = text::toCodePoints(mark);
    const bool presentsAsEmoji = std::ranges::any_of(scalars, [](char32_t c) {
        return text::isEmojiPresentation(c) || c == 0x20E3 || c == 0xFE0F;
    });
    if (!presentsAsEmoji)
        return std::nullopt;
    return ChannelEmojiPresentation{std::move(mark), std::move(label)};
}

ChannelIdentity ChannelIdentity::resolve(
    const std::optional<WorkspaceChannel::IdentityRecord>& record,
    ChannelIdentityCandidates kinds) {
    ChannelIdentity fallback;
    if (!record)
        return fallback;
    const auto source = enumFromName<ChannelIdentitySource>(record->sourceRawValue.value_or(""));
    const bool current = ChannelIdentityFreshnessPolicy::app().classify(*record) ==
                         ChannelIdentityFreshness::current;
    // The shared last steps of every candidate: who says so, since when, and whether to trust it.
    const auto finish = [&](ChannelIdentitySource defaultSource) {
        Candidate c;
        c.source = source.value_or(defaultSource);
        if (source && record->verifiedAt && current) {
            c.state = CandidateState::current;
            c.provenance =
                ChannelIdentityProvenance::make(*source, *record->verifiedAt, record->revision);
        }
        return c;
    };
    bool invalid = false;
    bool unknown = false;
    // Returns true when the candidate ends the resolution.
    const auto consider = [&](Kind kind, const Candidate& c) {
        if (c.state == CandidateState::unknown) {
            unknown = true;
            return false;
        }
        if (!accepts(kind, c.source)) {
            invalid = true;
            return false;
        }
        return true;
    };

    if (kinds.emoji && (record->emojiGlyph || record->emojiAccessibilityLabel)) {
        std::optional<ChannelEmojiPresentation> presentation;
        if (record->emojiGlyph && record->emojiAccessibilityLabel)
            presentation = ChannelEmojiPresentation::make(*record->emojiGlyph,
                                                          *record->emojiAccessibilityLabel);
        auto c = finish(ChannelIdentitySource::channelCreation);
        if (!presentation)
            c.state = CandidateState::unknown;
        if (consider(Kind::emoji, c))
            return {Kind::emoji, presentation, std::nullopt, std::nullopt, c.provenance, {}};
    }
    if (kinds.directMember && record->directMemberID) {
        const auto c = finish(ChannelIdentitySource::directMessage);
        if (consider(Kind::directMember, c))
            return {Kind::directMember, std::nullopt, record->directMemberID,
                    std::nullopt,       c.provenance, {}};
    }
    if (kinds.stableAgent && record->agentInstallationID) {
        const auto c = finish(ChannelIdentitySource::agentInstallation);
        if (consider(Kind::stableAgent, c))
            return {Kind::stableAgent, std::nullopt, record->agentInstallationID,
                    std::nullopt,      c.provenance, {}};
    }
    if (kinds.system && record->systemKindRawValue) {
        const auto systemKind = enumFromName<ChannelSystemIdentity>(*record->systemKindRawValue);
        auto c = finish(ChannelIdentitySource::systemDefinition);
        if (!systemKind)
            c.state = CandidateState::unknown;
        if (consider(Kind::system, c))
            return {Kind::system, std::nullopt, std::nullopt, systemKind, c.provenance, {}};
    }
    fallback.fallbackReason = invalid   ? ChannelIdentityFallbackReason::invalidEvidence
                              : unknown ? ChannelIdentityFallbackReason::unknownEvidence
                                        : ChannelIdentityFallbackReason::missingEvidence;
    return fallback;
}

}  // namespace velnor
