#pragma once

// Quicker roads through the state's JSON for texts near the 1 MiB cap: a size check that makes no
// text, and a reader over a simdjson document with the same rules as `from_json`.

#include <cstddef>

#include "core/models/remote_user_state.h"
#include "core/platform/json/json_document.h"

namespace velnor {

// The length of `json.dump()`, counted without making the text; throws as dump does.
std::size_t encodedJsonSize(const Json& json);

// The JSON form of `from_json`, read from a document. Throws DecodingError.
void decodeJsonValue(const JsonValue& j, RemoteUserState& state);

}  // namespace velnor
