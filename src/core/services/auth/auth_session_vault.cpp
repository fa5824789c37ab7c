/*
 * Keeps the signed-in session as one JSON record in the keychain and hands it back only after
 * checking it again. Storing stamps the session with the configured project and issuer, writes it
 * and reads it back; loading compares both stamps with the configuration and deletes a record that
 * fails a check. Migration passes an old session through its own checks and then through the same
 * load and store. The vault keeps no copy in memory and takes no lock, so callers must run its
 * operations one at a time: a store is several keychain calls in a row.
 */
#include "core/services/auth/auth_session_vault.h"

#include "core/foundation/log.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/platform/text/text.h"
#include "core/services/auth/jwt_segments.h"

namespace velnor {

std::string encodeAuthSessionRecord(const AuthSessionRecordV2& record) {
    const Json j{{"schemaVersion", record.schemaVersion},
                 {"projectRef", record.projectRef},
                 {"issuer", record.issuer},
                 {"session", sessionToJson(record.session)}};
    return j.dump();
}

// Checks only that the fields are there and have the right types. Version, project, issuer and
// empty tokens are judged in load, so a decoded record is not yet a usable one.
AuthSessionRecordV2 decodeAuthSessionRecord(std::string_view text) {
    const Json j = requireObject(parseJson(text), "record");
    AuthSessionRecordV2 record;
    record.schemaVersion = required<std::int64_t>(j, "schemaVersion");
    record.projectRef = required<std::string>(j, "projectRef");
    record.issuer = required<std::string>(j, "issuer");
    record.session = sessionFromJson(requiredValue(j, "session"));
    return record;
}

namespace jwt_claims_reader {

// A token needs exactly three segments, and the middle one holds the claims. An empty token splits
// into one empty segment and so yields nullopt, as do bad base64, bad JSON and JSON that is not an
// object.
std::optional<Json> payloadClaims(std::string_view jwt) {
    const auto pieces = jwt_segments::split(jwt);
    if (pieces.size() != 3)
        return std::nullopt;
    const auto bytes = jwt_segments::decode(pieces[1]);
    if (!bytes)
        return std::nullopt;
    try {
        Json claims = parseJson(toString(*bytes));
        if (!claims.is_object())
            return std::nullopt;
        return claims;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace jwt_claims_reader

AuthSessionVault::AuthSessionVault(std::shared_ptr<KeychainStoring> keychain,
                                   ValidatedAuthConfiguration configuration)
    : keychain_(std::move(keychain)), configuration_(std::move(configuration)) {}

void AuthSessionVault::removeActive() const {
    keychain_->remove(service(), activeAccount);
}

AuthSessionLoadOutcome AuthSessionVault::load(Timestamp now) const {
    std::optional<std::string> text;
    try {
        text = keychain_->readString(service(), activeAccount);
    } catch (const KeychainError& e) {
        // Left in place: it may be perfectly good once the keychain can be read again.
        log::error("auth", "vault: active record unreadable ({})", enumName(e.kind()));
        return AuthSessionLoadFailure::none;
    }
    if (!text)
        return AuthSessionLoadFailure::none;
    // Every rejection below ends here, so the record is deleted before the caller hears of it; the
    // reason goes to the log only.
    const auto invalid = [&](std::string_view why) {
        log::warning("auth", "vault: stored record removed ({})", why);
        removeActive();
        return AuthSessionLoadFailure::invalidRemoved;
    };
    // Checked before parsing, with the limit store applies too: 65536 bytes still pass, 65537 do
    // not.
    if (text->size() > maximumRecordBytes)
        return invalid("too large");
    AuthSessionRecordV2 record;
    try {
        record = decodeAuthSessionRecord(*text);
    } catch (const DecodingError&) {
        return invalid("undecodable");
    }
    if (record.schemaVersion != AuthSessionRecordV2::currentSchemaVersion)
        return invalid("schema version");
    // store takes both values from the configuration, so a change of project or issuer drops the
    // saved session instead of using it against the wrong backend.
    if (record.projectRef != configuration_.projectRef)
        return invalid("other project");
    if (record.issuer != configuration_.expectedIssuer)
        return invalid("other issuer");
    if (record.session.refreshToken.reveal().empty() ||
        record.session.accessToken.reveal().empty() || record.session.identity.userID.empty())
        return invalid("incomplete session");
    // Bounds the future only. An expiry 31,622,400 s ahead is rejected and one second less passes;
    // an expired session gives a negative difference and passes too, leaving its refresh token
    // usable.
    if (!(record.session.expiresAt - now < maximumExpiryAhead))
        return invalid("implausible expiry");
    return record;
}

// Any failure also removes the record that was there before, so a later load cannot bring back the
// session this one was meant to replace.
AuthSessionStoreOutcome AuthSessionVault::store(const SupabaseSession& session) const {
    using O = AuthSessionStoreOutcome;
    std::string text;
    try {
        text = encodeAuthSessionRecord(
            AuthSessionRecordV2{AuthSessionRecordV2::currentSchemaVersion,
                                configuration_.projectRef, configuration_.expectedIssuer, session});
    } catch (const std::exception&) {
        // nlohmann refuses to dump strings that are not UTF-8.
        removeActive();
        return O::encodingFailed;
    }
    if (!text::isValidUtf8(text)) {
        removeActive();
        return O::encodingFailed;
    }
    if (text.size() > maximumRecordBytes) {
        removeActive();
        return O::recordTooLarge;
    }
    if (!keychain_->writeString(service(), activeAccount, text)) {
        log::error("auth", "vault: write rejected");
        removeActive();
        return O::writeRejected;
    }
    // A write that reports success counts only once the same text comes back. A missing or
    // unreadable record leaves readBack empty, which compares unequal to any text.
    std::optional<std::string> readBack;
    try {
        readBack = keychain_->readString(service(), activeAccount);
    } catch (const KeychainError&) {
        readBack.reset();
    }
    if (readBack != text) {
        removeActive();
        return O::verificationFailed;
    }
    return O::stored;
}

void AuthSessionVault::clear() const {
    removeActive();
    keychain_->remove(legacyService, legacyAccount);
}

// The old item goes before the tombstone is written. If that write fails, the next run finds
// nothing to migrate and tries the tombstone again.
void AuthSessionVault::completeMigration() const {
    keychain_->remove(legacyService, legacyAccount);
    if (!keychain_->writeString(service(), migrationTombstoneAccount, "completed"))
        log::warning("auth", "vault: migration could not be marked complete");
}

AuthSessionMigrationDecision AuthSessionVault::migrateLegacyIfNeeded(Timestamp now) const {
    using D = AuthSessionMigrationDecision;
    std::optional<std::string> legacy;
    try {
        // Only the tombstone's presence counts; its text is not looked at.
        if (keychain_->readString(service(), migrationTombstoneAccount))
            return D::alreadyCompleted;
        legacy = keychain_->readString(legacyService, legacyAccount);
    } catch (const KeychainError& e) {
        // An unreadable keychain proves nothing either way: try again at the next launch.
        log::warning("auth", "vault: migration postponed, keychain unreadable ({})",
                     enumName(e.kind()));
        return D::persistenceFailed;
    }
    // Final decisions go through here, which deletes the old item for good. The persistenceFailed
    // returns bypass it, so the old item stays for another try.
    const auto discard = [&](D decision) {
        completeMigration();
        return decision;
    };
    if (!legacy)
        return discard(D::nothingToMigrate);
    if (legacy->size() > maximumRecordBytes)
        return discard(D::discardedMalformed);
    SupabaseSession session;
    try {
        session = sessionFromJson(parseJson(*legacy));
    } catch (const DecodingError&) {
        return discard(D::discardedMalformed);
    }
    if (session.refreshToken.reveal().empty() || session.identity.userID.empty())
        return discard(D::discardedMalformed);
    const auto claims = jwt_claims_reader::payloadClaims(session.accessToken.reveal());
    // An empty access token, not ruled out above, also ends here and is reported as a project
    // mismatch.
    if (!claims)
        return discard(D::discardedProjectMismatch);
    const auto iss = claims->find("iss");
    if (iss == claims->end() || !iss->is_string() ||
        iss->get<std::string>() != configuration_.expectedIssuer)
        return discard(D::discardedProjectMismatch);
    // Unlike the issuer, the subject may be missing or not a string; only a string that differs
    // from the stored user rejects the session.
    if (const auto sub = claims->find("sub"); sub != claims->end() && sub->is_string() &&
                                              sub->get<std::string>() != session.identity.userID)
        return discard(D::discardedIdentityMismatch);
    // A valid active record wins over the old session, which is dropped without being copied,
    // though the result still reads migrated.
    if (std::holds_alternative<AuthSessionRecordV2>(load(now)))
        return discard(D::migrated);
    // The old item may go only after store has verified the new record; discarding first could
    // lose the session on a failed write.
    if (store(session) != AuthSessionStoreOutcome::stored)
        return D::persistenceFailed;
    return discard(D::migrated);
}

}  // namespace velnor
