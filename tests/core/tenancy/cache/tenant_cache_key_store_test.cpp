/*
 * The key store is run against an in-memory keychain that can be told to fail, to show when a key
 * is created, reused, replaced or withheld. A missing or damaged item leads to a new key, while a
 * failed read gives no key and leaves the item alone. A new key is handed out only after its write
 * has been read back. The last test holds the in-memory key store to the same basic behaviour.
 */
#include "core/tenancy/cache/tenant_cache_key_store.h"

#include <gtest/gtest.h>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/storage/in_memory_keychain_store.h"

namespace velnor {
namespace {

constexpr const char* kService = KeychainTenantCacheKeyStore::service;

// The keychain is declared before the store that is built on it, and each test starts with an
// empty one.
class KeychainTenantCacheKeyStoreTest : public ::testing::Test {
  protected:
    InMemoryKeychainStore keychain;
    KeychainTenantCacheKeyStore store{keychain};
    const std::string pseudonym = std::string(64, 'c');
    const std::string account = "user." + pseudonym;
};

TEST_F(KeychainTenantCacheKeyStoreTest, CreatesEachKeyOnceAsBase64AndThenOnlyReads) {
    const auto master = store.masterKey(pseudonym);
    ASSERT_TRUE(master);
    EXPECT_EQ(keychain.readString(kService, account), base64Encode(master->bytes()));
    // Base64 turns each started group of 3 bytes into 4 characters: 32 bytes make 11 groups, so 44
    // characters.
    EXPECT_EQ(base64Encode(master->bytes()).size(), 44u);

    const int writes = keychain.callCount(KeychainOperation::write);
    EXPECT_EQ(store.masterKey(pseudonym), master);
    // The second request returned the stored key without writing again. A rewrite on each read
    // would put the key at risk for no gain.
    EXPECT_EQ(keychain.callCount(KeychainOperation::write), writes);

    const auto install = store.installHMACKey();
    const auto quarantine = store.quarantineKey();
    ASSERT_TRUE(install && quarantine);
    EXPECT_TRUE(keychain.contains(kService, "install.hmac"));
    EXPECT_TRUE(keychain.contains(kService, "install.quarantine"));
    EXPECT_NE(*install, *quarantine);

    // Removes the one user's key only. The two install keys serve all users and must survive.
    store.removeMasterKey(pseudonym);
    EXPECT_FALSE(keychain.contains(kService, account));
    EXPECT_EQ(store.installHMACKey(), install);
    EXPECT_EQ(store.quarantineKey(), quarantine);
    const auto replacement = store.masterKey(pseudonym);
    ASSERT_TRUE(replacement);
    // The replacement is a different key, so records sealed under the removed one cannot be opened
    // any more, even if their files remain.
    EXPECT_NE(*replacement, *master);
}

TEST_F(KeychainTenantCacheKeyStoreTest, DamagedItemIsReplacedByAFreshKey) {
    // Text that is not base64, good base64 of 16 bytes where 32 are needed, and a short text with
    // a line break at its end.
    for (const std::string& damaged :
         {std::string("not base64!"), base64Encode(Bytes(16, 7)), std::string("QUJD\n")}) {
        SCOPED_TRACE(damaged);
        // Overwrites the good key that the round before stored, so each round starts from a
        // damaged item.
        keychain.writeString(kService, account, damaged);
        const auto key = store.masterKey(pseudonym);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->size(), 32u);
        EXPECT_EQ(keychain.readString(kService, account), base64Encode(key->bytes()));
    }
}

// A keychain that cannot be read once must not look like an empty one: creating a key then would
// overwrite the real key and lose every record sealed under it.
TEST_F(KeychainTenantCacheKeyStoreTest, FailedReadIsUnavailableAndNeverReplacesTheKey) {
    const auto original = store.masterKey(pseudonym);
    const auto install = store.installHMACKey();
    ASSERT_TRUE(original && install);
    const auto stored = keychain.readString(kService, account);

    for (const auto kind : {KeychainErrorKind::unavailable, KeychainErrorKind::accessDenied,
                            KeychainErrorKind::other}) {
        // Affects only the next read, so it is set again before each request.
        keychain.failNext(KeychainOperation::read, kind);
        EXPECT_EQ(store.masterKey(pseudonym), std::nullopt);
        keychain.failNext(KeychainOperation::read, kind);
        EXPECT_EQ(store.installHMACKey(), std::nullopt);
    }
    EXPECT_EQ(keychain.readString(kService, account), stored);
    // Once reads work again the same keys come back, which shows that no failed attempt replaced
    // them.
    EXPECT_EQ(store.masterKey(pseudonym), original);
    EXPECT_EQ(store.installHMACKey(), install);

    // Unlike a single injected failure, this lasts until it is switched off. The quarantine key
    // was never created before, so the check below also shows that nothing was written meanwhile.
    keychain.setUnavailable(true);
    EXPECT_EQ(store.quarantineKey(), std::nullopt);
    keychain.setUnavailable(false);
    EXPECT_FALSE(keychain.contains(kService, "install.quarantine"));
}

TEST_F(KeychainTenantCacheKeyStoreTest, UnconfirmedWriteGivesNoKeyAndLeavesNoItem) {
    keychain.failNext(KeychainOperation::write, KeychainErrorKind::other);
    EXPECT_EQ(store.masterKey(pseudonym), std::nullopt);
    EXPECT_FALSE(keychain.contains(kService, account));

    // The first read finds no item, the read that confirms the write fails: the new item is
    // taken away again.
    struct ConfirmFails final : KeychainStoring {
        InMemoryKeychainStore inner;
        int reads = 0;
        std::optional<SecretBytes> read(std::string_view s, std::string_view a) const override {
            // The interface declares read as const, so the counter is changed through a cast; the
            // object itself is not const, which makes that allowed. Read 1 looks for the item,
            // read 2 confirms the write.
            if (++const_cast<ConfirmFails*>(this)->reads == 2)
                throw KeychainError(KeychainErrorKind::other, "injected");
            return inner.read(s, a);
        }
        bool write(std::string_view s, std::string_view a, ByteView d) override {
            return inner.write(s, a, d);
        }
        void remove(std::string_view s, std::string_view a) override { inner.remove(s, a); }
    } confirmFails;
    KeychainTenantCacheKeyStore confirmStore(confirmFails);
    EXPECT_EQ(confirmStore.quarantineKey(), std::nullopt);
    EXPECT_FALSE(confirmFails.inner.contains(kService, "install.quarantine"));
}

TEST(InMemoryTenantCacheKeyStoreTest, KeysAreStableUntilRemovedAndNeverMissing) {
    InMemoryTenantCacheKeyStore store;
    // Asking whether a key exists does not create it; only requesting the key does.
    EXPECT_FALSE(store.hasMasterKey("p"));
    const auto master = store.masterKey("p");
    ASSERT_TRUE(master);
    EXPECT_TRUE(store.hasMasterKey("p"));
    EXPECT_EQ(store.masterKey("p"), master);
    EXPECT_EQ(store.installHMACKey(), store.installHMACKey());
    EXPECT_EQ(store.quarantineKey(), store.quarantineKey());
    store.removeMasterKey("p");
    EXPECT_FALSE(store.hasMasterKey("p"));
    // A request after the removal makes a new key and does not bring the old one back.
    EXPECT_NE(store.masterKey("p"), master);
}

}  // namespace
}  // namespace velnor
