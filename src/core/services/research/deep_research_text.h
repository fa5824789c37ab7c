#pragma once

// The texting side of deep research: which texts ask for it, and how a report is cut into the
// few pieces a phone conversation can take. Pure functions; nothing here throws.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor {

struct DeepResearchTrigger {
    // Tested in this order; the first one the lower-cased text starts with wins.
    static constexpr std::array<std::string_view, 4> triggers{"/deep-research", "/deepresearch",
                                                              "/research", "deep research"};

    // Nothing when the text asks for no research; otherwise the question in the sender's letter
    // case, possibly empty.
    static std::optional<std::string> query(std::string_view text);
};

struct DeepResearchReport {
    // In user-perceived characters.
    static constexpr std::size_t maxChunkLength = 1200;
    static constexpr std::size_t maxChunks = 4;
    static constexpr std::size_t requestedLength = maxChunkLength * maxChunks;
    static constexpr std::string_view truncationMarker =
        "[truncated \xE2\x80\x94 ask me for the rest]";

    // Paragraphs packed into pieces of at most `maxChunkLength` characters, at most `maxChunks`
    // of them. Whatever is left out is announced by the marker at the end of the piece it was cut
    // from, so the reader always learns the report goes on.
    static std::vector<std::string> chunk(std::string_view report);
};

}  // namespace velnor
