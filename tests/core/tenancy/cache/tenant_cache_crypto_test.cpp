/*
 * Fixed keys and identifiers go through key derivation, pseudonyms, associated data and sealing,
 * and the results are compared with known values. The derived workspace key and the associated
 * data feed both seal and open, so a record opens only where owner, workspace, record type and key
 * all match. The last tests damage envelopes and check which kind of error each damage gives.
 */
#include "core/tenancy/cache/tenant_cache_crypto.h"

#include <gtest/gtest.h>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/crypto_error.h"
#include "core/platform/crypto/sha256.h"

namespace velnor {
namespace {

// Written in upper case on purpose: the expected values below come from the lower-case form, so
// they also prove that the case of the input does not matter.
const auto kWorkspace = *TenantID<WorkspaceScope>::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const auto kOtherWorkspace =
    *TenantID<WorkspaceScope>::parse("0b9a1d4e-5c2f-4e8a-9d61-7f3c2b1a0e99");
const auto kUser = *TenantID<UserScope>::parse("7F91FF62-818A-4DC0-B9A9-BFD572C8D810");
const std::string kPseudonym(64, 'a');

// The bytes 0, 1, 2 up to 31, a key that is easy to rebuild in another language for the reference
// values.
SymmetricKey counting32() {
    Bytes bytes(32);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return SymmetricKey(bytes);
}

// Reference values computed independently (RFC 5869 and RFC 2104 in another language's standard
// library) from the documented inputs.
TEST(TenantCacheCryptoTest, WorkspaceKeyIsHkdfOverTheLowerCaseWorkspaceIdentifier) {
    const auto key = TenantCacheCrypto::workspaceKey(counting32(), kWorkspace);
    EXPECT_EQ(hexEncode(key.bytes()),
              "9de1367ec9c586f2895c4b55816f3282f9400dbfc58ad03b538117fcc742c050");
    EXPECT_EQ(TenantCacheCrypto::workspaceKey(counting32(), kWorkspace), key);
    EXPECT_NE(TenantCacheCrypto::workspaceKey(counting32(), kOtherWorkspace), key);
    // Upper-case text, as UUIDs are usually printed, would give another key.
    const auto upper = hkdfSha256(counting32(), asBytes(kWorkspace.rawValue.uuidString()),
                                  asBytes("velnor.cache.v2|schema=2|key=1"));
    EXPECT_NE(upper, key);
}

TEST(TenantCacheCryptoTest, PseudonymIsLowerCaseHexHmacOfTheLowerCaseUserIdentifier) {
    const SymmetricKey install(Bytes(32, 0xA5));
    const auto pseudonym = TenantCachePseudonym::pseudonym(kUser, install);
    EXPECT_EQ(pseudonym, "a390a8262e5ef6e475b029cb0a16a5ab30f7b7146848f3401fc5f099cc00634e");
    EXPECT_EQ(TenantCachePseudonym::pseudonym(kUser, install), pseudonym);
    // The same user under another install key gets another name, so a folder name cannot be worked
    // out from the user identifier alone.
    EXPECT_NE(TenantCachePseudonym::pseudonym(kUser, SymmetricKey(Bytes(32, 0x5A))), pseudonym);
}

TEST(TenantCacheCryptoTest, AssociatedDataNamesSchemaOwnerWorkspaceRecordAndKeyVersion) {
    // The exact text matters. It is authenticated with each record, so changing a single character
    // here would leave records that are already stored impossible to open.
    EXPECT_EQ(TenantCacheCrypto::aad(kPseudonym, kWorkspace, "state-lkg"),
              "v2|" + kPseudonym + "|e621e1f8-c36c-495a-93fc-0c247a3e6e5f|state-lkg|k1");
}

TEST(TenantCacheCryptoTest, SealsWithFreshNoncesIntoAVersionedEnvelope) {
    const auto key = TenantCacheCrypto::workspaceKey(counting32(), kWorkspace);
    const auto aad = TenantCacheCrypto::aad(kPseudonym, kWorkspace, "state");
    const Bytes plaintext = toBytes("{\"version\":1}");

    const Bytes first = TenantCacheCrypto::seal(plaintext, key, asBytes(aad));
    const Bytes second = TenantCacheCrypto::seal(plaintext, key, asBytes(aad));
    // Equal input gives different envelopes because each seal takes a new nonce. The nonce travels
    // in the envelope, since open is given only the key and the associated data.
    EXPECT_NE(first, second);
    // The plaintext has 13 bytes, so this envelope has 42. The 29 extra bytes include the version
    // byte at the front.
    EXPECT_EQ(first.size(), plaintext.size() + 29);
    EXPECT_EQ(first[0], 0x01);
    EXPECT_EQ(TenantCacheCrypto::open(first, key, asBytes(aad)), plaintext);
    EXPECT_EQ(TenantCacheCrypto::open(second, key, asBytes(aad)), plaintext);

    const Bytes empty = TenantCacheCrypto::seal({}, key, asBytes(aad));
    EXPECT_EQ(empty.size(), 29u);
    // An empty plaintext is a valid record and opens to empty bytes, not to an error.
    EXPECT_TRUE(TenantCacheCrypto::open(empty, key, asBytes(aad)).empty());
}

TEST(TenantCacheCryptoTest, MalformedEnvelopesAreBadEnvelopeOrTheCiphersSizeError) {
    const auto key = counting32();
    // Nothing at all, a right version byte with nothing behind it, and two wrong versions, one of
    // them long enough to be an envelope. Each is refused before the key is of any use.
    for (const Bytes& bad : {Bytes{}, Bytes{0x01}, Bytes(40, 0x02), Bytes{0x00, 0x01}}) {
        try {
            TenantCacheCrypto::open(bad, key, {});
            FAIL() << "opened " << bad.size() << " bytes";
        } catch (const CacheCryptoError& error) {
            EXPECT_EQ(error.kind(), CacheCryptoFailure::badEnvelope);
        }
    }
    // One byte short of the smallest envelope of 29, with the right version byte. It gets past the
    // envelope check, and the cipher itself reports the size.
    Bytes short28(28, 0);
    short28[0] = 0x01;
    try {
        TenantCacheCrypto::open(short28, key, {});
        FAIL() << "opened a 28-byte envelope";
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.kind(), CryptoErrorKind::incorrectParameterSize);
    }
}

TEST(TenantCacheCryptoTest, AnyOtherOwnerWorkspaceRoleKeyOrByteFailsToOpen) {
    const auto key = TenantCacheCrypto::workspaceKey(counting32(), kWorkspace);
    const auto aad = TenantCacheCrypto::aad(kPseudonym, kWorkspace, "state");
    const Bytes envelope = TenantCacheCrypto::seal(toBytes("payload"), key, asBytes(aad));

    // Each of these differs from the real associated data in one part only: the record type, the
    // workspace, or the owner.
    const std::string otherAads[] = {
        TenantCacheCrypto::aad(kPseudonym, kWorkspace, "state-lkg"),
        TenantCacheCrypto::aad(kPseudonym, kOtherWorkspace, "state"),
        TenantCacheCrypto::aad(std::string(64, 'b'), kWorkspace, "state"),
    };
    for (const auto& other : otherAads)
        EXPECT_THROW(TenantCacheCrypto::open(envelope, key, asBytes(other)), CryptoError) << other;
    // Here the associated data is right and only the key belongs to another workspace.
    EXPECT_THROW(
        TenantCacheCrypto::open(
            envelope, TenantCacheCrypto::workspaceKey(counting32(), kOtherWorkspace), asBytes(aad)),
        CryptoError);

    // Starts at 1 because byte 0 is the version, and a wrong version is reported as a bad
    // envelope, not as a cipher error. The payload of 7 bytes gives 36 in all, so 35 positions are
    // tried, and nonce, ciphertext and tag are all covered.
    for (std::size_t i = 1; i < envelope.size(); ++i) {
        Bytes flipped = envelope;
        flipped[i] ^= 0x01;
        EXPECT_THROW(TenantCacheCrypto::open(flipped, key, asBytes(aad)), CryptoError) << i;
    }
}

}  // namespace
}  // namespace velnor
