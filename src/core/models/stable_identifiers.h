#pragma once

// Identifiers and seeds derived from text: the same text always gives the same value, on every
// device, so fixture and template members and usage figures agree wherever they are made.

#include <cstdint>
#include <string_view>

#include "core/platform/crypto/uuid.h"

namespace velnor {

// A version-4-shaped identifier from two 64-bit hashes of the key.
Uuid stableMemberID(std::string_view key);
// 64-bit FNV-1a of the text's UTF-8 bytes.
std::uint64_t stableSeed(std::string_view text);

}  // namespace velnor
