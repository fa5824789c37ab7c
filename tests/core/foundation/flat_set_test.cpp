#include "core/foundation/flat_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace velnor {
namespace {

// The flat set stands in for std::set: every insert, erase and look-up answers as the tree does,
// and a walk meets the values in the same order.
TEST(FlatSet, AnswersAsAnOrderedSetThroughMixedInsertsAndErases) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 40);
    FlatSet<int> flat;
    std::set<int> tree;
    for (int step = 0; step < 2000; ++step) {
        const int v = value(random);
        if (random() % 3 == 0) {
            ASSERT_EQ(flat.erase(v), tree.erase(v)) << "step " << step;
        } else {
            const auto [at, inserted] = flat.insert(v);
            ASSERT_EQ(inserted, tree.insert(v).second) << "step " << step;
            ASSERT_EQ(*at, v);
        }
        ASSERT_EQ(flat.contains(v), tree.contains(v));
        ASSERT_EQ(flat.find(v) != flat.end(), tree.contains(v));
        ASSERT_EQ(flat.vector(), std::vector<int>(tree.begin(), tree.end())) << "step " << step;
    }
    EXPECT_EQ(flat, FlatSet<int>(tree));
    flat.clear();
    EXPECT_TRUE(flat.empty());
}

TEST(FlatSet, MadeFromUnorderedValuesKeepsEachOnceInOrder) {
    const FlatSet<int> made{5, 1, 5, 3, 1};
    EXPECT_EQ(made.vector(), (std::vector<int>{1, 3, 5}));
    const std::vector<int> values{9, 2, 9};
    EXPECT_EQ(FlatSet<int>(values.begin(), values.end()), (FlatSet<int>{2, 9}));
    EXPECT_EQ(made, (std::set<int>{1, 3, 5}));
    EXPECT_FALSE(made == (std::set<int>{1, 3}));
}

}  // namespace
}  // namespace velnor
