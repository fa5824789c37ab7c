#include "core/models/channel_identity_copy.h"

namespace velnor::channel_identity_copy {

std::string markSymbol(const ChannelIdentity& identity) {
    using K = ChannelIdentity::Kind;
    switch (identity.kind) {
        case K::emoji:
            return {};
        case K::directMember:
            return "person.fill";
        case K::stableAgent:
            return "sparkles";
        case K::system:
            switch (identity.systemKind.value_or(ChannelSystemIdentity::channel)) {
                case ChannelSystemIdentity::privateChannel:
                    return "lock.fill";
                case ChannelSystemIdentity::announcement:
                    return "megaphone.fill";
                case ChannelSystemIdentity::taskBoard:
                    return "rectangle.3.group.fill";
                case ChannelSystemIdentity::channel:
                case ChannelSystemIdentity::publicChannel:
                    return "number";
            }
            return "number";
        case K::fallback:
            return "number";
    }
    return "number";
}

std::string markLabel(const ChannelIdentity& identity,
                      const std::optional<std::string>& displayName) {
    using K = ChannelIdentity::Kind;
    const bool named = displayName && !displayName->empty();
    switch (identity.kind) {
        // For translators: "Accessible channel-mark label for an explicit emoji and its supplied
        // meaning."
        case K::emoji:
            return "Channel emoji, " + (identity.emoji ? identity.emoji->accessibilityLabel : "");
        // For translators: "Accessible channel-mark label for an explicitly identified
        // direct-message participant."
        case K::directMember:
            return named ? "Direct message with " + *displayName : "Direct message participant";
        // For translators: "Accessible channel-mark label for an explicitly identified stable
        // agent."
        case K::stableAgent:
            return named ? "Agent channel, " + *displayName : "Agent channel";
        case K::system:
            switch (identity.systemKind.value_or(ChannelSystemIdentity::channel)) {
                case ChannelSystemIdentity::channel:
                    return "Channel";
                case ChannelSystemIdentity::publicChannel:
                    return "Public channel";
                case ChannelSystemIdentity::privateChannel:
                    return "Private channel";
                case ChannelSystemIdentity::announcement:
                    return "Announcement channel";
                case ChannelSystemIdentity::taskBoard:
                    return "Task board";
            }
            return "Channel";
        case K::fallback:
            return "Channel";
    }
    return "Channel";
}

std::string composedAnnouncement(std::string_view base, const ChannelIdentity& identity,
                                 const std::optional<std::string>& displayName) {
    using K = ChannelIdentity::Kind;
    std::string out(base);
    if (identity.kind == K::emoji || identity.kind == K::directMember ||
        identity.kind == K::stableAgent)
        out += ", " + markLabel(identity, displayName);
    return out;
}

bool isAuthoritativeMember(const ChannelIdentity& identity, const Uuid& memberID) {
    const auto subject = identity.subjectID();
    return subject && *subject == memberID;
}

}  // namespace velnor::channel_identity_copy
