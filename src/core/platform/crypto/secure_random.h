#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velnor {

// Cryptographically secure random bytes from the operating system's generator.
// Aborts the process if the generator fails: no caller can continue safely without it.
void fillSecureRandom(std::span<std::uint8_t> out);
// The same, for a caller that can report the failure: false when the generator failed.
[[nodiscard]] bool tryFillSecureRandom(std::span<std::uint8_t> out) noexcept;
std::vector<std::uint8_t> secureRandomBytes(std::size_t count);

template <std::size_t N>
std::array<std::uint8_t, N> secureRandomArray() {
    std::array<std::uint8_t, N> out{};
    fillSecureRandom(out);
    return out;
}

}  // namespace velnor
