#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/foundation/bytes.h"
#include "core/platform/crypto/symmetric_key.h"

namespace velnor {

// AES-256-GCM sealed boxes in the combined form: nonce (12) ‖ ciphertext ‖ tag (16).
// A box is `aesGcmOverhead` bytes longer than its plaintext. Keys must be 32 bytes.
//
// Every failure is a CryptoError and never yields plaintext: a box shorter than 28 bytes or a key
// of another size is incorrectParameterSize; a wrong key, wrong associated data or any changed
// byte is authenticationFailure.
namespace aes_gcm {
inline constexpr std::size_t nonceSize = 12;
inline constexpr std::size_t tagSize = 16;
inline constexpr std::size_t overhead = nonceSize + tagSize;
inline constexpr std::size_t keySize = 32;
}  // namespace aes_gcm

using AesGcmNonce = std::array<std::uint8_t, aes_gcm::nonceSize>;

// Seals with a fresh random nonce. Never reuse a nonce under one key; prefer this overload.
Bytes aesGcmSeal(ByteView plaintext, const SymmetricKey& key, ByteView associatedData = {});
// Seals with the given nonce (test vectors, or protocols that define their own nonces).
Bytes aesGcmSeal(ByteView plaintext, const SymmetricKey& key, ByteView associatedData,
                 const AesGcmNonce& nonce);
// Seals into `box`, which must be exactly plaintext.size() + overhead bytes and must not overlap
// `plaintext`. For hot paths that reuse one output buffer.
void aesGcmSealInto(std::span<std::uint8_t> box, ByteView plaintext, const SymmetricKey& key,
                    ByteView associatedData, const AesGcmNonce& nonce);

// Verifies and opens a combined box.
Bytes aesGcmOpen(ByteView box, const SymmetricKey& key, ByteView associatedData = {});
// Opens into `plaintext`, which must hold at least box.size() - overhead bytes and must not
// overlap `box`. Returns the plaintext length. On failure the output is wiped before throwing.
std::size_t aesGcmOpenInto(std::span<std::uint8_t> plaintext, ByteView box, const SymmetricKey& key,
                           ByteView associatedData = {});

}  // namespace velnor
