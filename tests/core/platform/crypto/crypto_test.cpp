// Failure behaviour of the cryptographic wrappers: bad input is a typed error, never garbage.
#include <gtest/gtest.h>

#include <set>

#include "core/platform/crypto/aes_gcm.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/crypto_error.h"
#include "core/platform/crypto/curve25519.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/crypto/symmetric_key.h"

namespace velnor {
namespace {

// Drives the wrappers with damaged, mis-sized and valid input, and checks how each one refuses.
// Sealing, key agreement and key parsing report through a thrown CryptoError, which cryptoErrorOf
// runs down to its kind so that EXPECT_EQ can compare it; an exception of another type passes
// through and fails the test. Signature checks answer false instead, and the decoders return an
// empty optional. The AES-GCM tests start from one genuine box held by their fixture, then alter a
// copy of it or one argument at a time.
template <typename F>
CryptoErrorKind cryptoErrorOf(F&& f) {
    try {
        f();
    } catch (const CryptoError& e) {
        return e.kind();
    }
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned. No test here expects internalFailure, so the caller's comparison fails as well.
    ADD_FAILURE() << "no CryptoError thrown";
    return CryptoErrorKind::internalFailure;
}

// GoogleTest builds a new fixture object for each test, so key and box differ between tests.
// Members initialise in declaration order: box has to stay last because it is sealed from the
// three above it.
class AesGcmFailures : public ::testing::Test {
  protected:
    const SymmetricKey key = SymmetricKey::random();
    const Bytes plaintext = toBytes("the workspace state, sealed");
    const Bytes aad = toBytes("v2|pseudonym|workspace|state|k1");
    const Bytes box = aesGcmSeal(plaintext, key, aad);
};

TEST_F(AesGcmFailures, RoundTripsAndUsesFreshNonces) {
    // The 27-byte plaintext gives a 55-byte box: 12 bytes of nonce, 27 of ciphertext, 16 of tag.
    EXPECT_EQ(box.size(), plaintext.size() + aes_gcm::overhead);
    EXPECT_EQ(aesGcmOpen(box, key, aad), plaintext);
    const Bytes again = aesGcmSeal(plaintext, key, aad);
    // Key, plaintext and associated data are the same in both calls, so only a new nonce can make
    // the boxes differ.
    EXPECT_NE(again, box);
    EXPECT_EQ(aesGcmOpen(again, key, aad), plaintext);
    EXPECT_EQ(aesGcmOpen(aesGcmSeal({}, key), key), Bytes{});
}

TEST_F(AesGcmFailures, WrongKeyOrAssociatedDataFailsAuthentication) {
    EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpen(box, SymmetricKey::random(), aad); }),
              CryptoErrorKind::authenticationFailure);
    EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpen(box, key, toBytes("v2|other|workspace|state|k1")); }),
              CryptoErrorKind::authenticationFailure);
    // Leaving out the associated data counts as a mismatch, reported just like a wrong key.
    EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpen(box, key); }), CryptoErrorKind::authenticationFailure);
}

TEST_F(AesGcmFailures, EveryFlippedByteFailsAuthentication) {
    // With a 55-byte box, indexes 0-11 hit the nonce, 12-38 the ciphertext and 39-54 the tag; all
    // three must be covered by authentication.
    for (std::size_t i = 0; i < box.size(); ++i) {
        Bytes tampered = box;
        tampered[i] ^= 0x01;
        EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpen(tampered, key, aad); }),
                  CryptoErrorKind::authenticationFailure)
            << "byte " << i;
    }
}

TEST_F(AesGcmFailures, TruncatedBoxesAndBadKeySizesAreParameterErrors) {
    // 28 bytes is the smallest box (empty plaintext); shorter cannot hold nonce and tag.
    for (const std::size_t length : {0, 1, 12, 27}) {
        const Bytes truncated(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpen(truncated, key, aad); }),
                  CryptoErrorKind::incorrectParameterSize)
            << length;
    }
    // A 28-byte box is well formed; cut from a longer one, its tag cannot match.
    const Bytes cut(box.begin(), box.begin() + 28);
    // Here the first 16 ciphertext bytes stand where the tag is expected, with no ciphertext left
    // between nonce and tag.
    EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpen(cut, key, aad); }),
              CryptoErrorKind::authenticationFailure);
    for (const std::size_t size : {0, 16, 31, 33}) {
        // Construction accepts a key of any length; the size is checked when the key is used. Even
        // 16 bytes, a valid AES-128 length, is refused.
        const SymmetricKey bad(Bytes(size, 7));
        EXPECT_EQ(cryptoErrorOf([&] { aesGcmSeal(plaintext, bad); }),
                  CryptoErrorKind::incorrectParameterSize);
        EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpen(box, bad, aad); }),
                  CryptoErrorKind::incorrectParameterSize);
    }
}

