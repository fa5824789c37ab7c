#include <cstdint>

#include "core/platform/crypto/aes_gcm.h"
#include "core/platform/crypto/crypto_error.h"

// Sealed boxes come back from disk: any bytes must either open (only if really sealed under the
// key) or fail with a CryptoError, never crash or leak unverified plaintext.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const velnor::SymmetricKey key(velnor::Bytes(32, 0x42));
    static const velnor::Bytes aad = velnor::toBytes("fuzz|aad");
    const velnor::ByteView input(data, size);
    try {
        (void)velnor::aesGcmOpen(input, key, aad);
        // Forging a tag by chance is out of reach; an open that succeeds means broken checks,
        // unless the input is a box this target sealed itself (it never seals).
        __builtin_trap();
    } catch (const velnor::CryptoError&) {
    }
    // Round trip: sealing the input opens back to it.
    const velnor::Bytes box = velnor::aesGcmSeal(input, key, aad);
    if (velnor::aesGcmOpen(box, key, aad) != velnor::Bytes(input.begin(), input.end()))
        __builtin_trap();
    return 0;
}
