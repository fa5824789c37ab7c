#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/foundation/bytes.h"

namespace velnor {

// Bytes of secret material (keys, seeds, shared secrets) that are wiped when the value is
// destroyed or overwritten, so key material does not linger in freed heap memory.
// Deliberately not formattable or streamable: secrets never reach logs by accident.
class SecretBytes {
  public:
    SecretBytes() = default;
    explicit SecretBytes(ByteView bytes);
    explicit SecretBytes(std::size_t count);  // zero-filled
    ~SecretBytes();

    SecretBytes(const SecretBytes& other);
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    ByteView bytes() const noexcept { return {data_.get(), size_}; }
    std::span<std::uint8_t> mutableBytes() noexcept { return {data_.get(), size_}; }

    // Constant-time comparison, so equality checks reveal nothing about where bytes differ.
    bool operator==(const SecretBytes& other) const noexcept;

  private:
    void wipe() noexcept;

    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

// A symmetric key of any length (AES-256-GCM wants 32 bytes; HMAC takes any length).
class SymmetricKey {
  public:
    static constexpr std::size_t bits256 = 32;

    explicit SymmetricKey(ByteView bytes) : secret_(bytes) {}
    explicit SymmetricKey(SecretBytes bytes) : secret_(std::move(bytes)) {}

    // A fresh key from the operating system's secure random source.
    static SymmetricKey random(std::size_t byteCount = bits256);

    std::size_t size() const noexcept { return secret_.size(); }
    std::size_t bitCount() const noexcept { return secret_.size() * 8; }
    ByteView bytes() const noexcept { return secret_.bytes(); }

    bool operator==(const SymmetricKey& other) const noexcept = default;

  private:
    SecretBytes secret_;
};

// Constant-time equality of two byte strings. Different lengths compare unequal at once: lengths
// are not secret here, contents are.
bool constantTimeEquals(ByteView a, ByteView b) noexcept;

}  // namespace velnor
