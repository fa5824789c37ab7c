#include "core/platform/crypto/secure_random.h"

#include <openssl/rand.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace velnor {

void fillSecureRandom(std::span<std::uint8_t> out) {
    std::size_t offset = 0;
    while (offset < out.size()) {
        const std::size_t chunk = std::min<std::size_t>(out.size() - offset, INT_MAX);
        if (RAND_bytes(out.data() + offset, static_cast<int>(chunk)) != 1) {
            std::fputs("velnor: secure random generator failed\n", stderr);
            std::abort();
        }
        offset += chunk;
    }
}

std::vector<std::uint8_t> secureRandomBytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    fillSecureRandom(out);
    return out;
}

}  // namespace velnor
