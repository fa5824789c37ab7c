/*
 * Cuts lines out of one growing buffer by means of two offsets: `start_`, where the current line
 * begins, and `scan_`, up to which the search need not look again. `feed` appends, `next` asks
 * `findTerminator` for the end of the line and moves `start_` past it, and consumed bytes are
 * erased only in a later `feed` or `takeBuffered`. That delay is what lets `next` return views
 * instead of copies.
 */
#include "core/platform/http/line_framer.h"

#include <cstring>

namespace velnor {

LineFramer::LineFramer(LineFraming framing, std::size_t maxLineLength)
    : framing_(framing), maxLineLength_(maxLineLength) {}

void LineFramer::setFraming(LineFraming framing) {
    if (framing == framing_)
        return;
    framing_ = framing;
    // Bytes already ruled out under the old framing may end a line under the new one: "a\rb" has
    // no end for `lf`, but one at offset 1 for `cr`.
    scan_ = start_;
    skipLeadingLf_ = false;
}

void LineFramer::feed(std::string_view bytes) {
    if (bytes.empty())
        return;
    // Drop what was already handed out, but only once it outweighs the rest, so a long line that
    // arrives in many small chunks is not moved again and again.
    if (start_ > 0 && start_ >= buffer_.size() - start_) {
        buffer_.erase(0, start_);
        // Both offsets count from the front of the buffer and must move with it: with 10 bytes,
        // `start_` 6 and `scan_` 10, the erase leaves 4 bytes, `start_` 0 and `scan_` 4.
        scan_ -= start_;
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<std::pair<std::size_t, std::size_t>> LineFramer::findTerminator() {
    const char* data = buffer_.data();
    const std::size_t size = buffer_.size();
    // `start_` can be ahead of `scan_` when `next` has just stepped over an LF.
    std::size_t from = scan_ < start_ ? start_ : scan_;
    switch (framing_) {
        case LineFraming::lf:
        case LineFraming::cr: {
            const char wanted = framing_ == LineFraming::lf ? '\n' : '\r';
            if (const void* hit = std::memchr(data + from, wanted, size - from))
                return std::pair{static_cast<std::size_t>(static_cast<const char*>(hit) - data),
                                 std::size_t{1}};
            break;
        }
        case LineFraming::crlf: {
            while (from < size) {
                const void* hit = std::memchr(data + from, '\n', size - from);
                if (!hit)
                    break;
                const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
                // Looking back from the LF finds a pair split across chunks: "ab\r" leaves `scan_`
                // at 3, then "\nc" puts the LF at 3 and the CR at 2. The test against `start_`
                // keeps a CR from before this line out of the match.
                if (lf > start_ && data[lf - 1] == '\r')
                    return std::pair{lf - 1, std::size_t{2}};
                from = lf + 1;
            }
            break;
        }
        case LineFraming::any: {
            for (std::size_t i = from; i < size; ++i) {
                const char c = data[i];
                if (c == '\n')
                    return std::pair{i, std::size_t{1}};
                if (c == '\r') {
                    if (i + 1 < size)
                        return std::pair{i, data[i + 1] == '\n' ? 2u : 1u};
                    // The line is given out at once instead of waiting for the next chunk; `next`
                    // remembers to drop an LF that follows.
                    return std::pair{i, std::size_t{1}};
                }
            }
            break;
        }
    }
    scan_ = size;
    return std::nullopt;
}

std::optional<std::string_view> LineFramer::next() {
    if (skipLeadingLf_ && start_ < buffer_.size()) {
        skipLeadingLf_ = false;
        if (buffer_[start_] == '\n')
            ++start_;
    }
    if (const auto found = findTerminator()) {
        const auto [at, length] = *found;
        // A line of exactly the limit passes. The throw comes before `start_` moves, so the line
        // is not consumed.
        if (at - start_ > maxLineLength_)
            throw LineTooLongError(maxLineLength_);
        const std::string_view line(buffer_.data() + start_, at - start_);
        start_ = at + length;
        scan_ = start_;
        // A CR that ends the buffered bytes may be the first half of CR LF.
        if (framing_ == LineFraming::any && length == 1 && buffer_[at] == '\r' &&
            start_ == buffer_.size())
            skipLeadingLf_ = true;
        return line;
    }
    std::size_t pending = buffer_.size() - start_;
    // In CR LF framing a trailing CR is probably half a terminator, not part of the line.
    if (!finished_ && framing_ == LineFraming::crlf && pending > 0 && buffer_.back() == '\r')
        --pending;
    // Stops an endless line before its terminator arrives. With a limit of 5 in `crlf` framing,
    // "abcde\r" counts as 5 and waits, while "abcdef" counts as 6 and throws.
    if (pending > maxLineLength_)
        throw LineTooLongError(maxLineLength_);
    // An empty tail is no line, so a stream ending in a terminator yields no extra empty one.
    if (finished_ && start_ < buffer_.size()) {
        const std::string_view tail(buffer_.data() + start_, buffer_.size() - start_);
        start_ = scan_ = buffer_.size();
        return tail;
    }
    return std::nullopt;
}

std::string LineFramer::takeBuffered() {
    // This LF completes a CR already treated as a line end, so a raw reader must not see it.
    if (skipLeadingLf_ && start_ < buffer_.size() && buffer_[start_] == '\n')
        ++start_;
    skipLeadingLf_ = false;
    std::string rest = buffer_.substr(start_);
    buffer_.clear();
    start_ = scan_ = 0;
    return rest;
}

}  // namespace velnor
