#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/foundation/error.h"
#include "core/foundation/exception_description.h"

namespace velnor {
namespace {

struct Unusual {};

// Our errors by type and code (their texts may carry a server's words), the standard library's by
// type and message, anything else by its type.
TEST(ExceptionDescription, SaysTypeAndCodeOrMessage) {
    const auto described = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return describeCurrentException();
        }
    };
    EXPECT_EQ(described(CancelledError()), "velnor::CancelledError (cancelled)");
    EXPECT_EQ(described(Error("quota", "secret server words")), "velnor::Error (quota)");
    EXPECT_EQ(described(std::runtime_error("disk full")), "std::runtime_error: disk full");
    EXPECT_EQ(described(Unusual{}), "an exception of type velnor::(anonymous namespace)::Unusual");
    EXPECT_EQ(describeException(nullptr), "no exception");
}

}  // namespace
}  // namespace velnor
