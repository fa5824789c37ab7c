/*
 * Derives a workspace key from a master key, builds the associated data that ties a record to its
 * place, and seals or opens records with AES-GCM under the two. Nothing is remembered between
 * calls: an envelope opens only with the key and the associated data bytes it was sealed with, so
 * the reading side must rebuild both from the same pseudonym, workspace and record type.
 */
#include "core/tenancy/cache/tenant_cache_crypto.h"

#include "core/platform/crypto/aes_gcm.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/secure_random.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {

CacheCryptoError::CacheCryptoError(CacheCryptoFailure kind)
    : Error(std::string(enumName(kind)), "The cached workspace could not be read."), kind_(kind) {}

SymmetricKey TenantCacheCrypto::workspaceKey(const SymmetricKey& master,
                                             const TenantID<WorkspaceScope>& workspaceID) {
    const std::string salt = workspaceID.description();
    // schemaVersion and keyVersion feed both this label and aad(), so changing either one leaves
    // existing envelopes unreadable under the new values.
    const std::string info = "velnor.cache.v2|schema=" + std::to_string(schemaVersion) +
                             "|key=" + std::to_string(keyVersion);
    return hkdfSha256(master, asBytes(salt), asBytes(info), SymmetricKey::bits256);
}

std::string TenantCacheCrypto::aad(std::string_view pseudonym,
                                   const TenantID<WorkspaceScope>& workspaceID,
                                   std::string_view recordType) {
    std::string result = "v" + std::to_string(schemaVersion) + "|";
    result += pseudonym;
    result += "|";
    result += workspaceID.description();
    result += "|";
    result += recordType;
    result += "|k" + std::to_string(keyVersion);
    return result;
}

Bytes TenantCacheCrypto::seal(ByteView plaintext, const SymmetricKey& key,
                              ByteView associatedData) {
    // Sealed straight behind the version byte: no second copy of a large record.
    Bytes envelope(1 + plaintext.size() + aes_gcm::overhead);
    envelope[0] = envelopeVersion;
    // The cipher's output fills the rest exactly: a 10-byte plaintext gives 39 bytes, one for the
    // version and 38 for nonce, ciphertext and tag.
    aesGcmSealInto(std::span(envelope).subspan(1), plaintext, key, associatedData,
                   secureRandomArray<aes_gcm::nonceSize>());
    return envelope;
}

Bytes TenantCacheCrypto::open(ByteView envelope, const SymmetricKey& key, ByteView associatedData) {
    if (envelope.size() < 2 || envelope[0] != envelopeVersion)
        throw CacheCryptoError(CacheCryptoFailure::badEnvelope);
    const ByteView box = envelope.subspan(1);
    // A box this short goes to the cipher so that its own error comes out, and so that the
    // unsigned subtractions below can't wrap around.
    if (box.size() < aes_gcm::overhead)
        return aesGcmOpen(box, key, associatedData);  // throws
    // With room behind it: the plaintext is a record that is decoded next, where it lies.
    Bytes plaintext;
    // Reserving before resizing keeps the padding as spare capacity beyond size(): the caller sees
    // only plaintext bytes, and the resize needs no second allocation.
    plaintext.reserve(box.size() - aes_gcm::overhead + kJsonReadPadding);
    plaintext.resize(box.size() - aes_gcm::overhead);
    aesGcmOpenInto(plaintext, box, key, associatedData);
    return plaintext;
}

std::string TenantCachePseudonym::pseudonym(const TenantID<UserScope>& userID,
                                            const SymmetricKey& installKey) {
    const auto code = hmacSha256(installKey, asBytes(userID.description()));
    return hexEncode(code, false);
}

}  // namespace velnor
