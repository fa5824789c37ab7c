#include <cstdint>
#include <string_view>

#include "core/services/providers/kimi/kimi_event_stream_parser.h"
#include "stream_input.h"

// Feeds the input line by line until "[DONE]"; the reading always ends with exactly one
// `finished` event, last.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    velnor::KimiEventStreamParser parser;
    while (!input.empty() && !parser.sawDone()) {
        auto line = velnor::fuzz::takeLine(input);
        for (const auto& event : parser.ingest(line))
            if (std::holds_alternative<velnor::AgentEventFinished>(event))
                __builtin_trap();
    }
    auto tail = parser.finish();
    if (tail.empty() || !std::holds_alternative<velnor::AgentEventFinished>(tail.back()))
        __builtin_trap();
    return 0;
}
