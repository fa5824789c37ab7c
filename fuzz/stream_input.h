#pragma once

// Ways the stream-reader fuzzers cut their input, as a network delivers it.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor::fuzz {

// Takes the text up to the next LF (or the rest) off the front of `input`.
inline std::string_view takeLine(std::string_view& input) {
    const auto lf = input.find('\n');
    const auto line = input.substr(0, lf);
    input = lf == std::string_view::npos ? std::string_view{} : input.substr(lf + 1);
    return line;
}

// The items a fresh `Reader` yields for `bytes` fed `chunk` bytes at a time, then finished.
template <typename Reader>
std::vector<StreamOutput> readInChunks(std::string_view bytes, std::size_t chunk) {
    Reader reader;
    std::vector<StreamOutput> items;
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        for (auto& item : reader.ingest(bytes.substr(at, chunk)))
            items.push_back(std::move(item));
    for (auto& item : reader.finish())
        items.push_back(std::move(item));
    return items;
}

}  // namespace velnor::fuzz