TEST_F(AesGcmFailures, BufferFormsCheckSizesAndWipeOutputOnFailure) {
    Bytes out(plaintext.size(), 0xEE);
    EXPECT_EQ(aesGcmOpenInto(out, box, key, aad), plaintext.size());
    EXPECT_EQ(out, plaintext);

    Bytes tampered = box;
    // Only the tag is damaged, so the ciphertext would still decrypt to the real plaintext. The
    // 0xEE fill below lets the test tell a wiped buffer from an untouched one.
    tampered.back() ^= 0x80;
    Bytes wiped(plaintext.size(), 0xEE);
    EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpenInto(wiped, tampered, key, aad); }),
              CryptoErrorKind::authenticationFailure);
    EXPECT_EQ(wiped, Bytes(plaintext.size(), 0)) << "unverified plaintext must not remain";

    // One byte short, 26 for a 27-byte plaintext: a genuine box is still refused when its output
    // does not fit.
    Bytes small(plaintext.size() - 1);
    EXPECT_EQ(cryptoErrorOf([&] { aesGcmOpenInto(small, box, key, aad); }),
              CryptoErrorKind::incorrectParameterSize);
    // Sealing wants the exact box size, so a buffer one byte too long is refused too.
    Bytes wrongBox(plaintext.size() + aes_gcm::overhead + 1);
    EXPECT_EQ(cryptoErrorOf([&] { aesGcmSealInto(wrongBox, plaintext, key, aad, AesGcmNonce{}); }),
              CryptoErrorKind::incorrectParameterSize);
}

TEST(X25519, GeneratedKeysAgreeAndBadPeersAreRefused) {
    const auto a = X25519PrivateKey::generate();
    const auto b = X25519PrivateKey::generate();
    EXPECT_TRUE(a.sharedSecret(b.publicKey()) == b.sharedSecret(a.publicKey()));
    // Guards against a comparison that would call any two secrets equal.
    EXPECT_FALSE(a.sharedSecret(b.publicKey()) == a.sharedSecret(a.publicKey()));
    EXPECT_EQ(X25519PrivateKey::fromRaw(a.raw().bytes()).publicKey(), a.publicKey());

    // u = 0 and u = 1 are low-order points: the agreed secret would be all zeros.
    for (const std::uint8_t u : {0, 1}) {
        // X25519 coordinates are little-endian, so setting byte 0 encodes the small number u in a
        // point of valid length.
        Bytes point(32, 0);
        point[0] = u;
        EXPECT_EQ(cryptoErrorOf([&] { a.sharedSecret(X25519PublicKey::fromRaw(point)); }),
                  CryptoErrorKind::invalidKey);
    }
    EXPECT_EQ(cryptoErrorOf([] { X25519PublicKey::fromRaw(Bytes(31)); }),
              CryptoErrorKind::incorrectParameterSize);
    EXPECT_EQ(cryptoErrorOf([] { X25519PrivateKey::fromRaw(Bytes(33)); }),
              CryptoErrorKind::incorrectParameterSize);
}

TEST(Ed25519, BadSignaturesAreFalseAndMalformedKeysThrow) {
    const auto key = Ed25519PrivateKey::generate();
    const auto publicKey = key.publicKey();
    const Bytes message = toBytes("enroll device 42");
    const auto signature = key.sign(message);
    EXPECT_TRUE(publicKey.isValidSignature(signature, message));
    EXPECT_EQ(Ed25519PrivateKey::fromSeed(key.seed().bytes()).sign(message), signature)
        << "Ed25519 signatures are deterministic";

    EXPECT_FALSE(publicKey.isValidSignature(signature, toBytes("enroll device 43")));
    Bytes flipped(signature.begin(), signature.end());
    // Byte 10 lies in the first half of the 64-byte signature.
    flipped[10] ^= 0x04;
    EXPECT_FALSE(publicKey.isValidSignature(flipped, message));
    // A signature of the wrong length is simply invalid, whereas a key of the wrong length throws,
    // as the last two checks show.
    EXPECT_FALSE(publicKey.isValidSignature(ByteView(signature).first(63), message));
    EXPECT_FALSE(publicKey.isValidSignature({}, message));
    EXPECT_FALSE(Ed25519PrivateKey::generate().publicKey().isValidSignature(signature, message));

    EXPECT_EQ(cryptoErrorOf([] { Ed25519PublicKey::fromRaw(Bytes(31)); }),
              CryptoErrorKind::incorrectParameterSize);
    EXPECT_EQ(cryptoErrorOf([] { Ed25519PrivateKey::fromSeed(Bytes(64)); }),
              CryptoErrorKind::incorrectParameterSize);
}

