#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/services/providers/common/agent_messaging.h"

namespace velnor {

// Readable failure output for stream items.
inline void PrintTo(const StreamOutput& item, std::ostream* os) {
    std::visit(
        [os](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, OutputText>)
                *os << "text(" << v.text << ")";
            else if constexpr (std::is_same_v<T, OutputToolCallStarted>)
                *os << "started(" << v.id << "," << v.name << ")";
            else if constexpr (std::is_same_v<T, OutputToolCallCompleted>)
                *os << "completed(" << v.call.id << "," << v.call.name << "," << v.call.arguments
                    << ")";
            else if constexpr (std::is_same_v<T, OutputUsage>)
                *os << "usage(" << v.usage.promptTokens << "," << v.usage.completionTokens << ","
                    << v.usage.totalTokens << ")";
            else
                *os << "done";
        },
        item);
}

inline StreamOutput text(std::string t) {
    return OutputText{std::move(t)};
}
inline StreamOutput started(std::string id, std::string name) {
    return OutputToolCallStarted{std::move(id), std::move(name)};
}
inline StreamOutput completed(std::string id, std::string name, std::string args) {
    return OutputToolCallCompleted{AgentToolCall{std::move(id), std::move(name), std::move(args)}};
}
inline StreamOutput usage(std::int64_t p, std::int64_t c, std::int64_t t,
                          std::optional<std::int64_t> reasoning = std::nullopt,
                          std::optional<std::int64_t> cached = std::nullopt) {
    return OutputUsage{ChatUsage{p, c, t, reasoning, cached}};
}
inline StreamOutput done() {
    return OutputDone{};
}

using Items = std::vector<StreamOutput>;

}  // namespace velnor
