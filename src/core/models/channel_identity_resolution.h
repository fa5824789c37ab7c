#pragma once

// How a channel is marked: an explicit emoji, the other member of a direct conversation, a stable
// agent, a system kind, or a neutral fallback that says why nothing better could be trusted. The
// mark is resolved from evidence: up to four candidate facts, each current (with its provenance),
// stale (only its last provenance) or unknown (only a source). Only a current fact from a source
// trusted for that kind of mark wins. Pure values, no I/O.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/foundation/timestamp.h"
#include "core/models/channel_identity.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

struct ChannelIdentityProvenance {
    ChannelIdentitySource source = ChannelIdentitySource::channelCreation;
    Timestamp verifiedAt{};
    std::optional<std::string> revision;  // trimmed; blank is none

    static ChannelIdentityProvenance make(ChannelIdentitySource source, Timestamp verifiedAt,
                                          const std::optional<std::string>& revision);
    bool operator==(const ChannelIdentityProvenance&) const = default;
};

// A glyph and its spoken meaning exactly as stored, not yet validated.
struct ChannelEmojiEvidence {
    std::string glyph;
    std::string accessibilityLabel;
    bool operator==(const ChannelEmojiEvidence&) const = default;
};

// A validated emoji: one grapheme that presents as emoji, and a non-blank spoken label.
struct ChannelEmojiPresentation {
    std::string glyph;
    std::string accessibilityLabel;

    static std::optional<ChannelEmojiPresentation> make(std::string_view glyph,
                                                        std::string_view accessibilityLabel);
    bool operator==(const ChannelEmojiPresentation&) const = default;
};

// What a view may show of the subject without looking it up: its name, when known.
struct ChannelIdentityPresentationSnapshot {
    std::optional<std::string> displayName;  // trimmed; blank is none

    static ChannelIdentityPresentationSnapshot make(const std::optional<std::string>& displayName);
    bool operator==(const ChannelIdentityPresentationSnapshot&) const = default;
};

struct ChannelDirectMemberIdentity {
    Uuid memberID;
    ChannelIdentityPresentationSnapshot presentation;
    bool operator==(const ChannelDirectMemberIdentity&) const = default;
};

struct ChannelStableAgentIdentity {
    Uuid agentInstallationID;
    ChannelIdentityPresentationSnapshot presentation;
    bool operator==(const ChannelStableAgentIdentity&) const = default;
};

// One piece of evidence about one kind of mark.
template <class Value>
struct ChannelIdentityCurrent {
    Value value;
    ChannelIdentityProvenance provenance;
    bool operator==(const ChannelIdentityCurrent&) const = default;
};
struct ChannelIdentityStale {
    ChannelIdentityProvenance lastKnownProvenance;  // the value itself is not carried
    bool operator==(const ChannelIdentityStale&) const = default;
};
struct ChannelIdentityUnknown {
    ChannelIdentitySource source;  // recorded, but not verified, unreadable or of unknown age
    bool operator==(const ChannelIdentityUnknown&) const = default;
};
template <class Value>
using ChannelIdentityCandidate =
    std::variant<ChannelIdentityCurrent<Value>, ChannelIdentityStale, ChannelIdentityUnknown>;

struct ChannelIdentityEvidence {
    std::optional<ChannelIdentityCandidate<ChannelEmojiEvidence>> explicitEmoji;
    std::optional<ChannelIdentityCandidate<ChannelDirectMemberIdentity>> directMember;
    std::optional<ChannelIdentityCandidate<ChannelStableAgentIdentity>> stableAgent;
    std::optional<ChannelIdentityCandidate<ChannelSystemIdentity>> system;
    bool operator==(const ChannelIdentityEvidence&) const = default;
};

enum class ChannelIdentityFallbackReason {
    missingEvidence,
    staleEvidence,
    unknownEvidence,
    invalidEvidence
};

constexpr auto enumNames(ChannelIdentityFallbackReason) {
    using R = ChannelIdentityFallbackReason;
    return std::array{std::pair{R::missingEvidence, "missingEvidence"},
                      std::pair{R::staleEvidence, "staleEvidence"},
                      std::pair{R::unknownEvidence, "unknownEvidence"},
                      std::pair{R::invalidEvidence, "invalidEvidence"}};
}

// What a resolved identity points at. The views compare only `id`.
struct ChannelIdentitySubjectID {
    enum class Kind { directMember, stableAgent };
    Kind kind;
    Uuid id;
    bool operator==(const ChannelIdentitySubjectID&) const = default;
};

// What the views need to speak a mark.
struct ChannelIdentityAccessibility {
    enum class Kind { emoji, directMember, stableAgent, system, fallback };
    Kind kind = Kind::fallback;
    std::string explicitLabel;               // emoji
    std::optional<std::string> displayName;  // directMember, stableAgent
    std::optional<ChannelSystemIdentity> system;
    bool operator==(const ChannelIdentityAccessibility&) const = default;
};

struct ChannelIdentity {
    enum class Kind { emoji, directMember, stableAgent, system, fallback };

    Kind kind = Kind::fallback;
    std::optional<ChannelEmojiPresentation> emoji;
    std::optional<ChannelDirectMemberIdentity> directMember;
    std::optional<ChannelStableAgentIdentity> stableAgent;
    std::optional<ChannelSystemIdentity> systemKind;
    std::optional<ChannelIdentityProvenance> provenance;  // all but fallback
    ChannelIdentityFallbackReason fallbackReason = ChannelIdentityFallbackReason::missingEvidence;

    // The first accepted candidate in the order emoji, direct member, stable agent, system; else
    // a fallback naming the worst trouble met (invalid, then stale, then unknown, else missing).
    // Never fails; reads neither verification times nor revisions.
    static ChannelIdentity resolve(const ChannelIdentityEvidence& evidence);

    std::optional<ChannelIdentitySubjectID> subjectID() const;
    ChannelIdentityAccessibility accessibility() const;
    std::optional<Uuid> directMemberID() const {
        return directMember ? std::optional(directMember->memberID) : std::nullopt;
    }
    std::optional<Uuid> agentInstallationID() const {
        return stableAgent ? std::optional(stableAgent->agentInstallationID) : std::nullopt;
    }
    // The same identity with the subject's name, once a view has looked the subject up.
    ChannelIdentity withDisplayName(const std::optional<std::string>& displayName) const;

    bool operator==(const ChannelIdentity&) const = default;
};

}  // namespace velnor
