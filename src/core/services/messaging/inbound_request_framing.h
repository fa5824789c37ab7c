#pragma once

// Frames one request to the inbound webhook from what its connection has sent so far: a request
// line of three tokens, header lines, an empty line, then exactly Content-Length bytes of body.
// Only Content-Length and the two signature headers are read; every other header is ignored, so
// there is no keep-alive and no chunked body (a request without a length has an empty body).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

// The most a connection may buffer without a complete request, and the largest declared body.
inline constexpr std::size_t kInboundRequestByteLimit = std::size_t{128} * 1024;

struct ParsedInboundRequest {
    std::string method;
    std::string target;  // the raw request target, a query string included
    std::optional<std::string> timestamp;
    std::optional<std::string> signature;
    std::string body;
};

struct InboundRequestFraming {
    enum class State {
        complete,     // `request` holds the request
        incomplete,   // more must come
        badHead,      // a head that is not UTF-8 or whose request line is not three tokens
        bodyTooLarge  // a declared length over the limit
    };
    State state = State::incomplete;
    ParsedInboundRequest request;
};

InboundRequestFraming frameInboundRequest(std::string_view bytes,
                                          std::size_t maxBodyBytes = kInboundRequestByteLimit);

}  // namespace velnor
