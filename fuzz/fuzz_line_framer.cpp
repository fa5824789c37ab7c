// Feeds arbitrary bytes in arbitrary chunks through the line framer and checks it against a plain
// reference split: same lines, lines re-joined give back the input, and the length limit fails
// exactly when some line is longer than it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/http/line_framer.h"

namespace {

using velnor::LineFramer;
using velnor::LineFraming;

// Turns CR, LF and CRLF alike into LF, so the reference split needs a single terminator:
// "a\r\nb\rc" becomes "a\nb\nc".
std::string normalisedForAny(std::string_view input) {
    std::string out;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '\r') {
            out += '\n';
            // The LF of a CRLF pair is skipped; otherwise the pair would count as two line ends
            // with an empty line between them.
            if (i + 1 < input.size() && input[i + 1] == '\n')
                ++i;
        } else {
            out += input[i];
        }
    }
    return out;
}

// The default also serves `any`, whose text has been normalised to LF by then.
std::string_view terminatorOf(LineFraming framing) {
    switch (framing) {
        case LineFraming::cr:
            return "\r";
        case LineFraming::crlf:
            return "\r\n";
        default:
            return "\n";
    }
}

// An unterminated tail is a line, but a terminator at the very end starts no further one: "a\n\nb"
// gives "a", "" and "b", while "a\n" gives just "a".
std::vector<std::string> referenceLines(std::string_view text, std::string_view terminator) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto at = text.find(terminator, start);
        if (at == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, at - start));
        start = at + terminator.size();
    }
    return lines;
}

// Lines framed before a length failure stay in the list, so it is complete only when tooLong is
// false.
struct Outcome {
    std::vector<std::string> lines;
    bool tooLong = false;
};

Outcome run(LineFraming framing, std::string_view input, std::uint8_t pattern, std::size_t limit) {
    LineFramer framer(framing, limit);
    Outcome outcome;
    try {
        std::size_t offset = 0;
        for (std::size_t round = 0; offset < input.size(); ++round) {
            // Sizes run from 1 to 23, so each round moves forward. Pattern 5 gives 6, 11, 16, 21,
            // 3; pattern 0 feeds single bytes.
            const std::size_t size = 1 + (pattern * (round + 1)) % 23;
            framer.feed(input.substr(offset, size));
            offset += std::min(size, input.size() - offset);
            while (auto line = framer.next())
                outcome.lines.emplace_back(*line);
        }
        // Lines are drained after each feed, then once more here for what finish() releases, such
        // as a last line with no terminator.
        framer.finish();
        while (auto line = framer.next())
            outcome.lines.emplace_back(*line);
    } catch (const velnor::LineTooLongError&) {
        outcome.tooLong = true;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const auto framing = static_cast<LineFraming>(data[0] % 4);
    const std::uint8_t pattern = data[1];
    const std::size_t smallLimit = data[2] % 32;
    const std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);

    const std::string text =
        framing == LineFraming::any ? normalisedForAny(input) : std::string(input);
    const std::string_view terminator = terminatorOf(framing);
    const auto expected = referenceLines(text, terminator);

    const Outcome unlimited = run(framing, input, pattern, LineFramer::kDefaultMaxLineLength);
    if (unlimited.tooLong || unlimited.lines != expected)
        __builtin_trap();

    std::string joined;
    for (std::size_t i = 0; i < unlimited.lines.size(); ++i) {
        if (i > 0)
            joined += terminator;
        joined += unlimited.lines[i];
    }
    // Lines alone cannot tell "a" from "a\n", so the final terminator is taken from the text.
    if (text.ends_with(terminator))
        joined += terminator;
    if (joined != text)
        __builtin_trap();

    // The limit is inclusive: a third byte of 37 gives 5, where a line of 5 bytes passes and one
    // of 6 must fail.
    bool anyTooLong = false;
    for (const auto& line : expected)
        anyTooLong = anyTooLong || line.size() > smallLimit;
    const Outcome limited = run(framing, input, pattern, smallLimit);
    if (limited.tooLong != anyTooLong)
        __builtin_trap();
    if (!limited.tooLong && limited.lines != expected)
        __builtin_trap();
    return 0;
}
