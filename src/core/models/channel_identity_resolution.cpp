/*
 * Picks the one mark a channel gets from up to four candidate facts, then answers questions about
 * the result. resolve tries the candidates in a fixed order through accepted, which checks the
 * candidate's state and then, through accepts, its source. Rejections collect in one Seen shared
 * by all the tries and matter only if no candidate wins. The make functions trim text and turn
 * blanks into none or a refusal, so a resolved emoji holds cleaned text rather than the stored
 * form.
 */
#include "core/models/channel_identity_resolution.h"

#include <algorithm>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

using S = ChannelIdentitySource;
using Kind = ChannelIdentity::Kind;

// A server projection may vouch for any mark; other sources are tied to particular kinds. A
// directMessage source, for example, passes for a direct member but makes an emoji candidate
// invalid.
bool accepts(Kind kind, S source) {
    if (source == S::serverProjection)
        return true;
    switch (kind) {
        case Kind::emoji:
            return source == S::channelCreation || source == S::templateClone;
        case Kind::directMember:
            return source == S::directMessage;
        case Kind::stableAgent:
            return source == S::agentInstallation;
        case Kind::system:
            return source == S::channelCreation || source == S::templateClone ||
                   source == S::systemDefinition;
        case Kind::fallback:
            return false;
    }
    return false;
}

// Several flags can be set in one resolve call. They are ranked only at the end, so the order in
// which the troubles were met doesn't matter.
struct Seen {
    bool invalid = false;
    bool stale = false;
    bool unknown = false;
};

// The current fact of `candidate` when it may mark the channel; otherwise notes what was met.
template <class Value>
const ChannelIdentityCurrent<Value>* accepted(
    const std::optional<ChannelIdentityCandidate<Value>>& candidate, Kind kind, Seen& seen) {
    // An absent candidate sets no flag, which is how a channel with no evidence at all ends as
    // missingEvidence.
    if (!candidate)
        return nullptr;
    if (std::holds_alternative<ChannelIdentityStale>(*candidate)) {
        seen.stale = true;
        return nullptr;
    }
    if (std::holds_alternative<ChannelIdentityUnknown>(*candidate)) {
        seen.unknown = true;
        return nullptr;
    }
    // Stale and unknown have returned above, so the variant can only hold the current alternative
    // and get won't throw.
    const auto& current = std::get<ChannelIdentityCurrent<Value>>(*candidate);
    if (!accepts(kind, current.provenance.source)) {
        seen.invalid = true;
        return nullptr;
    }
    // Points into the caller's evidence, so it is valid only as long as that evidence; resolve
    // copies what it needs before returning.
    return &current;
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
    // Counted after trimming, so spaces around the glyph do no harm, while an empty glyph counts
    // as 0 and two emoji as 2, and both are refused.
    if (label.empty() || text::graphemeCount(mark) != 1)
        return std::nullopt;
    const auto scalars = text::toCodePoints(mark);
    // One matching code point is enough. U+2764 followed by U+FE0F passes through its second code
    // point, and a keycap such as "1" U+FE0F U+20E3 passes although it starts with a plain digit.
    const bool presentsAsEmoji = std::ranges::any_of(scalars, [](char32_t c) {
        return text::isEmojiPresentation(c) || c == 0x20E3 || c == 0xFE0F;
    });
    if (!presentsAsEmoji)
        return std::nullopt;
    return ChannelEmojiPresentation{std::move(mark), std::move(label)};
}

ChannelIdentityPresentationSnapshot ChannelIdentityPresentationSnapshot::make(
    const std::optional<std::string>& displayName) {
    // Starts without a name, so a null or blank input yields an empty snapshot rather than an
    // empty string.
    ChannelIdentityPresentationSnapshot snapshot;
    if (displayName) {
        auto trimmed = text::trimmed(*displayName);
        if (!trimmed.empty())
            snapshot.displayName = std::move(trimmed);
    }
    return snapshot;
}

