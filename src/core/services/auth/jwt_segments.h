#pragma once

// The pieces of a compact JSON Web Token, read without verifying anything: for plausibility
// checks only.

#include <optional>
#include <string_view>
#include <vector>

#include "core/foundation/bytes.h"

namespace velnor::jwt_segments {

// The dot-separated segments of `token` in order, empty ones included.
std::vector<std::string_view> split(std::string_view token);
// One segment's bytes. Read leniently: either base64 alphabet, padding optional.
std::optional<Bytes> decode(std::string_view segment);

}  // namespace velnor::jwt_segments
