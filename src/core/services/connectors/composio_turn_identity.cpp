/*
 * Signs short tokens that name the sender of the current turn. The provider asks for the turn at
 * each call; tokenForTurn reads the key from the keychain, entityID turns the address into a
 * subject and mintToken signs it. With no turn, a development token from the environment may stand
 * in, but only in the permitted modes.
 */
#include "core/services/connectors/composio_turn_identity.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

namespace {

constexpr std::string_view kHeader = R"({"alg":"HS256","typ":"JWT"})";

// Text made only of whitespace gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool honoursDevelopmentToken(const EnvironmentPolicy& policy) {
    return policy.mode.kind == RuntimeDataMode::Kind::localDevelopment ||
           policy.mode.kind == RuntimeDataMode::Kind::unitTest;
}

}  // namespace

// Addresses that normalize alike share one identity. It is "person-" plus the first 16 hex digits,
// 64 bits of the hash, and does not show the address.
std::string ComposioTurnIdentity::entityID(std::string_view senderAddress) {
    const auto normalized = SenderAddressNormalizer::normalize(senderAddress);
    return "person-" + hexEncode(sha256(asBytes(normalized))).substr(0, 16);
}

std::optional<std::string> ComposioTurnIdentity::mintToken(std::string_view subject, Timestamp now,
                                                           ByteView signingKey) {
    if (signingKey.size() != signingKeyByteCount)
        return std::nullopt;
    // Fractions of a second are dropped, since the expiry is written as a whole number.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const auto expiry = seconds + tokenLifetime.count();
    // Written by hand so the member order is fixed; the subject is escaped like any JSON string.
    const std::string payload = R"({"sub":)" + nlohmann::json(std::string(subject)).dump() +
                                R"(,"aud":")" + std::string(audience) + R"(","exp":)" +
                                std::to_string(expiry) + "}";
    // The signature covers the encoded text, not the raw JSON, so both parts must be joined
    // exactly as they are sent.
    const std::string signingInput =
        base64UrlEncode(asBytes(kHeader)) + "." + base64UrlEncode(asBytes(payload));
    const auto signature = hmacSha256(signingKey, asBytes(signingInput));
    return signingInput + "." + base64UrlEncode(ByteView(signature.data(), signature.size()));
}

std::optional<SecretBytes> ComposioTurnIdentity::signingKey(const KeychainStoring& keychain) {
    std::optional<SecretBytes> item;
    try {
        item = keychain.read(keychainService, signingKeyAccount);
    } catch (...) {
        return std::nullopt;
    }
    if (!item)
        return std::nullopt;
    // An item of exactly the key's length is taken as raw bytes. Base64 text of a key is always
    // longer, so the two forms cannot be confused.
    if (item->size() == signingKeyByteCount)
        return item;
    const std::string_view text(reinterpret_cast<const char*>(item->bytes().data()), item->size());
    auto decoded = base64Decode(trimmed(text));
    if (!decoded)
        decoded = base64UrlDecode(trimmed(text));
    if (!decoded || decoded->size() != signingKeyByteCount)
        return std::nullopt;
    SecretBytes key(signingKeyByteCount);
    std::copy(decoded->begin(), decoded->end(), key.mutableBytes().begin());
    // Wipes the plain copy once the key is held in SecretBytes.
    std::fill(decoded->begin(), decoded->end(), std::uint8_t{0});
    return key;
}

std::optional<std::string> ComposioTurnIdentity::tokenForTurn(
    const std::optional<InboundTurn>& turn, Timestamp now, const KeychainStoring& keychain) {
    if (!turn)
        return std::nullopt;
    const auto key = signingKey(keychain);
    if (!key)
        return std::nullopt;
    return mintToken(entityID(turn->senderAddress), now, key->bytes());
}

ComposioConfig::AccessTokenProvider ComposioTurnIdentity::accessTokenProvider(
    TurnSource currentTurn, const KeychainStoring& keychain, const Clock& clock,
    EnvironmentReader readEnvironment, const EnvironmentPolicy& policy) {
    if (!honoursDevelopmentToken(policy))
        readEnvironment = nullptr;
    // The keychain and clock are captured by reference and must outlive the provider.
    return [currentTurn = std::move(currentTurn), &keychain, &clock,
            readEnvironment =
                std::move(readEnvironment)](std::stop_token) -> std::optional<std::string> {
        auto turn = currentTurn ? currentTurn() : std::nullopt;
        // A turn without a usable key gives no token; it does not fall back to the development
        // token.
        if (turn)
            return tokenForTurn(turn, clock.now(), keychain);
        // Read at the call, not when the provider was made.
        if (!readEnvironment)
            return std::nullopt;
        return readEnvironment(devTokenEnvironmentKey);
    };
}

}  // namespace velnor
