/*
 * Keeps secret bytes in one heap block that is cleansed before it is freed, with random keys and
 * constant-time comparison built around it. A copy gets its own block, while a move hands the
 * block over.
 */
#include "core/platform/crypto/symmetric_key.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

#include "core/platform/crypto/secure_random.h"

namespace velnor {

SecretBytes::SecretBytes(ByteView bytes)
    : data_(bytes.empty() ? nullptr : new std::uint8_t[bytes.size()]), size_(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
}

SecretBytes::SecretBytes(std::size_t count)
    : data_(count == 0 ? nullptr : new std::uint8_t[count]()), size_(count) {}

SecretBytes::~SecretBytes() {
    wipe();
}

SecretBytes::SecretBytes(const SecretBytes& other) : SecretBytes(other.bytes()) {}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) {
        // Copying first leaves this value untouched if the allocation throws.
        SecretBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // Must come before the assignment, which would free the old block with the secret still in
        // it.
        wipe();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecretBytes::wipe() noexcept {
    if (data_)
        OPENSSL_cleanse(data_.get(), size_);
    data_.reset();
    size_ = 0;
}

bool SecretBytes::operator==(const SecretBytes& other) const noexcept {
    return constantTimeEquals(bytes(), other.bytes());
}

SymmetricKey SymmetricKey::random(std::size_t byteCount) {
    // Filled in place, so no unwiped copy of the key exists.
    SecretBytes bytes(byteCount);
    fillSecureRandom(bytes.mutableBytes());
    return SymmetricKey(std::move(bytes));
}

bool constantTimeEquals(ByteView a, ByteView b) noexcept {
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velnor
