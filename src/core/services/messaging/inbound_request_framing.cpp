#include "core/services/messaging/inbound_request_framing.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace velnor {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmedField(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

constexpr std::size_t kMaxSizeLine = 64;

// The end of a chunked body that starts at `at`, walked only as far as needed to know where the
// request ends: each chunk's size line, its bytes and their line break, then the trailer lines up
// to the empty one. cpp-httplib decodes it again on the worker.
Arrival chunkedArrival(std::string_view bytes, std::size_t at, std::size_t cap) {
    std::size_t decoded = 0;
    for (;;) {
        // A size line is short; one that goes on and on is not a size.
        const auto lineEnd = bytes.find("\r\n", at);
        if (lineEnd == std::string_view::npos)
            // Its line break may have begun.
            return bytes.size() - at > kMaxSizeLine + 1 ? Arrival::badFraming
                                                        : Arrival::incomplete;
        if (lineEnd - at > kMaxSizeLine)
            return Arrival::badFraming;
        std::string_view line = bytes.substr(at, lineEnd - at);
        line = trimmedField(line.substr(0, line.find(';')));
        std::uint64_t size = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
        if (line.empty() || end != line.data() + line.size())
            return error == std::errc::result_out_of_range ? Arrival::bodyTooLarge
                                                           : Arrival::badFraming;
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer lines, then the empty line that ends the request.
            for (;;) {
                const auto trailerEnd = bytes.find("\r\n", at);
                if (trailerEnd == std::string_view::npos)
                    return Arrival::incomplete;
                if (trailerEnd == at)
                    return Arrival::complete;
                at = trailerEnd + 2;
            }
        }
        if (size > cap - decoded)
            return Arrival::bodyTooLarge;
        decoded += size;
        if (bytes.size() < at + size + 2)
            return Arrival::incomplete;
        if (bytes.substr(at + size, 2) != "\r\n")
            return Arrival::badFraming;
        at += size + 2;
    }
}

}  // namespace

Arrival inboundRequestArrival(std::string_view bytes, const InboundRequestLimits& limits,
                              bool& headComplete) {
    const auto end = bytes.find("\r\n\r\n");
    const auto head = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 2);
    // The request line and one line per header.
    if (static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n')) >
        limits.maxHeaderLines + 1)
        return Arrival::headTooLarge;
    // The head, its empty last line included, within maxHeadBytes.
    if (end == std::string_view::npos)
        return bytes.size() >= limits.maxHeadBytes ? Arrival::headTooLarge : Arrival::incomplete;
    if (end + 4 > limits.maxHeadBytes)
        return Arrival::headTooLarge;
    headComplete = true;

    std::optional<std::string_view> length;
    std::optional<std::string_view> encoding;
    std::string_view lines = head;
    const auto firstBreak = lines.find("\r\n");
    const std::string_view requestLine = lines.substr(0, firstBreak);
    for (lines.remove_prefix(firstBreak + 2); !lines.empty();) {
        const auto lineEnd = lines.find("\r\n");
        const std::string_view line = lines.substr(0, lineEnd);
        lines.remove_prefix(lineEnd + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const auto name = trimmedField(line.substr(0, colon));
        const auto value = trimmedField(line.substr(colon + 1));
        if (equalsIgnoringCase(name, "content-length")) {
            // Two lengths that differ could frame the body two ways.
            if (length && *length != value)
                return Arrival::badFraming;
            length = value;
        } else if (equalsIgnoringCase(name, "transfer-encoding")) {
            if (encoding)
                return Arrival::badFraming;
            encoding = value;
        }
    }
    // Only a POST's body is read; any other request is answered from its head.
    if (!requestLine.starts_with("POST "))
        return Arrival::complete;
    const std::size_t bodyStart = end + 4;
    if (encoding) {
        if (!equalsIgnoringCase(*encoding, "chunked") || length)
            return Arrival::badFraming;
        // Room for the chunks' own lines beside the body, but not for endless tiny chunks: a
        // request not complete within that much is too large, however it goes on.
        const std::size_t most = bodyStart + 2 * limits.maxPayloadBytes + 1024;
        const Arrival within =
            chunkedArrival(bytes.substr(0, most), bodyStart, limits.maxPayloadBytes);
        return within == Arrival::incomplete && bytes.size() > most ? Arrival::bodyTooLarge
                                                                    : within;
    }
    if (!length)
        return Arrival::complete;
    std::uint64_t declared = 0;
    const auto [lengthEnd, error] =
        std::from_chars(length->data(), length->data() + length->size(), declared);
    if (error == std::errc::result_out_of_range)
        return Arrival::complete;
    if (error != std::errc() || lengthEnd != length->data() + length->size())
        return Arrival::badFraming;
    if (declared > limits.maxPayloadBytes || bytes.size() - bodyStart >= declared)
        return Arrival::complete;
    return Arrival::incomplete;
}


}  // namespace velnor
