/*
 * Turns a channel identity into the symbol, spoken label and row text that represent it. The
 * symbol comes from the identity's kind, the label from its accessibility value, and
 * composedAnnouncement() builds on the label. Kinds that lack detail fall back to the plain
 * channel wording or symbol.
 */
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
            // A system identity without a system kind is drawn as an ordinary channel; markLabel()
            // makes the same choice, so symbol and label agree.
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
            // The inner switch returns for every enumerator, so this covers only values outside
            // the enum and stops them from running on into the next case.
            return "number";
        case K::fallback:
            return "number";
    }
    return "number";
}

std::string markLabel(const ChannelIdentity& identity) {
    using A = ChannelIdentityAccessibility::Kind;
    const auto spoken = identity.accessibility();
    // The name is optional and refers into spoken, which must stay alive while it is used. Without
    // a name, the member and agent labels use a generic wording.
    const auto& name = spoken.displayName;
    switch (spoken.kind) {
        // For translators: "Accessible channel-mark label for an explicit emoji and its supplied
        // meaning."
        case A::emoji:
            return "Channel emoji, " + spoken.explicitLabel;
        // For translators: "Accessible channel-mark label for an explicitly identified
        // direct-message participant."
        case A::directMember:
            return name ? "Direct message with " + *name : "Direct message participant";
        // For translators: "Accessible channel-mark label for an explicitly identified stable
        // agent."
        case A::stableAgent:
            return name ? "Agent channel, " + *name : "Agent channel";
        case A::system:
            switch (spoken.system.value_or(ChannelSystemIdentity::channel)) {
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
        case A::fallback:
            return "Channel";
    }
    return "Channel";
}

std::string composedAnnouncement(std::string_view base, const ChannelIdentity& identity) {
    using K = ChannelIdentity::Kind;
    std::string out(base);
    // The row's own words come first. For the base "general" and an agent named "Scout", the
    // result is "general, Agent channel, Scout"; with no name it is "general, Agent channel".
    if (identity.kind == K::emoji || identity.kind == K::directMember ||
        identity.kind == K::stableAgent)
        out += ", " + markLabel(identity);
    return out;
}

bool isAuthoritativeMember(const ChannelIdentity& identity, const Uuid& memberID) {
    // Which of the two kinds the subject is does not matter, only its ID.
    const auto subject = identity.subjectID();
    // An identity without a subject matches no member, and the test must come before the id is
    // read.
    return subject && subject->id == memberID;
}

}  // namespace velnor::channel_identity_copy
