#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/models/tenant_id.h"
#include "core/platform/crypto/symmetric_key.h"

namespace velnor {

enum class CacheCryptoFailure {
    sealFailed,   // the sealed box has no combined form
    badEnvelope,  // shorter than 2 bytes, or a version byte other than 1
};

constexpr auto enumNames(CacheCryptoFailure) {
    return std::array{std::pair{CacheCryptoFailure::sealFailed, "sealFailed"},
                      std::pair{CacheCryptoFailure::badEnvelope, "badEnvelope"}};
}

class CacheCryptoError : public Error {
  public:
    explicit CacheCryptoError(CacheCryptoFailure kind);
    CacheCryptoFailure kind() const noexcept { return kind_; }

  private:
    CacheCryptoFailure kind_;
};

// Seals plaintext under a key and associated data into an envelope; replaceable in tests.
using TenantCacheSealer =
    std::function<Bytes(ByteView plaintext, const SymmetricKey& key, ByteView associatedData)>;
// Opens an envelope; every error means "cannot be opened".
using TenantCacheOpener =
    std::function<Bytes(ByteView envelope, const SymmetricKey& key, ByteView associatedData)>;

// The cryptography of the encrypted workspace cache, without state.
//
// Envelope: 0x01, then AES-256-GCM's combined form (12-byte nonce, ciphertext, 16-byte tag), so
// it is 29 bytes longer than its plaintext. Identifiers enter every byte string as lower-case
// hyphenated UUID text.
struct TenantCacheCrypto {
    TenantCacheCrypto() = delete;

    static constexpr int schemaVersion = 2;
    static constexpr int keyVersion = 1;
    static constexpr std::uint8_t envelopeVersion = 0x01;
    static constexpr std::size_t envelopeOverhead = 29;

    // HKDF-SHA256 of the user's master key, salted with the workspace identifier, with the
    // label "velnor.cache.v2|schema=2|key=1"; 32 bytes. One key per workspace.
    static SymmetricKey workspaceKey(const SymmetricKey& master,
                                     const TenantID<WorkspaceScope>& workspaceID);
    // "v2|<pseudonym>|<workspace>|<recordType>|k1": binds a record to its owner, workspace and
    // role.
    static std::string aad(std::string_view pseudonym, const TenantID<WorkspaceScope>& workspaceID,
                           std::string_view recordType);
    // Fresh random nonce per call. Errors of the cipher propagate.
    static Bytes seal(ByteView plaintext, const SymmetricKey& key, ByteView associatedData);
    // Throws CacheCryptoError(badEnvelope) for a missing or unknown version byte, and the
    // cipher's CryptoError for a short box (incorrectParameterSize) or any change
    // (authenticationFailure).
    static Bytes open(ByteView envelope, const SymmetricKey& key, ByteView associatedData);
};

// Names cache folders and keychain accounts without revealing the user's identifier.
struct TenantCachePseudonym {
    TenantCachePseudonym() = delete;

    // HMAC-SHA256 of the lower-case user identifier under the install-wide key, as 64 lower-case
    // hexadecimal digits.
    static std::string pseudonym(const TenantID<UserScope>& userID, const SymmetricKey& installKey);
};

}  // namespace velnor
