#pragma once

// Server-sent-event framing shared by the byte-fed stream parsers: cuts bytes into lines at line
// feeds (a carriage return before one is dropped), decodes each line as UTF-8 with replacement,
// and gathers the "data" (and "event") fields of a frame until its blank line.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/providers/common/provider_text.h"

namespace velnor::providers {

class SseFrameReader {
  public:
    struct Frame {
        std::string_view data;  // data lines joined with line feeds, not trimmed
        const std::optional<std::string>& eventName;
    };

    // Appends bytes; `onFrame(const Frame&)` runs for every frame whose blank line they complete.
    // Only a line feed ends a line; a carriage return before it is dropped, one anywhere else
    // stays in the line.
    template <typename F>
    void ingest(std::string_view bytes, F&& onFrame) {
        if (bytes.empty())
            return;
        // A blank line on its own (transports often deliver a line per chunk) ends the frame.
        if (bytes.size() == 1 && bytes.front() == '\n' && buffer_.empty()) {
            dispatch(onFrame);
            return;
        }
        // A chunk that is exactly one line: one pass settles that and whether it is plain ASCII.
        if (buffer_.empty() && bytes.back() == '\n') {
            std::string_view line = bytes.substr(0, bytes.size() - 1);
            bool ascii;
            if (singleLine(line, ascii)) {
                handleLine(line, onFrame, ascii);
                return;
            }
        }
        const char* base = bytes.data();
        const std::size_t size = bytes.size();
        std::size_t start = 0;
        while (start < size) {
            const auto* lfAt =
                static_cast<const char*>(std::memchr(base + start, '\n', size - start));
            if (!lfAt)
                break;
            const auto end = static_cast<std::size_t>(lfAt - base);
            if (buffer_.empty()) {
                handleLine(bytes.substr(start, end - start), onFrame);
            } else {
                buffer_.append(bytes.substr(start, end - start));
                std::string line = std::move(buffer_);
                buffer_.clear();
                handleLine(line, onFrame);
            }
            start = end + 1;
        }
        if (start < size)
            buffer_.append(bytes.substr(start));
    }

    // The end of the body: a last line without its line feed, then a last frame without its
    // blank line.
    template <typename F>
    void finish(F&& onFrame) {
        if (!buffer_.empty()) {
            std::string line = std::move(buffer_);
            buffer_.clear();
            handleLine(line, onFrame);
        }
        dispatch(onFrame);
    }

  private:
    // True when `line` holds no line feed; `ascii` tells whether every byte is below 0x80.
    static bool singleLine(std::string_view line, bool& ascii) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        auto has = [](std::uint64_t word, char c) {
            const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(c));
            return ((x - ones) & ~x & highs) != 0;
        };
        auto hasLineFeed = [&](std::uint64_t word) { return has(word, '\n'); };
        const char* p = line.data();
        const std::size_t n = line.size();
        std::uint64_t seen = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (hasLineFeed(word))
                return false;
            seen |= word;
        }
        if (i < n && n >= 8) {
            // The last word overlaps the one before: its repeated bytes hold no line feed.
            std::uint64_t word;
            std::memcpy(&word, p + n - 8, 8);
            if (hasLineFeed(word))
                return false;
            seen |= word;
            i = n;
        }
        for (; i < n; ++i) {
            if (p[i] == '\n')
                return false;
            seen |= static_cast<unsigned char>(p[i]);
        }
        ascii = (seen & highs) == 0;
        return true;
    }

    template <typename F>
    void handleLine(std::string_view raw, F& onFrame, bool ascii = false) {
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        if (raw.empty()) {
            dispatch(onFrame);
            return;
        }
        if (raw.front() == ':')
            return;
        // Nearly every line is a data line: settle its field without searching for the colon.
        std::size_t colon = raw.starts_with("data:") ? 4 : raw.find(':');
        if (colon == std::string_view::npos)
            return;
        std::string_view field = raw.substr(0, colon);
        std::string_view value = raw.substr(colon + 1);
        if (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (field == "data") {
            if (hasData_)
                data_ += '\n';
            if (ascii)
                data_.append(value);
            else
                appendDecoded(data_, value);
            hasData_ = true;
        } else if (field == "event") {
            std::string name;
            appendDecoded(name, value);
            eventName_ = std::move(name);
        }
    }

    template <typename F>
    void dispatch(F& onFrame) {
        if (!hasData_) {
            eventName_.reset();
            return;
        }
        // The buffers are reused from frame to frame; the callback reads them before they change.
        onFrame(Frame{data_, eventName_});
        data_.clear();
        hasData_ = false;
        eventName_.reset();
    }

    // Plain ASCII (nearly every line) is copied as it stands; anything else is decoded with
    // replacement.
    static void appendDecoded(std::string& out, std::string_view bytes) {
        if (isAscii(bytes))
            out.append(bytes);
        else
            appendUtf8Lossy(out, bytes);
    }

    std::string buffer_;
    std::string data_;
    bool hasData_ = false;
    std::optional<std::string> eventName_;
};

}  // namespace velnor::providers
