#pragma once

// Server-sent-event framing shared by the byte-fed stream parsers: cuts bytes into lines at line
// feeds (dropping one final carriage return), decodes each line as UTF-8 with replacement, and
// gathers the "data" (and "event") fields of a frame until its blank line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::providers {

class SseFrameReader {
  public:
    struct Frame {
        std::string_view data;  // data lines joined with line feeds, not trimmed
        const std::optional<std::string>& eventName;
    };

    // Appends bytes; `onFrame(const Frame&)` runs for every frame whose blank line they complete.
    template <typename F>
    void ingest(std::string_view bytes, F&& onFrame) {
        if (bytes.empty())
            return;
        std::size_t start = 0;
        while (true) {
            auto lf = bytes.find('\n', start);
            if (lf == std::string_view::npos)
                break;
            if (buffer_.empty()) {
                handleLine(bytes.substr(start, lf - start), onFrame);
            } else {
                buffer_.append(bytes.substr(start, lf - start));
                std::string line = std::move(buffer_);
                buffer_.clear();
                handleLine(line, onFrame);
            }
            start = lf + 1;
        }
        if (start < bytes.size())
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
    template <typename F>
    void handleLine(std::string_view raw, F& onFrame) {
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

    static void appendDecoded(std::string& out, std::string_view bytes);

    std::string buffer_;
    std::string data_;
    bool hasData_ = false;
    std::optional<std::string> eventName_;
};

}  // namespace velnor::providers
