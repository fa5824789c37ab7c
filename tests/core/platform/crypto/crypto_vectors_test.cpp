// Cryptographic primitives against published test vectors.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/crypto/aes_gcm.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/crypto_error.h"
#include "core/platform/crypto/curve25519.h"
#include "core/platform/crypto/sha256.h"

namespace velnor {
namespace {

// Feeds fixed inputs to the hash, MAC, key derivation, cipher and curve wrappers and compares the
// results with known answers, mostly as lowercase hex. Most tests keep their vectors in a local
// table and run each row through the same calls, often forwards and back: seal then open, sign
// then verify. Small helpers build the inputs from hex text, a repeated byte or a run of
// consecutive bytes. Malformed hex in a vector throws and so fails the test, instead of passing a
// wrong input on to the primitive.
Bytes hex(std::string_view text) {
    auto bytes = hexDecode(text);
    if (!bytes)
        throw std::invalid_argument("bad hex in test: " + std::string(text));
    return *bytes;
}

// Taking a view lets digests, signatures, key bytes and boxes all go through one helper. The
// output is lowercase, so expected strings must be lowercase too.
std::string hexOf(ByteView bytes) {
    return hexEncode(bytes);
}

// The parentheses matter: Bytes{count, value} would be read as a list of two bytes. The vector
// takes the count first, the reverse of this helper's own order.
Bytes repeated(std::uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

Bytes sequence(std::uint8_t from, std::uint8_t through) {
    Bytes out;
    // Both ends are included, so 0x01 through 0x19 gives 25 bytes. The counter is an int because a
    // one-byte counter could not pass 0xff, and sequence(0xb0, 0xff) would loop without end.
    for (int b = from; b <= through; ++b)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// ---- SHA-256: FIPS 180-2 examples -------------------------------------------------------------

TEST(Sha256, FipsExamples) {
    EXPECT_EQ(hexOf(sha256(asBytes(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hexOf(sha256(asBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message is 56 bytes long. With the padding byte and the 8-byte length it needs 65, one
    // more than a 64-byte block, so the padding spills into a second block.
    EXPECT_EQ(hexOf(sha256(asBytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, IncrementalMatchesOneShotAndRestartsAfterFinish) {
    // One million 'a' fed in uneven pieces (FIPS 180-2 example 3).
    const std::string chunk(997, 'a');
    Sha256 hasher;
    std::size_t fed = 0;
    while (fed < 1'000'000) {
        // 997 is not a multiple of the 64-byte block, so pieces straddle block borders. After 1003
        // full pieces 999,991 bytes are fed, and the last piece is 9 bytes.
        const std::size_t n = std::min(chunk.size(), 1'000'000 - fed);
        hasher.update(asBytes(std::string_view(chunk).substr(0, n)));
        fed += n;
    }
    EXPECT_EQ(hexOf(hasher.finish()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // The same object is used again without a reset: finish must leave it in its starting state,
    // or "abc" would be hashed after the earlier data.
    hasher.update(asBytes("abc"));
    EXPECT_EQ(hasher.finish(), sha256(asBytes("abc")));
}

// PKCE S256 (RFC 7636 appendix B): base64url(SHA-256(verifier)) without padding.
TEST(Sha256, PkceS256Challenge) {
    // The verifier is hashed as the text it is, not decoded first. The 32-byte digest becomes 43
    // characters, where padded base64 would have 44.
    const auto digest = sha256(asBytes("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    EXPECT_EQ(base64UrlEncode(digest), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

// ---- HMAC-SHA256: RFC 4231 ---------------------------------------------------------------------

TEST(HmacSha256, Rfc4231) {
    struct Case {
        const char* name;
        Bytes key;
        Bytes data;
        const char* mac;
    };
    const std::string longKeyData =
        "This is a test using a larger than block-size key and a larger than block-size data. The "
        "key needs to be hashed before being used by the HMAC algorithm.";
    // Keys longer than the 64-byte block, such as the 131-byte ones, are hashed down to 32 bytes
    // first; shorter ones are padded with zeros. The rows cover both paths.
    const Case cases[] = {
        {"1", repeated(0x0b, 20), toBytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", toBytes("Jefe"), toBytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", repeated(0xaa, 20), repeated(0xdd, 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", sequence(0x01, 0x19), repeated(0xcd, 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"6", repeated(0xaa, 131),
         toBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", repeated(0xaa, 131), toBytes(longKeyData),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        // Empty key and message: the key is zero-padded, not refused.
        {"empty", {}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(hmacSha256(c.key, c.data)), c.mac) << c.name;
        Bytes code = hex(c.mac);
        EXPECT_TRUE(isValidHmacSha256(c.key, c.data, code)) << c.name;
        // Changes one bit of the last byte, for example f7 to f6 in row "1", so a comparison that
        // stopped early would miss it.
        code.back() ^= 1;
        EXPECT_FALSE(isValidHmacSha256(c.key, c.data, code)) << c.name;
        // Dropping the altered byte leaves 31 correct ones: a genuine but shortened code must also
        // be refused.
        code.pop_back();
        EXPECT_FALSE(isValidHmacSha256(c.key, c.data, code)) << c.name;
    }
}

// ---- HKDF-SHA256: RFC 5869 ---------------------------------------------------------------------

TEST(HkdfSha256, Rfc5869) {
    // The length counts output bytes, so okm holds twice as many hex digits: 84 for a length of
    // 42.
    struct Case {
        const char* name;
        Bytes ikm, salt, info;
        std::size_t length;
        const char* prk;
        const char* okm;
    };
    // Output is made in 32-byte blocks and cut to length: 42 bytes take two blocks, and 82 take
    // three, with 18 bytes used from the last.
    const Case cases[] = {
        {"1", repeated(0x0b, 22), sequence(0x00, 0x0c), sequence(0xf0, 0xf9), 42,
         "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5",
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"2", sequence(0x00, 0x4f), sequence(0x60, 0xaf), sequence(0xb0, 0xff), 82,
         "06a6b88c5853361a06104c9ceb35b45cef760014904671014a193f40c15fc244",
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65"
         "e"
         "590e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        // No salt and no info.
        {"3",
         repeated(0x0b, 22),
         {},
         {},
         42,
         "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04",
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const auto& c : cases) {
        // Mind the argument order: extract takes the salt first, while the one-step hkdfSha256
        // below takes the key material first. Swapping them would still compile here, since both
        // are Bytes, but would derive a different key.
        const SymmetricKey prk = hkdfSha256Extract(c.salt, c.ikm);
        EXPECT_EQ(hexOf(prk.bytes()), c.prk) << c.name;
        EXPECT_EQ(hexOf(hkdfSha256Expand(prk, c.info, c.length).bytes()), c.okm) << c.name;
        // The one-step form must give the same bytes as extract followed by expand.
        EXPECT_EQ(hexOf(hkdfSha256(c.ikm, c.salt, c.info, c.length).bytes()), c.okm) << c.name;
    }
}

TEST(HkdfSha256, EmptyInputKeyMaterialStillDerives) {
    // HMAC with an empty message; OpenSSL's own HKDF would refuse the empty key.
    const SymmetricKey key = hkdfSha256(ByteView{}, asBytes("salt"), asBytes("info"));
    // No length was passed above, so this also fixes the default output size at 32 bytes.
    EXPECT_EQ(key.size(), 32u);
    // Extract is HMAC with the salt as key and the key material as message, so an empty input
    // still has a well-defined result.
    EXPECT_EQ(hexOf(hkdfSha256Extract(asBytes("salt"), {}).bytes()),
              hexOf(hmacSha256(asBytes("salt"), {})));
}

TEST(HkdfSha256, RefusesOutputLengthsOutsideTheRfcBounds) {
    const SymmetricKey prk = hkdfSha256Extract({}, asBytes("ikm"));
    // Expand numbers its blocks with a single byte starting at 1, so 255 blocks of 32 bytes, 8160
    // in all, is the longest output. That length must work, while 0 and 8161 are refused.
    EXPECT_EQ(hkdfSha256Expand(prk, {}, 255 * 32).size(), 255u * 32u);
    for (const std::size_t length : {std::size_t{0}, std::size_t{255 * 32 + 1}}) {
        try {
            hkdfSha256Expand(prk, {}, length);
            // Reached only if expand returned normally; the message shows which length was
            // accepted.
            ADD_FAILURE() << length;
        } catch (const CryptoError& e) {
            EXPECT_EQ(e.kind(), CryptoErrorKind::incorrectParameterSize);
        }
    }
}

// ---- AES-256-GCM: McGrew-Viega test cases 13-16 -------------------------------------------------

TEST(AesGcm, NistVectorsSealAndOpen) {
    // Every field but the name is hex text, decoded inside the loop; an empty string stands for no
    // bytes.
    struct Case {
        const char* name;
        const char* key;
        const char* nonce;
        const char* plaintext;
        const char* aad;
        const char* ciphertext;
        const char* tag;
    };
    const char* k = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
    const char* zeroKey = "0000000000000000000000000000000000000000000000000000000000000000";
    // 60 bytes, so the last 16-byte cipher block is only partly filled; row "15" uses 64 bytes and
    // fills it.
    const char* p60 =
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449"
        "a6b525b16aedf5aa0de657ba637b39";
    const char* c60 =
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056"
        "828838c5f61e6393ba7a0abcc9f662";
    const Case cases[] = {
        {"13", zeroKey, "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        {"14", zeroKey, "000000000000000000000000", "00000000000000000000000000000000", "",
         "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
        {"15", k, "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e24"
         "49a6b525b16aedf5aa0de657ba637b391aafd255",
         "",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b10"
         "56828838c5f61e6393ba7a0abcc9f662898015ad",
         "b094dac5d93471bdec1a502270e3cc6c"},
        {"16", k, "cafebabefacedbaddecaf888", p60, "feedfacedeadbeeffeedfacedeadbeefabaddad2", c60,
         "76fc6ece0f4e1768cddf8853bb2d551b"},
    };
    for (const auto& c : cases) {
        const SymmetricKey key(hex(c.key));
        AesGcmNonce nonce{};
        const Bytes nonceBytes = hex(c.nonce);
        // The copy length comes from the source, so each nonce in the table must be exactly 24 hex
        // digits: a longer one would write past the 12-byte array.
        std::copy(nonceBytes.begin(), nonceBytes.end(), nonce.begin());
        const Bytes aad = hex(c.aad);
        // Passing the nonce makes the box reproducible; without it, sealing picks a new one each
        // time and no fixed answer could match.
        const Bytes box = aesGcmSeal(hex(c.plaintext), key, aad, nonce);
        // Fixes the box layout as nonce, ciphertext, tag. Row "13" has no plaintext, so its box is
        // just 12 + 16 = 28 bytes.
        EXPECT_EQ(hexOf(box), std::string(c.nonce) + c.ciphertext + c.tag) << c.name;
        // The nonce is not passed here: opening reads it from the front of the box.
        EXPECT_EQ(hexOf(aesGcmOpen(box, key, aad)), c.plaintext) << c.name;
    }
}

// ---- X25519: RFC 7748 ------------------------------------------------------------------------

TEST(X25519, Rfc7748ScalarMultiplication) {
    struct Case {
        const char* scalar;
        const char* u;
        const char* out;
    };
    const Case cases[] = {
        {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
         "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
         "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
        {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
         "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
         "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
    };
    for (const auto& c : cases) {
        // These scalars are not in clamped form: the first starts with a5, whose low three bits
        // X25519 clears to give a0. The expected output is met only if that happens on the way.
        const auto key = X25519PrivateKey::fromRaw(hex(c.scalar));
        // The second u ends in the byte 93, whose top bit is set. X25519 ignores that bit, so such
        // a point has to be accepted, not refused.
        EXPECT_EQ(hexOf(key.sharedSecret(X25519PublicKey::fromRaw(hex(c.u))).bytes()), c.out);
    }
}

TEST(X25519, Rfc7748DiffieHellman) {
    const auto alice = X25519PrivateKey::fromRaw(
        hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a"));
    const auto bob = X25519PrivateKey::fromRaw(
        hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb"));
    EXPECT_EQ(hexOf(alice.publicKey().raw()),
              "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(hexOf(bob.publicKey().raw()),
              "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const char* shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    // Both directions are held against the same published value, so two sides that agreed on a
    // wrong secret would still fail.
    EXPECT_EQ(hexOf(alice.sharedSecret(bob.publicKey()).bytes()), shared);
    EXPECT_EQ(hexOf(bob.sharedSecret(alice.publicKey()).bytes()), shared);
    // The raw form returns the bytes as given, not the clamped scalar: the first byte stays 77,
    // where clamping would make it 70.
    EXPECT_EQ(hexOf(alice.raw().bytes()),
              "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
}

// ---- Ed25519: RFC 8032 section 7.1 tests 1-3
// -----------------------------------------------------

TEST(Ed25519, Rfc8032SignAndVerify) {
    struct Case {
        const char* seed;
        const char* publicKey;
        const char* message;
        const char* signature;
    };
    // The messages are 0, 1 and 2 bytes long, so signing and verifying nothing at all is covered
    // as well.
    const Case cases[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
         "1cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613"
         "d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760"
         "984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    };
    for (const auto& c : cases) {
        const auto key = Ed25519PrivateKey::fromSeed(hex(c.seed));
        EXPECT_EQ(hexOf(key.publicKey().raw()), c.publicKey);
        // The seed has to come back unchanged, so that a stored key can be rebuilt with fromSeed.
        EXPECT_EQ(hexOf(key.seed().bytes()), c.seed);
        const Bytes message = hex(c.message);
        // An exact match is possible because Ed25519 derives its per-signature value from the key
        // and message, with no random input.
        EXPECT_EQ(hexOf(key.sign(message)), c.signature);
        // Verification uses a key parsed from the table, not the one derived from the seed, which
        // also exercises the path for a public key received on its own.
        const auto publicKey = Ed25519PublicKey::fromRaw(hex(c.publicKey));
        EXPECT_TRUE(publicKey.isValidSignature(hex(c.signature), message));
    }
}

}  // namespace
}  // namespace velnor
