/*
 * Pins the seeded generator to exact numbers and exact shuffle orders, so a change to the
 * algorithm that would reorder lists for an existing seed fails here. Range and consumption of
 * draws are checked separately.
 */
#include "core/foundation/seeded_shuffle.h"

#include <gtest/gtest.h>

#include <numeric>

namespace velnor {
namespace {

TEST(SeededGenerator, ReproducesTheKnownOutputs) {
    SeededGenerator salt0(kAvatarGallerySeed);
    EXPECT_EQ(salt0.next(), 0x502E08F0C13D83D2ULL);
    EXPECT_EQ(salt0.next(), 0xB9ED10BC4D6C2415ULL);
    EXPECT_EQ(salt0.next(), 0x893487B7532767B9ULL);
    EXPECT_EQ(SeededGenerator(1 + kAvatarGallerySeed).next(), 0x3687683F15F6C881ULL);
}

TEST(SeededGenerator, ShufflesTenPositionsIntoTheKnownOrders) {
    // The salt is added to the base seed, so salts 0 and 1 start from neighbouring seeds and still
    // give unrelated orders.
    const struct {
        std::uint64_t salt;
        std::vector<int> order;
    } cases[] = {{0, {3, 7, 6, 8, 0, 5, 2, 1, 4, 9}}, {1, {2, 3, 9, 8, 0, 6, 1, 7, 4, 5}}};
    for (const auto& c : cases) {
        std::vector<int> positions(10);
        std::iota(positions.begin(), positions.end(), 0);
        SeededGenerator(c.salt + kAvatarGallerySeed).shuffle(positions);
        EXPECT_EQ(positions, c.order) << "salt " << c.salt;
    }
}

TEST(SeededGenerator, DrawsStayInRangeAndShortListsConsumeNothing) {
    SeededGenerator g(7);
    // The bounds include 1, where 0 is the sole legal draw, and the largest 64-bit value.
    for (std::uint64_t bound : {1ULL, 2ULL, 3ULL, 10ULL, (1ULL << 63) + 1, ~0ULL})
        for (int i = 0; i < 50; ++i)
            EXPECT_LT(g.draw(bound), bound);

    // Generators with equal seeds run in step, so a draw made by one shuffle would show in the
    // next value.
    SeededGenerator a(42), b(42);
    std::vector<int> one{5};
    a.shuffle(one);
    EXPECT_EQ(one, std::vector<int>{5});
    EXPECT_EQ(a.next(), b.next());  // the one-element list drew nothing
}

}  // namespace
}  // namespace velnor
