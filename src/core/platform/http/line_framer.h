#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/error.h"

namespace velnor {

// Which byte sequence ends a line.
enum class LineFraming {
    lf,    // a line feed; a carriage return before it stays part of the line
    cr,    // a carriage return; a line feed after it stays part of the next line
    crlf,  // exactly CR LF; a lone CR or LF is ordinary content
    any,   // CR LF, LF or CR, each one terminator (server-sent events)
};

constexpr auto enumNames(LineFraming) {
    return std::array{std::pair{LineFraming::lf, "lf"}, std::pair{LineFraming::cr, "cr"},
                      std::pair{LineFraming::crlf, "crlf"}, std::pair{LineFraming::any, "any"}};
}

// A line (or an unterminated tail) grew past the framer's limit: the peer is not sending the
// line-based data it should, and buffering more would only exhaust memory.
class LineTooLongError : public Error {
  public:
    explicit LineTooLongError(std::size_t limit)
        : Error("lineTooLong", "The server sent a line that is too long."), limit_(limit) {}
    std::size_t limit() const noexcept { return limit_; }

  private:
    std::size_t limit_;
};

// Cuts a byte stream that arrives in arbitrary chunks into lines, without the terminators.
//
//   framer.feed(chunk);
//   while (auto line = framer.next()) use(*line);
//   ...
//   framer.finish();                      // end of stream
//   while (auto line = framer.next()) use(*line);   // the unterminated tail, if any
//
// A terminator split across chunks (CR | LF) is recognised whole. Views returned by `next` stay
// valid until the following `feed`, `finish` or `takeBuffered`.
class LineFramer {
  public:
    static constexpr std::size_t kDefaultMaxLineLength = 1024 * 1024;

    explicit LineFramer(LineFraming framing = LineFraming::lf,
                        std::size_t maxLineLength = kDefaultMaxLineLength);

    LineFraming framing() const noexcept { return framing_; }
    // Takes effect for the bytes not yet returned as lines.
    void setFraming(LineFraming framing);
    void setMaxLineLength(std::size_t maxLineLength) noexcept { maxLineLength_ = maxLineLength; }

    // Appends a chunk. Must not be called after `finish`.
    void feed(std::string_view bytes);
    // Marks the end of the stream: the unterminated tail becomes the last line.
    void finish() noexcept { finished_ = true; }

    // The next complete line, or nothing until more bytes arrive (or, after `finish`, at the end).
    // Throws LineTooLongError when a line, complete or not, exceeds the limit.
    std::optional<std::string_view> next();

    // Bytes fed but not yet returned as lines; hands them over and forgets them (for a reader that
    // switches from lines to raw bytes).
    std::string takeBuffered();
    std::size_t bufferedSize() const noexcept { return buffer_.size() - start_; }

  private:
    // Position of the terminator ending the line that begins at start_, and its length.
    std::optional<std::pair<std::size_t, std::size_t>> findTerminator();

    LineFraming framing_;
    std::size_t maxLineLength_;
    std::string buffer_;
    std::size_t start_ = 0;  // first byte not yet returned
    std::size_t scan_ = 0;   // bytes before this hold no terminator for the current line
    bool skipLeadingLf_ =
        false;  // `any`: a CR ended the last chunk; a LF right after belongs to it
    bool finished_ = false;
};

}  // namespace velnor
