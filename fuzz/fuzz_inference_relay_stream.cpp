/*
 * Decodes one relay body whole and again in small pieces, and traps if the two lists of items
 * differ or a completed tool call repeats an ID.
 */
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/services/providers/relay/inference_relay_stream_decoder.h"
#include "stream_input.h"

using velnor::fuzz::readInChunks;
using Reader = velnor::InferenceRelayStreamDecoder;

// Chunking never changes the items, and no tool-call ID is delivered twice.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Gives 1 to 17, never 0: a first byte of 40 makes chunks of 7.
    const std::size_t chunk = 1 + data[0] % 17;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // One more than the body's length keeps the chunk size above zero for an empty body.
    auto whole = readInChunks<Reader>(body, body.size() + 1);
    if (whole != readInChunks<Reader>(body, chunk))
        __builtin_trap();
    std::set<std::string> ids;
    for (const auto& item : whole)
        if (const auto* call = std::get_if<velnor::OutputToolCallCompleted>(&item))
            if (!ids.insert(call->call.id).second)
                __builtin_trap();
    return 0;
}
