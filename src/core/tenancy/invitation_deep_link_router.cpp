/*
 * Turns the text of an invitation link into a code stamped with its arrival time, and decides when
 * that code has expired. Parsing accepts one exact link shape and answers anything else with
 * nullopt, without saying which check failed.
 */
#include "core/tenancy/invitation_deep_link_router.h"

#include "core/platform/http/url.h"

namespace velnor {

bool InvitationHandoff::isExpired(Timestamp now) const {
    if (serverExpiresAt)
        return now >= *serverExpiresAt;
    // The limit itself counts as expired: a code received at second 1000 is live at 1299 and
    // expired at 1300.
    return now - receivedAt >= clientTTL;
}

namespace InvitationDeepLinkRouter {

bool isValidHandoffCode(std::string_view code) {
    if (code.size() < minimumCodeLength || code.size() > maximumCodeLength)
        return false;
    return code.find_first_not_of(allowedCodeCharacters) == std::string_view::npos;
}

std::optional<std::string> handoffCode(std::string_view text) {
    if (!text.starts_with("velnor://"))
        return std::nullopt;
    const auto url = Url::parse(text);
    if (!url || url->scheme != scheme)
        return std::nullopt;
    if (url->user || url->password || url->port || url->fragment)
        return std::nullopt;
    if (url->host != host || url->path != path)
        return std::nullopt;
    // Exactly one parameter is allowed, so a repeated "code" is refused and there is never a
    // choice between two values.
    if (!url->queryItems || url->queryItems->size() != 1)
        return std::nullopt;
    const auto& item = url->queryItems->front();
    // Url keeps components percent-decoded already.
    if (item.name != "code" || !item.value || !isValidHandoffCode(*item.value))
        return std::nullopt;
    return *item.value;
}

std::optional<InvitationHandoff> handoff(std::string_view url, Timestamp now) {
    auto code = handoffCode(url);
    if (!code)
        return std::nullopt;
    return InvitationHandoff{std::move(*code), now, std::nullopt};
}

}  // namespace InvitationDeepLinkRouter
}  // namespace velnor
