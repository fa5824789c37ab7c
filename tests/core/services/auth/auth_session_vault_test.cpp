/*
 * Drives an AuthSessionVault over an in-memory keychain and checks both the outcome it returns and
 * the items it leaves behind. The fixture shares one keychain between vault and test, so a test
 * can plant records, script a failure or read the raw stored text. Storing and loading come first,
 * then the migration from the legacy item, whose result depends on the claims inside the access
 * token. The last test reads such claims directly through jwt_claims_reader.
 */
#include <gtest/gtest.h>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/auth/auth_session_vault.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using Load = AuthSessionLoadFailure;
using Store = AuthSessionStoreOutcome;
using D = AuthSessionMigrationDecision;

// Records and token claims are compared with this issuer, so tests take it from config() instead
// of repeating the text.
ValidatedAuthConfiguration config() {
    auto c = ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
    c.expectedIssuer = "https://proj.example.co/auth/v1";
    return c;
}

// Only the middle segment varies. Header and signature are the same text in each token, so
// differing outcomes come from the claims.
std::string jwt(const Json& claims) {
    return "eyJhbGciOiJIUzI1NiJ9." + base64UrlEncode(asBytes(claims.dump())) + ".sig";
}

// Keeps only the first write's text on read-back.
class MisreadingKeychain final : public KeychainStoring {
  public:
    std::optional<SecretBytes> read(std::string_view s, std::string_view a) const override {
        auto real = inner.read(s, a);
        if (!real)
            return real;
        // Whatever was written, an existing item reads back as this text, while a missing item
        // stays missing. That makes the vault's check after a write fail.
        return SecretBytes(asBytes("different"));
    }
    bool write(std::string_view s, std::string_view a, ByteView d) override {
        return inner.write(s, a, d);
    }
    void remove(std::string_view s, std::string_view a) override { inner.remove(s, a); }
    InMemoryKeychainStore inner;
};

struct VaultFixture : ::testing::Test {
    // Declared before the vault because members are initialized in declaration order and the vault
    // is built from this pointer.
    std::shared_ptr<InMemoryKeychainStore> keychain = std::make_shared<InMemoryKeychainStore>();
    AuthSessionVault vault{keychain, config()};
    Timestamp now = timestampFromMillis(1'700'000'000'000);
    // Must equal the service name the vault uses for project "proj"; otherwise putRecord and
    // hasActive would look at a different item than the vault does.
    std::string service = "app.velnor.auth.proj";

    SupabaseSession session(Timestamp expiresAt, std::string access = "access") {
        return SupabaseSession{SecretString(access),
                               SecretString("refresh"),
                               expiresAt,
                               {"user-1", "a@b.c", "A", std::nullopt}};
    }
    // Writes past vault.store, so a record that store would refuse can still be put in front of
    // load.
    void putRecord(const AuthSessionRecordV2& record) {
        keychain->writeString(service, "session.active.v2", encodeAuthSessionRecord(record));
    }
    bool hasActive() const { return keychain->contains(service, "session.active.v2"); }
};

