#pragma once

// Who connector calls act for while an outside sender's text is answered: a stable, pseudonymous
// entity ID derived from the sender's normalised address, carried in a short-lived bearer token
// for the connector proxy. The token is signed (HS256) under a key that an operator puts in the
// keychain and shares with the proxy deployment; without that key no token exists, so connector
// tools answer that nobody is signed in. An unsigned token is never made: its subject can be
// computed from a phone number by anyone.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"
#include "core/models/environment_policy.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/symmetric_key.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/services/connectors/composio_config.h"

namespace velnor {

// One inbound turn: the outside sender being answered and the chat the answer goes to. The
// inbound road hands it over explicitly for the duration of the turn.
struct InboundTurn {
    std::string chatID;
    std::string senderAddress;
    bool operator==(const InboundTurn&) const = default;
};

class ComposioTurnIdentity {
  public:
    static constexpr std::string_view keychainService = "ai.velnor.composio";
    static constexpr std::string_view signingKeyAccount = "composio.inbound-signing";
    static constexpr std::string_view devTokenEnvironmentKey = "VELNOR_COMPOSIO_DEV_TOKEN";
    static constexpr std::size_t signingKeyByteCount = 32;
    static constexpr std::chrono::seconds tokenLifetime{300};
    static constexpr std::string_view audience = "authenticated";

    using TurnSource = std::function<std::optional<InboundTurn>()>;

    // "person-" and the first 16 lower-case hex digits of SHA-256 of the normalised address.
    static std::string entityID(std::string_view senderAddress);

    // A compact JWT {"alg":"HS256","typ":"JWT"}.{"sub","aud","exp"}.HMAC-SHA256; `exp` is `now`
    // (whole seconds) plus five minutes. Nothing unless the key has exactly 32 bytes.
    static std::optional<std::string> mintToken(std::string_view subject, Timestamp now,
                                                ByteView signingKey);

    // The signing key from the keychain: an item of exactly 32 bytes, or base64 text of 32 bytes
    // (what the operator step stores). Nothing for a missing, malformed or unreadable item.
    static std::optional<SecretBytes> signingKey(const KeychainStoring& keychain);

    // The token of one turn; nothing outside a turn or without a signing key.
    static std::optional<std::string> tokenForTurn(const std::optional<InboundTurn>& turn,
                                                   Timestamp now, const KeychainStoring& keychain);

    // Reads one environment variable; none when unset.
    using EnvironmentReader = std::function<std::optional<std::string>(std::string_view name)>;

    // The access-token provider of the inbound graph's connector: the turn's token during a
    // turn; outside one, VELNOR_COMPOSIO_DEV_TOKEN as `readEnvironment` gives it at that call,
    // honoured only in development and test data modes; otherwise nothing. The keychain and
    // clock must outlive the provider.
    static ComposioConfig::AccessTokenProvider accessTokenProvider(
        TurnSource currentTurn, const KeychainStoring& keychain, const Clock& clock,
        EnvironmentReader readEnvironment, const EnvironmentPolicy& policy);
};

}  // namespace velnor
