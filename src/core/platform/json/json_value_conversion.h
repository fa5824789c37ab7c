#pragma once

// A value of a strict document (simdjson) as an nlohmann value, for records that are decoded only
// through nlohmann. Numbers come out as nlohmann would read the same text: a non-negative
// integer unsigned, a negative one signed, an integer beyond 64 bits and any fraction or exponent
// a double. Of duplicate member names the last wins, as when nlohmann reads the text.

#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {

Json toNlohmannJson(const JsonValue& value);
// As above, building one long string of the value in `spare`'s storage (the text the document was
// read from, no longer needed) rather than in a fresh allocation.
Json toNlohmannJson(const JsonValue& value, std::string&& spare);
// As the first, with every object's members in the order the text gives them.
OrderedJson toOrderedNlohmannJson(const JsonValue& value);

}  // namespace velnor
