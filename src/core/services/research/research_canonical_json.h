#pragma once

// The byte-exact JSON the research runtime and this client both write for an input, so that the
// digest binding an input to its intent agrees on both sides: flat objects, members in the order
// given (callers pass ascending key order), no whitespace, only quotation mark, reverse solidus
// and control scalars escaped. And the one digest form: lowercase hexadecimal SHA-256.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/foundation/bytes.h"

namespace velnor {

namespace ResearchCanonicalJSON {

using Value = std::variant<std::string, std::int64_t, bool>;
using Member = std::pair<std::string, Value>;

// Keeps the given order and any duplicates.
std::string object(const std::vector<Member>& members);
std::string quoted(std::string_view text);
std::string serialize(const Value& value);
// A canonical array of strings, in list order ("[]" when empty).
std::string array(const std::vector<std::string>& texts);

}  // namespace ResearchCanonicalJSON

namespace ResearchDigest {
std::string sha256Hex(std::string_view text);
std::string sha256Hex(ByteView bytes);
// Exactly 64 lowercase hexadecimal digits.
bool isCanonicalHex(std::string_view text);
}  // namespace ResearchDigest

}  // namespace velnor
