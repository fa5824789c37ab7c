#include "core/services/messaging/inbound_request_framing.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "core/platform/text/ascii.h"
#include "core/platform/text/text.h"

namespace velnor {

namespace {

std::string_view trimmedField(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + separator.size());
    }
}

// A run of spaces is one separator; leading and trailing spaces do not count.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < line.size();) {
        const auto start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        const auto end = std::min(line.find(' ', start), line.size());
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

enum class Length { unreadable, tooLarge, value };

// A decimal whole number with an optional sign. A negative length is never used to cut the body:
// it reads as unreadable, leaving the length as it was.
Length readLength(std::string_view text, std::size_t& out) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return Length::unreadable;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() && error != std::errc::result_out_of_range)
        return Length::unreadable;
    if (negative)
        return value == 0 && error == std::errc() ? (out = 0, Length::value) : Length::unreadable;
    if (error == std::errc::result_out_of_range)
        return Length::tooLarge;
    if (error != std::errc())
        return Length::unreadable;
    out = static_cast<std::size_t>(value);
    return Length::value;
}

}  // namespace

InboundRequestFraming frameInboundRequest(std::string_view bytes, std::size_t maxBodyBytes) {
    using State = InboundRequestFraming::State;
    InboundRequestFraming framing;
    const auto headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string_view::npos)
        return framing;
    const std::string_view head = bytes.substr(0, headEnd);
    if (!text::isValidUtf8(head))
        return {State::badHead, {}};
    const auto lines = splitAt(head, "\r\n");
    const auto requestLine = tokens(lines.front());
    if (requestLine.size() != 3)
        return {State::badHead, {}};

    std::size_t length = 0;
    bool lengthTooLarge = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == lines[i].size())
            continue;
        const std::string name = text::asciiLowercased(trimmedField(lines[i].substr(0, colon)));
        const std::string_view value = trimmedField(lines[i].substr(colon + 1));
        if (name == "content-length") {
            std::size_t read = 0;
            switch (readLength(value, read)) {
                case Length::value:
                    length = read;
                    lengthTooLarge = false;
                    break;
                case Length::tooLarge:
                    lengthTooLarge = true;
                    break;
                case Length::unreadable:
                    break;
            }
        } else if (name == "x-velnor-timestamp") {
            // The signature's two headers, which the webhook's signed requests carry.
            framing.request.timestamp = std::string(value);
        } else if (name == "x-velnor-signature") {
            framing.request.signature = std::string(value);
        }
    }
    if (lengthTooLarge || length > maxBodyBytes)
        return {State::bodyTooLarge, {}};
    const std::size_t bodyStart = headEnd + 4;
    if (bytes.size() - bodyStart < length)
        return {State::incomplete, {}};
    framing.state = State::complete;
    framing.request.method = std::string(requestLine[0]);
    framing.request.target = std::string(requestLine[1]);
    framing.request.body = std::string(bytes.substr(bodyStart, length));
    return framing;
}

}  // namespace velnor
