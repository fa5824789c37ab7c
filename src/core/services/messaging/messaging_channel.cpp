/*
 * Turns each kind of send failure into one typed error with ready-made wording, and adds, detects
 * or removes the agent's name at the start of a text. The named factories go through the private
 * constructor, so a kind carries only the payload that belongs to it. Both apply() and strip()
 * rest on isPrefixed(), and so agree on what counts as a prefix.
 */
#include "core/services/messaging/messaging_channel.h"

#include "core/foundation/enum_names.h"
#include "core/platform/text/text.h"

namespace velnor {

// The base class needs its message before the members below are set; describe() is static and
// works from the arguments alone.
MessagingSendError::MessagingSendError(MessagingSendErrorKind kind,
                                       std::optional<AvailabilityReason> reason,
                                       std::optional<int> status)
    : Error(std::string(enumName(kind)), describe(kind, reason, status)),
      kind_(kind),
      reason_(reason),
      status_(status) {}

std::string MessagingSendError::describe(MessagingSendErrorKind kind,
                                         std::optional<AvailabilityReason> reason,
                                         std::optional<int> status) {
    switch (kind) {
        case MessagingSendErrorKind::channelUnavailable: {
            // The public describe() may be called without a reason, which then reads as
            // providerNotConfigured; a missing status below likewise prints as HTTP 0.
            const auto r = reason.value_or(AvailabilityReason::providerNotConfigured);
            return "Channel is not available: " + std::string(headline(r)) + ". " +
                   std::string(nextStep(r));
        }
        case MessagingSendErrorKind::httpStatus:
            return "Provider rejected the send (HTTP " + std::to_string(status.value_or(0)) + ").";
        case MessagingSendErrorKind::invalidResponse:
            return "Provider returned an unreadable response.";
        case MessagingSendErrorKind::sendCapExceeded:
            return "Send cap reached for the last 24 hours. The cap exists to protect the "
                   "sender's Apple account \xE2\x80\x94 wait before sending more.";
        case MessagingSendErrorKind::recipientNeverInbound:
            return "This recipient has never messaged this Mac. iMessage sends are inbound-first "
                   "\xE2\x80\x94 ask them to message you first.";
        case MessagingSendErrorKind::messagesAppNotRunning:
            return "Messages isn't running on the relay Mac. Open Messages.app there, then try "
                   "again.";
    }
    return {};
}

MessagingSendError MessagingSendError::channelUnavailable(AvailabilityReason reason) {
    return {MessagingSendErrorKind::channelUnavailable, reason, std::nullopt};
}
MessagingSendError MessagingSendError::httpStatus(int status) {
    return {MessagingSendErrorKind::httpStatus, std::nullopt, status};
}
MessagingSendError MessagingSendError::invalidResponse() {
    return {MessagingSendErrorKind::invalidResponse, std::nullopt, std::nullopt};
}
MessagingSendError MessagingSendError::sendCapExceeded() {
    return {MessagingSendErrorKind::sendCapExceeded, std::nullopt, std::nullopt};
}
MessagingSendError MessagingSendError::recipientNeverInbound() {
    return {MessagingSendErrorKind::recipientNeverInbound, std::nullopt, std::nullopt};
}
MessagingSendError MessagingSendError::messagesAppNotRunning() {
    return {MessagingSendErrorKind::messagesAppNotRunning, std::nullopt, std::nullopt};
}

namespace {

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

std::string trimSpacesAndTabs(std::string_view text) {
    while (!text.empty() && isSpaceOrTab(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpaceOrTab(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

bool AgentSenderPrefix::isPrefixed(std::string_view text, std::string_view agentName) {
    const std::string name = text::trimmed(agentName);
    if (name.empty())
        return false;
    const std::string wanted = name + ":";
    // Cuts by user-perceived characters, since a change of letter case can change the byte length.
    // For the name "Ava" the wanted text is "Ava:", so the first 4 characters of "AVA: hi" are
    // compared.
    const std::string head = text::prefixGraphemes(text, text::graphemeCount(wanted));
    return text::caseFolded(head) == text::caseFolded(wanted);
}

std::string AgentSenderPrefix::apply(std::string_view agentName, std::string_view text) {
    const std::string name = text::trimmed(agentName);
    // An existing prefix stays in the letter case it was written in, so "ava: hi" comes back
    // unchanged for "Ava".
    if (name.empty() || isPrefixed(text, name))
        return std::string(text);
    return name + ": " + std::string(text);
}

std::string AgentSenderPrefix::strip(std::string_view agentName, std::string_view text) {
    const std::string name = text::trimmed(agentName);
    std::string current(text);
    if (name.empty())
        return current;
    const std::size_t prefixLength = text::graphemeCount(name) + 1;
    // Repeated prefixes go one per pass: with "Ava", "Ava: ava:  hi " becomes "ava:  hi", then
    // "hi". A text without the prefix never enters the loop and keeps its outer spaces.
    while (isPrefixed(current, name)) {
        // Measured afresh on each pass, as the prefix found may take a different number of bytes
        // than the name.
        const std::size_t bytes = text::prefixGraphemes(current, prefixLength).size();
        current = trimSpacesAndTabs(std::string_view(current).substr(bytes));
    }
    return current;
}

}  // namespace velnor