ChannelIdentity ChannelIdentity::resolve(const ChannelIdentityEvidence& evidence) {
    Seen seen;
    ChannelIdentity identity;
    if (const auto* c = accepted(evidence.explicitEmoji, Kind::emoji, seen)) {
        // A current emoji still has to be one emoji with a label to be shown.
        if (auto presentation =
                ChannelEmojiPresentation::make(c->value.glyph, c->value.accessibilityLabel)) {
            // Kind, its matching payload and the provenance are set together in each branch, and
            // the other payloads stay empty; subjectID and accessibility read the result on that
            // basis.
            identity.kind = Kind::emoji;
            identity.emoji = std::move(presentation);
            identity.provenance = c->provenance;
            return identity;
        }
        // A malformed emoji doesn't end the search: a later candidate can still win, and then this
        // flag has no effect.
        seen.invalid = true;
    }
    if (const auto* c = accepted(evidence.directMember, Kind::directMember, seen)) {
        identity.kind = Kind::directMember;
        identity.directMember = c->value;
        identity.provenance = c->provenance;
        return identity;
    }
    if (const auto* c = accepted(evidence.stableAgent, Kind::stableAgent, seen)) {
        identity.kind = Kind::stableAgent;
        identity.stableAgent = c->value;
        identity.provenance = c->provenance;
        return identity;
    }
    if (const auto* c = accepted(evidence.system, Kind::system, seen)) {
        identity.kind = Kind::system;
        identity.systemKind = c->value;
        identity.provenance = c->provenance;
        return identity;
    }
    using R = ChannelIdentityFallbackReason;
    // With a stale emoji and an unknown system kind both flags are set, and the reason is
    // staleEvidence.
    identity.fallbackReason = seen.invalid   ? R::invalidEvidence
                              : seen.stale   ? R::staleEvidence
                              : seen.unknown ? R::unknownEvidence
                                             : R::missingEvidence;
    return identity;
}

// Only marks that stand for a member or an agent have a subject. Both kind and payload are tested
// because the fields are public and could be set apart.
std::optional<ChannelIdentitySubjectID> ChannelIdentity::subjectID() const {
    using K = ChannelIdentitySubjectID::Kind;
    if (kind == Kind::directMember && directMember)
        return ChannelIdentitySubjectID{K::directMember, directMember->memberID};
    if (kind == Kind::stableAgent && stableAgent)
        return ChannelIdentitySubjectID{K::stableAgent, stableAgent->agentInstallationID};
    return std::nullopt;
}

// A kind whose payload is missing gives an empty label or no name instead of dereferencing an
// empty optional. The fallback reason is not passed on.
ChannelIdentityAccessibility ChannelIdentity::accessibility() const {
    using A = ChannelIdentityAccessibility::Kind;
    ChannelIdentityAccessibility a;
    switch (kind) {
        case Kind::emoji:
            a.kind = A::emoji;
            a.explicitLabel = emoji ? emoji->accessibilityLabel : std::string();
            break;
        case Kind::directMember:
            a.kind = A::directMember;
            a.displayName = directMember ? directMember->presentation.displayName : std::nullopt;
            break;
        case Kind::stableAgent:
            a.kind = A::stableAgent;
            a.displayName = stableAgent ? stableAgent->presentation.displayName : std::nullopt;
            break;
        case Kind::system:
            a.kind = A::system;
            a.system = systemKind;
            break;
        case Kind::fallback:
            a.kind = A::fallback;
            break;
    }
    return a;
}

// Changes a copy and leaves kind and provenance alone. The name is replaced, not merged, so null
// or blank erases an earlier one; a resolved emoji, system or fallback identity comes back
// unchanged.
ChannelIdentity ChannelIdentity::withDisplayName(
    const std::optional<std::string>& displayName) const {
    auto named = *this;
    if (named.directMember)
        named.directMember->presentation = ChannelIdentityPresentationSnapshot::make(displayName);
    if (named.stableAgent)
        named.stableAgent->presentation = ChannelIdentityPresentationSnapshot::make(displayName);
    return named;
}

}  // namespace velnor
