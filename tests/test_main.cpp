/*
 * Registers the guard before RUN_ALL_TESTS, so it observes every test run.
 */
#include <gtest/gtest.h>

#include "tests/support/temporary_folder_guard.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    velnor::testing::guardTemporaryFolders();
    return RUN_ALL_TESTS();
}
