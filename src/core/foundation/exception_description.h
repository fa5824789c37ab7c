#pragma once

// What a caught exception was, for a log line where the failure ends: its type, and its stable
// code (our errors) or its message (the standard library's and libraries' own). Our errors are
// described by code only: their texts may carry what a server said.

#include <exception>
#include <string>

namespace velnor {

std::string describeException(const std::exception_ptr& exception);

// The exception being handled; call it inside a catch block.
inline std::string describeCurrentException() {
    return describeException(std::current_exception());
}

}  // namespace velnor
