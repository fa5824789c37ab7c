#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor {

// A hand-off code received from an invitation link, with when it arrived and, once the server has
// said so, when it expires. Its text form never shows the code.
struct InvitationHandoff {
    // The life the client grants a code whose server expiry is not known.
    static constexpr std::chrono::seconds clientTTL{300};

    std::string code;
    Timestamp receivedAt;
    std::optional<Timestamp> serverExpiresAt;

    // The server's expiry, once known, replaces the client's 300 seconds in both directions.
    bool isExpired(Timestamp now) const;
    std::string description() const { return "InvitationHandoff(code: <redacted>)"; }

    bool operator==(const InvitationHandoff&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const InvitationHandoff& handoff) {
    return out << handoff.description();
}

// Recognises invitation links ("velnor://invite/continue?code=...") and extracts their code.
namespace InvitationDeepLinkRouter {

inline constexpr std::string_view scheme = "velnor";
inline constexpr std::string_view host = "invite";
inline constexpr std::string_view path = "/continue";
inline constexpr std::size_t minimumCodeLength = 8;
inline constexpr std::size_t maximumCodeLength = 256;
// The unreserved characters of RFC 3986: the only ones a handoff code may hold.
inline constexpr std::string_view allowedCodeCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// A code the backend's hand-off router accepts: 8 to 256 unreserved ASCII characters (letters,
// digits, "-", ".", "_", "~").
bool isValidHandoffCode(std::string_view code);

// The code of an invitation link, or nothing for any other text.
std::optional<std::string> handoffCode(std::string_view url);
std::optional<InvitationHandoff> handoff(std::string_view url, Timestamp now);

}  // namespace InvitationDeepLinkRouter

}  // namespace velnor
