/*
 * Keeps the one pending sign-in in the keychain between its start and the callback that completes
 * it. Beginning replaces any earlier transaction with fresh random secrets; consuming takes the
 * record out first and only then judges it, so each transaction gets one attempt, whatever the
 * outcome. The record repeats the project and callback address, which lets consume refuse one
 * begun under another configuration.
 */
#include "core/services/auth/oauth_transaction.h"

#include <algorithm>

#include "core/foundation/log.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/secure_random.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/services/auth/auth_session.h"

namespace velnor {

namespace auth_security {

// An empty `fill` means the system's secure source. A failed fill throws, so no partly filled
// buffer is ever used as a secret.
Bytes randomBytes(std::size_t count, const RandomFill& fill) {
    Bytes out(count);
    if (!(fill ? fill(out) : tryFillSecureRandom(out)))
        throw OAuthTransactionError(OAuthTransactionErrorKind::randomGenerationFailed);
    return out;
}

// Runs over the longer input without an early exit, so the time does not tell where the first
// difference lies. The sizes go into the result because missing bytes count as zero: "ab" and "ab"
// plus a zero byte differ only by 2 ^ 3 = 1.
bool constantTimeEquals(std::string_view a, std::string_view b) noexcept {
    const std::size_t longer = std::max(a.size(), b.size());
    std::size_t accumulator = a.size() ^ b.size();
    for (std::size_t i = 0; i < longer; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        accumulator |= static_cast<std::size_t>(x ^ y);
    }
    return accumulator == 0;
}

}  // namespace auth_security

// The text holds the verifier and the state in the clear, so it belongs in the keychain and not in
// a log.
std::string encodeOAuthTransaction(const OAuthTransaction& t) {
    const Json j{{"schemaVersion", t.schemaVersion},
                 {"id", t.id},
                 {"codeVerifier", t.codeVerifier.reveal()},
                 {"state", t.state.reveal()},
                 {"createdAt", referenceSeconds(t.createdAt)},
                 {"expiresAt", referenceSeconds(t.expiresAt)},
                 {"projectRef", t.projectRef},
                 {"callbackURL", t.callbackURL}};
    return j.dump();
}

OAuthTransaction decodeOAuthTransaction(std::string_view text) {
    const Json j = requireObject(parseJson(text), "transaction");
    OAuthTransaction t;
    t.schemaVersion = required<std::int64_t>(j, "schemaVersion");
    const auto id = Uuid::parse(required<std::string>(j, "id"));
    // Turned into a DecodingError so that consume reports a bad id as malformed, like any other
    // bad field.
    if (!id)
        throw DecodingError("id: not a UUID");
    t.id = *id;
    t.codeVerifier = SecretString(required<std::string>(j, "codeVerifier"));
    t.state = SecretString(required<std::string>(j, "state"));
    t.createdAt = requiredReferenceDate(j, "createdAt");
    t.expiresAt = requiredReferenceDate(j, "expiresAt");
    t.projectRef = required<std::string>(j, "projectRef");
    t.callbackURL = required<std::string>(j, "callbackURL");
    return t;
}

PendingOAuthTransactionStore::PendingOAuthTransactionStore(
    std::shared_ptr<KeychainStoring> keychain, std::string service, std::string projectRef,
    std::string callbackURL, auth_security::RandomFill random)
    : keychain_(std::move(keychain)),
      service_(std::move(service)),
      projectRef_(std::move(projectRef)),
      callbackURL_(std::move(callbackURL)),
      random_(std::move(random)) {}

OAuthTransaction PendingOAuthTransactionStore::begin(Timestamp now) {
    // Removed before anything that can throw, so a failed start does not leave the previous
    // sign-in pending.
    keychain_->remove(service_, account);
    OAuthTransaction t;
    t.id = Uuid::random();
    // Verifier and state are drawn separately, so knowing the state tells nothing about the
    // verifier.
    t.codeVerifier = SecretString(base64UrlEncode(auth_security::randomBytes(32, random_)));
    t.state = SecretString(base64UrlEncode(auth_security::randomBytes(32, random_)));
    t.createdAt = now;
    t.expiresAt = now + OAuthTransaction::lifetime;
    t.projectRef = projectRef_;
    t.callbackURL = callbackURL_;
    if (!keychain_->writeString(service_, account, encodeOAuthTransaction(t))) {
        log::error("auth", "sign-in: pending transaction could not be stored");
        throw OAuthTransactionError(OAuthTransactionErrorKind::storageFailed);
    }
    return t;
}

// The checks run from record to request: malformed, then expired, then stateMismatch. An expired
// transaction is therefore reported as expired even when the state is wrong too.
OAuthTransactionConsumeOutcome PendingOAuthTransactionStore::consume(std::string_view state,
                                                                     Timestamp now) {
    using F = OAuthTransactionConsumeFailure;
    std::optional<std::string> text;
    try {
        text = keychain_->readString(service_, account);
    } catch (const KeychainError& e) {
        log::error("auth", "sign-in: pending transaction unreadable ({})", enumName(e.kind()));
        return F::missing;
    }
    if (!text)
        return F::missing;
    // Removed before any check, so a wrong state uses the transaction up as well and cannot be
    // followed by a second guess.
    keychain_->remove(service_, account);
    // A removal reports nothing; a record still there could be consumed a second time.
    try {
        if (keychain_->read(service_, account))
            return F::missing;
    } catch (const KeychainError&) {
        return F::missing;
    }
    if (text->size() > maximumRecordBytes)
        return F::malformed;
    OAuthTransaction t;
    try {
        t = decodeOAuthTransaction(*text);
    } catch (const DecodingError&) {
        return F::malformed;
    }
    // A record from another project or callback address counts as malformed, as does an empty
    // secret; an empty stored state would otherwise match an empty one from the caller.
    if (t.schemaVersion != OAuthTransaction::schemaVersionValue || t.projectRef != projectRef_ ||
        t.callbackURL != callbackURL_ || t.codeVerifier.reveal().empty() ||
        t.state.reveal().empty())
        return F::malformed;
    // The end is exclusive: at exactly expiresAt the transaction is already expired.
    if (!(now < t.expiresAt))
        return F::expired;
    if (!auth_security::constantTimeEquals(t.state.reveal(), state))
        return F::stateMismatch;
    return t;
}

void PendingOAuthTransactionStore::clear() {
    keychain_->remove(service_, account);
}

}  // namespace velnor
