#include <cstdint>
#include <string>
#include <string_view>

#include "core/models/structured_markdown.h"
#include "core/platform/text/text.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace md = velnor::structured_markdown;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Any bytes give blocks of valid text, never more than there are lines.
    const auto blocks = md::parse(input);
    std::size_t lines = 1;
    for (const char c : input)
        lines += c == '\n';
    check(blocks.size() <= lines);
    for (const auto& block : blocks) {
        check(velnor::text::isValidUtf8(block.text));
        check(block.text.find('\n') == std::string::npos);
        check(block.marker.empty() == (block.kind != md::Block::Kind::numbered));
        // Bold runs rebuild the text without its asterisk pairs.
        std::string rebuilt;
        for (const auto& run : md::inlineRuns(block.text)) {
            check(!run.text.empty());
            rebuilt += run.text;
        }
        std::string stripped;
        for (std::size_t i = 0; i < block.text.size(); ++i) {
            if (block.text.compare(i, 2, "**") == 0) {
                ++i;
                continue;
            }
            stripped += block.text[i];
        }
        check(rebuilt == stripped);
    }
    // The same text always gives the same blocks.
    check(md::parse(input) == blocks);
    return 0;
}
