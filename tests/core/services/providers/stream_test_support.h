/*
 * Gives stream tests short builders for output items, a readable printout for failed comparisons,
 * and a check that a reader yields the same items however its input is cut. Expected items are put
 * in an Items list and compared with what a reader returned. GoogleTest finds PrintTo through the
 * namespace of the item types, so it has to stay in velnor with them.
 */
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
            // The last branch takes whatever is not named above, so a new kind of item would print
            // as "done" until it gets its own branch. Reasoning and cached counts are not printed:
            // two usage items that differ there alone look the same in a failure message.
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
// The total is taken as given and not added up from p and c, so a test can state one that differs
// from the sum.
inline StreamOutput usage(std::int64_t p, std::int64_t c, std::int64_t t,
                          std::optional<std::int64_t> reasoning = std::nullopt,
                          std::optional<std::int64_t> cached = std::nullopt) {
    return OutputUsage{ChatUsage{p, c, t, reasoning, cached}};
}
inline StreamOutput done() {
    return OutputDone{};
}

using Items = std::vector<StreamOutput>;

// Feeds an event stream, given as its lines, to fresh readers (ingest(bytes) and finish(), both
// giving items) with its lines ending in LF and in CRLF, whole, cut at every byte, and in runs
// of one to seven bytes; each way must read `expected`.
template <typename MakeReader>
void expectEveryLineEndingReads(const std::vector<std::string>& lines, const Items& expected,
                                const MakeReader& make) {
    for (const std::string eol : {"\n", "\r\n"}) {
        std::string body;
        for (const auto& line : lines)
            body += line + eol;
        // Makes a new reader for each pass, so no partial line carries over, and appends what
        // finish() gives to the items from ingest.
        const auto read = [&](const std::vector<std::string>& chunks) {
            auto reader = make();
            Items items;
            for (const auto& chunk : chunks)
                for (auto& item : reader.ingest(chunk))
                    items.push_back(std::move(item));
            for (auto& item : reader.finish())
                items.push_back(std::move(item));
            return items;
        };
        const auto where = [&](const std::string& how) {
            std::string shown = eol == "\n" ? "LF" : "CRLF";
            return shown + ", " + how;
        };
        EXPECT_EQ(read({body}), expected) << where("whole");
        // Cuts run from 1 to one less than the size, so neither half is empty.
        for (std::size_t cut = 1; cut < body.size(); ++cut)
            EXPECT_EQ(read({body.substr(0, cut), body.substr(cut)}), expected)
                << where("cut at " + std::to_string(cut));
        for (std::size_t run = 1; run <= 7; ++run) {
            std::vector<std::string> chunks;
            // substr stops at the end of the body, so the last run may be shorter: 10 bytes in
            // runs of 4 give 4, 4 and 2.
            for (std::size_t at = 0; at < body.size(); at += run)
                chunks.push_back(body.substr(at, run));
            EXPECT_EQ(read(chunks), expected) << where("runs of " + std::to_string(run));
        }
    }
}

}  // namespace velnor
