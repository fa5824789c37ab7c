#pragma once

// Quicker roads through the state's JSON for texts near the 1 MiB cap: a size check that makes no
// text, and a reader over a simdjson document with the same rules as `from_json`.

#include <cstddef>

#include "core/models/remote_user_state.h"
#include "core/platform/json/json_document.h"

namespace velnor {

// The length of `json.dump()`, counted without making the text; throws as dump does.
std::size_t encodedJsonSize(const Json& json);

// encodedJsonSize(Json(state)), from `knownSize`, that of `known`: only the entries in which the
// two differ are measured, and of a long list only the elements between the ends they share. For
// a state one change away from one whose size is known. Throws as dump would on what differs.
std::size_t encodedJsonSizeFrom(const RemoteUserState& state, const RemoteUserState& known,
                                std::size_t knownSize);

// The JSON form of `from_json`, read from a document. Throws DecodingError.
void decodeJsonValue(const JsonValue& j, RemoteUserState& state);

}  // namespace velnor
