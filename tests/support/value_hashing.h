#pragma once

// Checks that a value record hashes every field it compares: equal copies hash alike, and each
// variant (the base with one field changed) is a different value whose hash is not the base's,
// so a field left out of the hash shows up by name.

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace velnor::testing {

template <typename T>
void expectEveryFieldHashed(const T& base, const std::vector<std::pair<std::string, T>>& variants) {
    const std::hash<T> hash;
    const T copy = base;
    EXPECT_EQ(hash(copy), hash(base));
    std::unordered_set<T> all{base};
    for (const auto& [field, variant] : variants) {
        EXPECT_NE(variant, base) << field << ": the variant must differ";
        EXPECT_NE(hash(variant), hash(base)) << field << " is not hashed";
        all.insert(variant);
    }
    EXPECT_EQ(all.size(), variants.size() + 1);
}

}  // namespace velnor::testing
