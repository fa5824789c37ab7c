#include "core/services/messaging/webhook_signature.h"

#include <charconv>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"

namespace velnor {

namespace {

std::optional<std::int64_t> parseSeconds(std::string_view text) {
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

Bytes signedMessage(std::string_view timestamp, std::string_view body) {
    Bytes message;
    message.reserve(timestamp.size() + 1 + body.size());
    const auto append = [&](std::string_view part) {
        const auto bytes = asBytes(part);
        message.insert(message.end(), bytes.begin(), bytes.end());
    };
    append(timestamp);
    append(".");
    append(body);
    return message;
}

}  // namespace

WebhookSignatureVerifier::WebhookSignatureVerifier(SecretBytes secret, const Clock& clock,
                                                   std::size_t maxRemembered)
    : secret_(std::move(secret)), clock_(clock), maxRemembered_(maxRemembered) {
    // Room for every signature it may remember, so a growing set never stops every request
    // behind its lock while it rehashes.
    seen_.reserve(maxRemembered_);
}

std::string WebhookSignatureVerifier::sign(ByteView secret, std::string_view timestamp,
                                           std::string_view body) {
    return hexEncode(hmacSha256(secret, signedMessage(timestamp, body)));
}

WebhookSignatureVerifier::Verdict WebhookSignatureVerifier::verify(
    std::optional<std::string_view> timestamp, std::optional<std::string_view> signature,
    std::string_view body) {
    if (!timestamp || !signature)
        return Verdict::missing;
    const auto seconds = parseSeconds(*timestamp);
    const auto code = signature->size() == 64 ? hexDecode(*signature) : std::nullopt;
    if (!seconds || !code)
        return Verdict::badSignature;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
    if (*seconds < now - tolerance.count() || *seconds > now + tolerance.count())
        return Verdict::stale;
    // Constant-time comparison: the answer says nothing about where a guess went wrong.
    if (secret_.empty() ||
        !isValidHmacSha256(secret_.bytes(), signedMessage(*timestamp, body), *code))
        return Verdict::badSignature;

    std::string key(code->begin(), code->end());
    std::lock_guard lock(mutex_);
    while (!seenUntil_.empty() && seenUntil_.begin()->first < now) {
        seen_.erase(seenUntil_.begin()->second);
        seenUntil_.erase(seenUntil_.begin());
    }
    if (seen_.contains(key))
        return Verdict::replayed;
    if (seen_.size() >= maxRemembered_)
        return Verdict::overloaded;
    seen_.insert(key);
    seenUntil_.emplace(*seconds + tolerance.count(), std::move(key));
    return Verdict::accepted;
}

}  // namespace velnor
