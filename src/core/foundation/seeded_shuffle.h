#pragma once

// A listing that must look shuffled yet stay put across redraws: a seeded 64-bit generator (a
// linear congruential step with Knuth's MMIX constants, the SplitMix64 output mix), an unbiased
// bounded draw (Lemire's nearly divisionless method) and the front-to-back Fisher-Yates shuffle.
// The same seed and list give the same order on every machine and run.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace velnor {

class SeededGenerator {
  public:
    explicit constexpr SeededGenerator(std::uint64_t state) : state_(state) {}

    constexpr std::uint64_t next() {
        state_ = state_ * 0x5851F42D4C957F2DULL + 0x14057B7EF767814FULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A value in [0, bound); bound is at least 1.
    constexpr std::uint64_t draw(std::uint64_t bound) {
        unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
        auto low = static_cast<std::uint64_t>(product);
        if (low < bound) {
            const std::uint64_t threshold = (0 - bound) % bound;  // (2^64 - bound) mod bound
            while (low < threshold) {
                product = static_cast<unsigned __int128>(next()) * bound;
                low = static_cast<std::uint64_t>(product);
            }
        }
        return static_cast<std::uint64_t>(product >> 64);
    }

    // Fisher-Yates from the front; fewer than two elements consume nothing.
    template <typename T>
    constexpr void shuffle(std::vector<T>& items) {
        const std::size_t n = items.size();
        if (n < 2)
            return;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const auto k = static_cast<std::size_t>(draw(n - i));
            if (k != 0)
                std::swap(items[i], items[i + k]);
        }
    }

  private:
    std::uint64_t state_;
};

// The seeds the two shuffled listings add to their salt (wrapping).
inline constexpr std::uint64_t kAgentDirectorySeed = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t kAvatarGallerySeed = 0x9E3779B97F4A7C3FULL;

}  // namespace velnor
