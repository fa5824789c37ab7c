#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/foundation/bytes.h"
#include "core/platform/crypto/symmetric_key.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace velnor {

namespace curve25519_detail {
// Shares one immutable OpenSSL key between copies of a key value.
using KeyHandle = std::shared_ptr<EVP_PKEY>;
}  // namespace curve25519_detail

using Curve25519RawKey = std::array<std::uint8_t, 32>;
using Ed25519Signature = std::array<std::uint8_t, 64>;

// ---- X25519 key agreement (RFC 7748) -----------------------------------------------------------

class X25519PublicKey {
  public:
    // Any 32 bytes are a public key on the wire; other lengths are incorrectParameterSize.
    static X25519PublicKey fromRaw(ByteView raw);
    const Curve25519RawKey& raw() const noexcept { return raw_; }
    bool operator==(const X25519PublicKey& other) const noexcept { return raw_ == other.raw_; }

  private:
    explicit X25519PublicKey(const Curve25519RawKey& raw) : raw_(raw) {}
    friend class X25519PrivateKey;
    Curve25519RawKey raw_;
};

class X25519PrivateKey {
  public:
    static X25519PrivateKey generate();
    // The 32 raw scalar bytes; other lengths are incorrectParameterSize.
    static X25519PrivateKey fromRaw(ByteView raw);

    X25519PublicKey publicKey() const;
    SecretBytes raw() const;
    // The 32-byte shared secret. A peer key that yields the all-zero secret (a low-order point)
    // is invalidKey: such a secret would be known to anyone.
    SecretBytes sharedSecret(const X25519PublicKey& peer) const;

  private:
    explicit X25519PrivateKey(curve25519_detail::KeyHandle key) : key_(std::move(key)) {}
    curve25519_detail::KeyHandle key_;
};

// ---- Ed25519 signatures (RFC 8032) -------------------------------------------------------------

class Ed25519PublicKey {
  public:
    // 32 bytes; other lengths are incorrectParameterSize. Bytes that do not decode to a curve
    // point are not rejected here: no signature verifies under them.
    static Ed25519PublicKey fromRaw(ByteView raw);
    const Curve25519RawKey& raw() const noexcept { return raw_; }
    // False for any signature that does not verify, including one of the wrong length.
    bool isValidSignature(ByteView signature, ByteView message) const;
    bool operator==(const Ed25519PublicKey& other) const noexcept { return raw_ == other.raw_; }

  private:
    Ed25519PublicKey(curve25519_detail::KeyHandle key, const Curve25519RawKey& raw)
        : key_(std::move(key)), raw_(raw) {}
    friend class Ed25519PrivateKey;
    curve25519_detail::KeyHandle key_;
    Curve25519RawKey raw_;
};

class Ed25519PrivateKey {
  public:
    static Ed25519PrivateKey generate();
    // The 32-byte seed of RFC 8032; other lengths are incorrectParameterSize.
    static Ed25519PrivateKey fromSeed(ByteView seed);

    Ed25519PublicKey publicKey() const;
    SecretBytes seed() const;
    Ed25519Signature sign(ByteView message) const;

  private:
    explicit Ed25519PrivateKey(curve25519_detail::KeyHandle key) : key_(std::move(key)) {}
    curve25519_detail::KeyHandle key_;
};

}  // namespace velnor
