#include <cstdint>
#include <string_view>

#include "core/services/providers/anthropic/anthropic_stream_parser.h"
#include "stream_input.h"

// Feeds the input line by line, as the provider does, and checks that a stream item never
// contradicts the parser's own summary.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    velnor::AnthropicStreamParser parser;
    std::size_t completedCalls = 0;
    while (!input.empty()) {
        auto line = velnor::fuzz::takeLine(input);
        for (const auto& item : parser.ingest(line)) {
            if (std::holds_alternative<velnor::OutputToolCallCompleted>(item))
                ++completedCalls;
            if (std::holds_alternative<velnor::OutputDone>(item) && !parser.sawMessageStop())
                __builtin_trap();
        }
    }
    auto message = parser.assistantMessage();
    const std::size_t calls = message.toolCalls ? message.toolCalls->size() : 0;
    if (calls != completedCalls)
        __builtin_trap();
    return 0;
}