TEST_F(VaultFixture, StoresAndLoadsARecord) {
    const auto s = session(now - 1h);
    EXPECT_EQ(vault.store(s), Store::stored);
    const auto loaded = vault.load(now);
    ASSERT_TRUE(std::holds_alternative<AuthSessionRecordV2>(loaded))
        << "an expired session still loads";
    EXPECT_EQ(std::get<AuthSessionRecordV2>(loaded).session, s);
    // Dates travel as seconds since 2001.
    const auto stored = parseJson(*keychain->readString(service, "session.active.v2"));
    // 978'307'200 is the number of seconds from 1970 to 2001, so the expected value is
    // 721'689'200: one hour before now, counted from 2001.
    EXPECT_DOUBLE_EQ(stored["session"]["expiresAt"].get<double>(),
                     1'700'000'000.0 - 978'307'200.0 - 3600.0);
    EXPECT_FALSE(stored["session"]["identity"].contains("avatarURL"));
}

TEST_F(VaultFixture, InvalidRecordsAreRemoved) {
    const AuthSessionRecordV2 good{2, "proj", config().expectedIssuer, session(now + 1h)};
    // Seven copies of a valid record, each then broken in one field, so a refusal can be traced to
    // that field alone.
    std::vector<AuthSessionRecordV2> bad(7, good);
    bad[0].schemaVersion = 1;
    bad[1].schemaVersion = 3;
    bad[2].projectRef = "other";
    // One trailing slash is enough to fail: the issuer has to match exactly.
    bad[3].issuer = "https://proj.example.co/auth/v1/";
    bad[4].session.refreshToken = SecretString("");
    bad[5].session.identity.userID = "";
    // Expiry is bounded toward the future: 400 days ahead is refused, although a session that
    // expired an hour ago loads.
    bad[6].session.expiresAt = now + 400 * 24h;
    for (const auto& record : bad) {
        putRecord(record);
        EXPECT_EQ(vault.load(now), AuthSessionLoadOutcome(Load::invalidRemoved));
        EXPECT_FALSE(hasActive());
    }
    keychain->writeString(service, "session.active.v2", R"({"schemaVersion":2})");
    EXPECT_EQ(vault.load(now), AuthSessionLoadOutcome(Load::invalidRemoved));
    // The load before this one deleted the item, so the same call now finds nothing and reports
    // none.
    EXPECT_EQ(vault.load(now), AuthSessionLoadOutcome(Load::none));
}

TEST_F(VaultFixture, RecordSizeLimitIsExact) {
    const AuthSessionRecordV2 base{2, "proj", config().expectedIssuer, session(now)};
    // Everything in the encoded record except the six characters of "access". The letter 'a' needs
    // no JSON escape, so a token of total - overhead letters gives a record of exactly total
    // bytes.
    const std::size_t overhead =
        encodeAuthSessionRecord(base).size() - std::string("access").size();
    auto sized = [&](std::size_t total) {
        auto r = base;
        r.session.accessToken = SecretString(std::string(total - overhead, 'a'));
        return r;
    };
    putRecord(sized(65536));
    EXPECT_TRUE(std::holds_alternative<AuthSessionRecordV2>(vault.load(now)));
    putRecord(sized(65537));
    EXPECT_EQ(vault.load(now), AuthSessionLoadOutcome(Load::invalidRemoved));
    // The same limit holds on the way in: store refuses the session instead of writing a record
    // that the next load would remove.
    EXPECT_EQ(vault.store(sized(65537).session), Store::recordTooLarge);
    EXPECT_FALSE(hasActive());
}

TEST_F(VaultFixture, FailedWritesAndReadBacksLeaveNoRecord) {
    // The scripted failure is used up by one write, which is why the same vault can store
    // successfully further down.
    keychain->failNext(KeychainOperation::write, KeychainErrorKind::accessDenied);
    EXPECT_EQ(vault.store(session(now)), Store::writeRejected);
    EXPECT_FALSE(hasActive());

    auto misreading = std::make_shared<MisreadingKeychain>();
    AuthSessionVault other(misreading, config());
    // The write itself succeeds here. The text read back differs, so the vault has to delete what
    // it just wrote, and the inner store ends up empty.
    EXPECT_EQ(other.store(session(now)), Store::verificationFailed);
    EXPECT_EQ(misreading->inner.itemCount(), 0u);

    // An unreadable keychain is reported as nothing stored and the record is kept.
    EXPECT_EQ(vault.store(session(now)), Store::stored);
    keychain->failNext(KeychainOperation::read, KeychainErrorKind::unavailable);
    EXPECT_EQ(vault.load(now), AuthSessionLoadOutcome(Load::none));
    EXPECT_TRUE(hasActive());
}

TEST_F(VaultFixture, LegacyMigration) {
    const auto legacy = [&](const Json& claims) {
        auto s = session(now + 1h, jwt(claims));
        keychain->writeString("app.velnor.supabase", "session", sessionToJson(s).dump());
        return s;
    };
    const Json rightIssuer = {{"iss", config().expectedIssuer}};

    // A failing write keeps the legacy item and writes no tombstone, so the next launch retries.
    const auto s = legacy(rightIssuer);
    keychain->failNext(KeychainOperation::write, KeychainErrorKind::unavailable);
    EXPECT_EQ(vault.migrateLegacyIfNeeded(now), D::persistenceFailed);
    EXPECT_TRUE(keychain->contains("app.velnor.supabase", "session"));
    EXPECT_FALSE(keychain->contains(service, "migration.v1.tombstone"));

    // The scripted failure is spent, so the retry completes from the legacy item that the failed
    // attempt left in place.
    EXPECT_EQ(vault.migrateLegacyIfNeeded(now), D::migrated) << "no sub claim still migrates";
    EXPECT_EQ(std::get<AuthSessionRecordV2>(vault.load(now)).session, s);
    EXPECT_FALSE(keychain->contains("app.velnor.supabase", "session"));

    legacy(rightIssuer);
    // Once migration has completed, a legacy item that appears later is neither imported nor
    // deleted.
    EXPECT_EQ(vault.migrateLegacyIfNeeded(now), D::alreadyCompleted);
    EXPECT_TRUE(keychain->contains("app.velnor.supabase", "session"));
}

TEST_F(VaultFixture, LegacyDiscards) {
    struct Case {
        std::string text;
        D decision;
    };
    const auto text = [&](std::string access) {
        return sessionToJson(session(now, access)).dump();
    };
    const std::vector<Case> cases = {
        {"{}", D::discardedMalformed},
        {text("only.two"), D::discardedProjectMismatch},
        {text(jwt({{"iss", "https://other/auth/v1"}})), D::discardedProjectMismatch},
        {text(jwt({{"iss", config().expectedIssuer}, {"sub", "user-2"}})),
         D::discardedIdentityMismatch},
        {text(jwt(Json::array())), D::discardedProjectMismatch},
    };
    for (const auto& c : cases) {
        // Without this, the tombstone of an earlier migration could answer for the next case.
        keychain->remove(service, "migration.v1.tombstone");
        keychain->writeString("app.velnor.supabase", "session", c.text);
        EXPECT_EQ(vault.migrateLegacyIfNeeded(now), c.decision) << c.text;
        EXPECT_FALSE(keychain->contains("app.velnor.supabase", "session"));
        EXPECT_FALSE(hasActive());
    }
    keychain->remove(service, "migration.v1.tombstone");
    // The last case removed the legacy item, so there is nothing left to look at.
    EXPECT_EQ(vault.migrateLegacyIfNeeded(now), D::nothingToMigrate);

    // An existing record wins over the legacy one.
    keychain->remove(service, "migration.v1.tombstone");
    const auto current = session(now + 2h, "current");
    ASSERT_EQ(vault.store(current), Store::stored);
    keychain->writeString("app.velnor.supabase", "session",
                          text(jwt({{"iss", config().expectedIssuer}, {"sub", "user-1"}})));
    // The decision is still migrated, but the session loaded next is the one stored before, not
    // the legacy one.
    EXPECT_EQ(vault.migrateLegacyIfNeeded(now), D::migrated);
    EXPECT_EQ(std::get<AuthSessionRecordV2>(vault.load(now)).session, current);
}

TEST(JwtClaimsReader, DecodesUrlSafeUnpaddedPayloads) {
    // "?" and ">" encode with "_" and "-"; the length needs padding.
    const Json claims = {{"s", "?\x3F>"}, {"n", 1}};
    const std::string encoded = base64UrlEncode(asBytes(claims.dump()));
    // The claims dump to 17 bytes, which take 23 characters without padding, and 23 % 4 is 3. An
    // encoder that padded would give 24 and stop the test here.
    ASSERT_NE(encoded.size() % 4, 0u);
    EXPECT_EQ(jwt_claims_reader::payloadClaims("h." + encoded + ".s"), claims);
    // Two segments are not a token, even when the payload itself is readable.
    EXPECT_EQ(jwt_claims_reader::payloadClaims("h." + encoded), std::nullopt);
    EXPECT_EQ(jwt_claims_reader::payloadClaims("h.W10.s"), std::nullopt);  // []
    EXPECT_EQ(jwt_claims_reader::payloadClaims("h.!!!.s"), std::nullopt);
}

}  // namespace
}  // namespace velnor
