/*
 * Wraps OpenSSL's X25519 and Ed25519 keys as value types that go in and out as 32 raw bytes.
 * Private keys and the Ed25519 public key hold a shared OpenSSL handle, while an X25519 public key
 * holds bytes alone and becomes an OpenSSL key for each agreement. Raw key lengths are checked
 * before OpenSSL sees them, so a wrong length is incorrectParameterSize and bytes that OpenSSL
 * refuses are invalidKey.
 */
#include "core/platform/crypto/curve25519.h"

#include <algorithm>
#include <string>

#include "core/platform/crypto/openssl_support.h"

namespace velnor {

using curve25519_detail::KeyHandle;

namespace {

constexpr std::size_t rawKeySize = 32;

void requireSize(ByteView bytes, std::size_t expected, const char* what) {
    if (bytes.size() != expected)
        throw CryptoError(CryptoErrorKind::incorrectParameterSize,
                          std::string(what) + " must be " + std::to_string(expected) +
                              " bytes, got " + std::to_string(bytes.size()));
}

// Takes ownership of `key`, so the caller must not free it. A null is blamed on the raw bytes it
// was built from, hence invalidKey; in generateKey there are no such bytes and a null is
// internalFailure.
KeyHandle adopt(EVP_PKEY* key, const char* step) {
    if (key == nullptr)
        openssl::fail(CryptoErrorKind::invalidKey, step);
    return KeyHandle(key, EVP_PKEY_free);
}

KeyHandle generateKey(int type, const char* step) {
    // Only X25519 is tested for, so any other `type` yields an Ed25519 key.
    EVP_PKEY* key =
        EVP_PKEY_Q_keygen(nullptr, nullptr, type == EVP_PKEY_X25519 ? "X25519" : "ED25519");
    if (key == nullptr)
        openssl::fail(step);
    return KeyHandle(key, EVP_PKEY_free);
}

Curve25519RawKey rawPublic(EVP_PKEY* key) {
    Curve25519RawKey raw{};
    // OpenSSL reads `length` as the buffer's capacity and overwrites it with the number of bytes
    // written, so it must start at 32 and is checked again after the call.
    std::size_t length = raw.size();
    openssl::check(EVP_PKEY_get_raw_public_key(key, raw.data(), &length), "read public key");
    if (length != raw.size())
        openssl::fail("public key length");
    return raw;
}

SecretBytes rawPrivate(EVP_PKEY* key) {
    // The key is written straight into wiping storage, so nothing is left in freed memory if a
    // check below throws.
    SecretBytes raw(rawKeySize);
    std::size_t length = raw.size();
    openssl::check(EVP_PKEY_get_raw_private_key(key, raw.mutableBytes().data(), &length),
                   "read private key");
    if (length != rawKeySize)
        openssl::fail("private key length");
    return raw;
}

}  // namespace

// ---- X25519 -----------------------------------------------------------------------------------

X25519PublicKey X25519PublicKey::fromRaw(ByteView raw) {
    // Must come before the copy, which writes raw.size() elements into a 32-byte array: 33 bytes
    // would run past its end.
    requireSize(raw, rawKeySize, "X25519 public key");
    Curve25519RawKey bytes{};
    std::copy(raw.begin(), raw.end(), bytes.begin());
    return X25519PublicKey(bytes);
}

X25519PrivateKey X25519PrivateKey::generate() {
    return X25519PrivateKey(generateKey(EVP_PKEY_X25519, "generate X25519 key"));
}

X25519PrivateKey X25519PrivateKey::fromRaw(ByteView raw) {
    requireSize(raw, rawKeySize, "X25519 private key");
    return X25519PrivateKey(
        adopt(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw.data(), raw.size()),
              "X25519 private key"));
}

X25519PublicKey X25519PrivateKey::publicKey() const {
    return X25519PublicKey(rawPublic(key_.get()));
}

SecretBytes X25519PrivateKey::raw() const {
    return rawPrivate(key_.get());
}

