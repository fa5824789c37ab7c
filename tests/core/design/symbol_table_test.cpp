/*
 * Checks parsing of tab-separated symbol names and icon paths; one bad line refuses the whole
 * table.
 */
#include "core/design/symbol_table.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(SymbolTable, RefusesMalformedTables) {
    for (const char* bad : {"name-without-tab\n", "a\t\n", "a\t../etc/passwd\n", "a\t/abs.svg\n",
                            "a\tx.svg\na\ty.svg\n"})
        EXPECT_FALSE(SymbolTable::parse(bad)) << bad;
    // Comments and blank lines are skipped, and the carriage return is dropped.
    const auto table = SymbolTable::parse("# comment\n\nsun.max\tstatus/sun.svg\r\n");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->iconPath("sun.max"), "status/sun.svg");
}

}  // namespace
}  // namespace velnor
