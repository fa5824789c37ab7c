#include <cstdint>
#include <string_view>

#include "core/services/providers/openai/openai_responses_stream_parser.h"
#include "stream_input.h"

using velnor::fuzz::readInChunks;
using Reader = velnor::OpenAIResponsesStreamParser;

// However the body is cut into chunks, the parser yields the same items.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 17;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (readInChunks<Reader>(body, body.size() + 1) != readInChunks<Reader>(body, chunk))
        __builtin_trap();
    return 0;
}
