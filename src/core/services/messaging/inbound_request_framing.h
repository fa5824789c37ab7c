#pragma once

// Where a request to the inbound webhook ends, told from what its connection has sent so far,
// so the listener can read whole requests as they arrive without a thread per connection (its
// HTTP server, cpp-httplib, reads only blocking, one thread per connection). Only the framing is
// looked at: where the head ends within its caps, then, for a POST, the body its Content-Length
// or chunked encoding declares. cpp-httplib parses the request itself from those bytes.

#include <cstddef>
#include <string_view>

namespace velnor {

enum class Arrival {
    complete,      // the whole request is in (or a declared length over the cap, refused unread)
    incomplete,    // more must come
    headTooLarge,  // over the head's size or header-count cap
    bodyTooLarge,  // a chunked body past the cap
    badFraming,    // a body that could be framed two ways, or not at all
};

struct InboundRequestLimits {
    std::size_t maxHeadBytes;
    std::size_t maxHeaderLines;
    std::size_t maxPayloadBytes;
};

// `headComplete` is set once the head is in.
Arrival inboundRequestArrival(std::string_view bytes, const InboundRequestLimits& limits,
                              bool& headComplete);

}  // namespace velnor