TEST(SecretBytes, CopiesAndMovesKeepContentsAndCompareInConstantTime) {
    const SymmetricKey key = SymmetricKey::random();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.bitCount(), 256u);
    SymmetricKey copy = key;
    EXPECT_EQ(copy, key);
    SymmetricKey moved = std::move(copy);
    EXPECT_EQ(moved, key);
    // Assigning over a key that already holds a value must replace it, by move here and by copy
    // below.
    moved = SymmetricKey::random();
    EXPECT_FALSE(moved == key);
    moved = key;
    EXPECT_EQ(moved, key);

    // The set drops duplicates, so a repeated key would leave fewer than 64 entries.
    std::set<std::string> distinct;
    for (int i = 0; i < 64; ++i)
        distinct.insert(hexEncode(SymmetricKey::random().bytes()));
    EXPECT_EQ(distinct.size(), 64u);

    EXPECT_TRUE(constantTimeEquals(asBytes("abc"), asBytes("abc")));
    EXPECT_FALSE(constantTimeEquals(asBytes("abc"), asBytes("abd")));
    // A matching prefix is not enough: different lengths compare unequal.
    EXPECT_FALSE(constantTimeEquals(asBytes("abc"), asBytes("abcd")));
    EXPECT_TRUE(constantTimeEquals({}, {}));
}

// ---- encodings --------------------------------------------------------------------------------

TEST(ByteEncoding, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(asBytes(plain)), encoded);
        EXPECT_EQ(base64Decode(encoded), toBytes(plain)) << encoded;
        std::string url = encoded;
        // For "Zg==" the last other character is at 1, so erase(2) leaves "Zg". For "" the search
        // gives npos, and npos + 1 wraps to 0, a valid position.
        url.erase(url.find_last_not_of('=') + 1);
        EXPECT_EQ(base64UrlEncode(asBytes(plain)), url);
        EXPECT_EQ(base64UrlDecode(url), toBytes(plain)) << url;
    }
    // The 24 bits split into the values 62, 63, 62, 63, the two where the alphabets differ.
    const Bytes highBits = {0xfb, 0xff, 0xbf};
    EXPECT_EQ(base64Encode(highBits), "+/+/");
    EXPECT_EQ(base64UrlEncode(highBits), "-_-_");
    EXPECT_EQ(base64UrlDecode("-_-_"), highBits);
}

// Every byte value, at every length that leaves none, one or two bytes after the last group.
TEST(ByteEncoding, Base64RoundTripsEveryByteAtEveryRemainder) {
    Bytes all;
    for (int value = 0; value < 256; ++value)
        all.push_back(static_cast<std::uint8_t>(value));
    // Lengths 253 to 256 leave 1, 2, 0 and 1 bytes after the last group of three.
    for (std::size_t length = 253; length <= 256; ++length) {
        const Bytes bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << length;
        EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes) << length;
    }
}

TEST(ByteEncoding, StrictDecodingRefusesEverythingNonCanonical) {
    // "Zh==" is refused for its unused low bits: 'h' is 33, binary 100001, and the last four bits
    // must be zero, as in 'g' (32).
    for (const char* bad : {"Zg", "Zg=", "Zg===", "Z===", "====", "Zm9v=", "Zm 9v", "Zm9v\n",
                            "Zh==", "Zm9=", "-_-_", "Zm=v", "Zg==Zg=="}) {
        EXPECT_FALSE(base64Decode(bad)) << '"' << bad << '"';
    }
    for (const char* bad : {"Zg==", "Zm8=", "Z", "+/+/", "Zh", "Zm9 v"}) {
        EXPECT_FALSE(base64UrlDecode(bad)) << '"' << bad << '"';
    }
}

// Long texts are decoded many characters a step: one character outside the alphabet, wherever it
// falls in a step or in the groups after the last, is still refused.
TEST(ByteEncoding, StrictDecodingRefusesAStrayCharacterAnywhereInALongText) {
    Bytes bytes;
    for (int value = 0; value < 100; ++value)
        bytes.push_back(static_cast<std::uint8_t>(value * 37));
    const std::string standard = base64Encode(bytes), url = base64UrlEncode(bytes);
    // If the intact text did not decode, the refusals below would prove nothing.
    ASSERT_EQ(base64Decode(standard), bytes);
    // 100 bytes give 136 standard characters but 134 unpadded ones. Stopping at 134 skips the
    // padding, where writing '=' would leave the text valid.
    for (std::size_t at = 0; at < url.size(); ++at) {
        for (const char stray : {'=', ' ', '\n', '\0', '\x80', '-'}) {
            std::string bad = standard;
            bad[at] = stray;
            EXPECT_FALSE(base64Decode(bad)) << at << ' ' << int(stray);
        }
        std::string bad = url;
        bad[at] = '+';
        EXPECT_FALSE(base64UrlDecode(bad)) << at;
    }
}

TEST(ByteEncoding, Hex) {
    const Bytes bytes = {0x00, 0x7f, 0xab, 0xff};
    EXPECT_EQ(hexEncode(bytes), "007fabff");
    EXPECT_EQ(hexEncode(bytes, true), "007FABFF");
    EXPECT_EQ(hexDecode("007FabfF"), bytes);
    // Empty text is valid and decodes to no bytes, unlike the refused inputs below, whose optional
    // is empty.
    EXPECT_EQ(hexDecode(""), Bytes{});
    for (const char* bad : {"0", "0g", "zz", " 00", "0x00"})
        EXPECT_FALSE(hexDecode(bad)) << bad;
}

}  // namespace
}  // namespace velnor