SecretBytes X25519PrivateKey::sharedSecret(const X25519PublicKey& peer) const {
    openssl::PKey peerKey{EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.raw().data(),
                                                      peer.raw().size())};
    if (!peerKey)
        openssl::fail(CryptoErrorKind::invalidKey, "X25519 peer key");
    openssl::PKeyCtx ctx{EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr)};
    if (!ctx)
        openssl::fail("allocate key agreement context");
    openssl::check(EVP_PKEY_derive_init(ctx.get()), "key agreement init");
    // The peer can be set only after derive_init has put the context into derive mode.
    openssl::check(EVP_PKEY_derive_set_peer(ctx.get(), peerKey.get()), "key agreement peer");
    SecretBytes secret(rawKeySize);
    std::size_t length = secret.size();
    // OpenSSL refuses to derive the all-zero secret of a low-order peer point.
    if (EVP_PKEY_derive(ctx.get(), secret.mutableBytes().data(), &length) != 1)
        openssl::fail(CryptoErrorKind::invalidKey, "X25519 key agreement");
    if (length != rawKeySize)
        openssl::fail("shared secret length");
    // A second guard against the all-zero secret that does not depend on the refusal above. The
    // comparison is constant-time because the bytes are secret.
    static const std::array<std::uint8_t, rawKeySize> zero{};
    if (constantTimeEquals(secret.bytes(), zero))
        throw CryptoError(CryptoErrorKind::invalidKey, "X25519 shared secret is all zero");
    return secret;
}

// ---- Ed25519 ----------------------------------------------------------------------------------

Ed25519PublicKey Ed25519PublicKey::fromRaw(ByteView raw) {
    requireSize(raw, rawKeySize, "Ed25519 public key");
    // The handle and the stored bytes come from the same input, so operator==, which looks at the
    // bytes alone, speaks for the handle too.
    KeyHandle key =
        adopt(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()),
              "Ed25519 public key");
    Curve25519RawKey bytes{};
    std::copy(raw.begin(), raw.end(), bytes.begin());
    return Ed25519PublicKey(std::move(key), bytes);
}

bool Ed25519PublicKey::isValidSignature(ByteView signature, ByteView message) const {
    // A signature of, say, 63 bytes is answered here, before any OpenSSL object is made.
    if (signature.size() != std::tuple_size_v<Ed25519Signature>)
        return false;
    openssl::MdCtx ctx{EVP_MD_CTX_new()};
    if (!ctx)
        openssl::fail("allocate verify context");
    // The digest name stays null because Ed25519 does its own hashing, and OpenSSL refuses an
    // explicit digest for it.
    openssl::check(
        EVP_DigestVerifyInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, key_.get(), nullptr),
        "verify init");
    // An empty view may carry a null pointer. This gives OpenSSL a real address, and the size of 0
    // keeps the byte from being read.
    static const std::uint8_t empty = 0;
    const int result = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                                        message.empty() ? &empty : message.data(), message.size());
    // A non-verifying signature leaves reasons on the queue; it is an answer, not an error.
    ERR_clear_error();
    // OpenSSL returns 1 for a match and 0 or a negative value otherwise; converting the result
    // straight to bool would accept the negative ones.
    return result == 1;
}

Ed25519PrivateKey Ed25519PrivateKey::generate() {
    return Ed25519PrivateKey(generateKey(EVP_PKEY_ED25519, "generate Ed25519 key"));
}

Ed25519PrivateKey Ed25519PrivateKey::fromSeed(ByteView seed) {
    requireSize(seed, rawKeySize, "Ed25519 seed");
    return Ed25519PrivateKey(
        adopt(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()),
              "Ed25519 private key"));
}

Ed25519PublicKey Ed25519PrivateKey::publicKey() const {
    // Going through the raw bytes gives the public key a handle of its own that holds no private
    // part.
    const Curve25519RawKey raw = rawPublic(key_.get());
    return Ed25519PublicKey::fromRaw(raw);
}

SecretBytes Ed25519PrivateKey::seed() const {
    return rawPrivate(key_.get());
}

Ed25519Signature Ed25519PrivateKey::sign(ByteView message) const {
    openssl::MdCtx ctx{EVP_MD_CTX_new()};
    if (!ctx)
        openssl::fail("allocate sign context");
    openssl::check(
        EVP_DigestSignInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, key_.get(), nullptr),
        "sign init");
    Ed25519Signature signature{};
    std::size_t length = signature.size();
    static const std::uint8_t empty = 0;
    // Ed25519 takes the whole message in one call and has no update step. It is deterministic: the
    // same seed and message give the same signature.
    openssl::check(EVP_DigestSign(ctx.get(), signature.data(), &length,
                                  message.empty() ? &empty : message.data(), message.size()),
                   "sign");
    if (length != signature.size())
        openssl::fail("signature length");
    return signature;
}

}  // namespace velnor
