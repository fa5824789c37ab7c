#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/foundation/bytes.h"
#include "core/platform/crypto/symmetric_key.h"

namespace velnor {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4).
Sha256Digest sha256(ByteView data);

// Incremental SHA-256 for data that arrives in pieces. After `finish` the hasher starts over.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void update(ByteView data);
    Sha256Digest finish();
    // A hasher that goes on from where this one is, which is left as it is.
    Sha256 copy() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// HMAC-SHA256 (RFC 2104). Keys of any length, including empty.
Sha256Digest hmacSha256(ByteView key, ByteView message);
inline Sha256Digest hmacSha256(const SymmetricKey& key, ByteView message) {
    return hmacSha256(key.bytes(), message);
}
// Checks a received code in constant time; a code of another length is simply invalid.
bool isValidHmacSha256(ByteView key, ByteView message, ByteView code);

// HKDF-SHA256 (RFC 5869). An empty salt means HashLen zero bytes, as the RFC specifies.
SymmetricKey hkdfSha256Extract(ByteView salt, ByteView inputKeyMaterial);
// `outputByteCount` is 1...8160 (255 blocks); anything else is incorrectParameterSize.
SymmetricKey hkdfSha256Expand(const SymmetricKey& pseudorandomKey, ByteView info,
                              std::size_t outputByteCount);
// Extract then expand: the usual way to derive a key from a secret.
SymmetricKey hkdfSha256(ByteView inputKeyMaterial, ByteView salt, ByteView info,
                        std::size_t outputByteCount = SymmetricKey::bits256);
inline SymmetricKey hkdfSha256(const SymmetricKey& inputKey, ByteView salt, ByteView info,
                               std::size_t outputByteCount = SymmetricKey::bits256) {
    return hkdfSha256(inputKey.bytes(), salt, info, outputByteCount);
}

}  // namespace velnor
