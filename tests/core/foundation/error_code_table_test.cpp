#include <gtest/gtest.h>

#include "core/foundation/error_code_table.h"

namespace velnor {
namespace {

enum class Sample { first, second, third };

constexpr auto kSample = errorCodeTable<Sample>({
    {Sample::first, "first", "FIRST", "One."},
    {Sample::second, "second", {}, "Two."},
    {Sample::third, "third", "THIRD", "Three."},
});
static_assert(kSample.inDeclarationOrder());
static_assert(!errorCodeTable<Sample>({{Sample::second, "second", {}, ""}}).inDeclarationOrder());

TEST(ErrorCodeTable, LooksUpRowsAndWireNames) {
    EXPECT_EQ(kSample[Sample::second].name, "second");
    EXPECT_EQ(kSample[Sample::third].message, "Three.");
    EXPECT_EQ(kSample.fromWire("THIRD"), Sample::third);
    // Wire names match exactly, and a code without one is never found by the empty text.
    EXPECT_EQ(kSample.fromWire("third"), std::nullopt);
    EXPECT_EQ(kSample.fromWire(""), std::nullopt);
    EXPECT_EQ(kSample.codes(), (std::array{Sample::first, Sample::second, Sample::third}));
}

}  // namespace
}  // namespace velnor
