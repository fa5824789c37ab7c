/*
 * Fills buffers from OpenSSL's RAND_bytes, and meets a failure either with a false return or with
 * a message and abort.
 */
#include "core/platform/crypto/secure_random.h"

#include <openssl/rand.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace velnor {

bool tryFillSecureRandom(std::span<std::uint8_t> out) noexcept {
    std::size_t offset = 0;
    while (offset < out.size()) {
        // RAND_bytes takes an int count, so a larger buffer is filled in pieces: 3 GiB takes two
        // rounds.
        const std::size_t chunk = std::min<std::size_t>(out.size() - offset, INT_MAX);
        if (RAND_bytes(out.data() + offset, static_cast<int>(chunk)) != 1)
            return false;
        offset += chunk;
    }
    return true;
}

void fillSecureRandom(std::span<std::uint8_t> out) {
    if (!tryFillSecureRandom(out)) {
        std::fputs("velnor: secure random generator failed\n", stderr);
        std::abort();
    }
}

std::vector<std::uint8_t> secureRandomBytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    fillSecureRandom(out);
    return out;
}

}  // namespace velnor
