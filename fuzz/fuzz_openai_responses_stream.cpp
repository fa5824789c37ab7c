#include <cstdint>
#include <string_view>
#include <vector>

#include "core/services/providers/openai_responses_stream_parser.h"

namespace {

std::vector<velnor::StreamOutput> run(std::string_view bytes, std::size_t chunk) {
    velnor::OpenAIResponsesStreamParser parser;
    std::vector<velnor::StreamOutput> items;
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        for (auto& item : parser.ingest(bytes.substr(at, chunk)))
            items.push_back(std::move(item));
    for (auto& item : parser.finish())
        items.push_back(std::move(item));
    return items;
}

}  // namespace

// However the body is cut into chunks, the parser yields the same items.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 17;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (run(body, body.size() + 1) != run(body, chunk))
        __builtin_trap();
    return 0;
}
