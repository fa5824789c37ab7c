#pragma once

// How a channel is marked: an explicit emoji, the other member of a direct conversation, a stable
// agent, a system kind, or a neutral fallback that says why nothing better could be trusted. The
// mark is resolved from the channel's stored identity record; only a current fact from a source
// trusted for that kind of mark wins.

#include <optional>
#include <string>

#include "core/foundation/timestamp.h"
#include "core/models/channel_identity.h"
#include "core/models/workspace_channel.h"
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

// A validated emoji: one grapheme that presents as emoji, and a non-blank spoken label.
struct ChannelEmojiPresentation {
    std::string glyph;
    std::string accessibilityLabel;

    static std::optional<ChannelEmojiPresentation> make(std::string_view glyph,
                                                        std::string_view accessibilityLabel);
    bool operator==(const ChannelEmojiPresentation&) const = default;
};

enum class ChannelIdentityFallbackReason {
    missingEvidence,
    staleEvidence,
    unknownEvidence,
    invalidEvidence
};

// Which kinds of evidence a resolution considers.
struct ChannelIdentityCandidates {
    bool emoji = true;
    bool directMember = true;
    bool stableAgent = true;
    bool system = true;
};

struct ChannelIdentity {
    enum class Kind { emoji, directMember, stableAgent, system, fallback };

    Kind kind = Kind::fallback;
    std::optional<ChannelEmojiPresentation> emoji;        // emoji
    std::optional<Uuid> subject;                          // directMember, stableAgent
    std::optional<ChannelSystemIdentity> systemKind;      // system
    std::optional<ChannelIdentityProvenance> provenance;  // all but fallback
    ChannelIdentityFallbackReason fallbackReason = ChannelIdentityFallbackReason::missingEvidence;

    // The member (direct conversation) or agent installation (agent channel) the mark stands for.
    std::optional<Uuid> subjectID() const { return subject; }
    std::optional<Uuid> directMemberID() const {
        return kind == Kind::directMember ? subject : std::nullopt;
    }
    std::optional<Uuid> agentInstallationID() const {
        return kind == Kind::stableAgent ? subject : std::nullopt;
    }

    // The mark of a channel's stored record under the application's freshness policy. Only the
    // candidates named in `kinds` take part, so callers can ask "who is this conversation with"
    // without an emoji or system kind answering first.
    static ChannelIdentity resolve(const std::optional<WorkspaceChannel::IdentityRecord>& record,
                                   ChannelIdentityCandidates kinds = {});

    bool operator==(const ChannelIdentity&) const = default;
};

}  // namespace velnor
