// What a connection to the inbound webhook has sent so far, as the listener frames it: a
// decision, never a crash or a hang, and the same decision for the same bytes however the
// earlier part of them arrived.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/services/messaging/inbound_request_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using State = velnor::InboundRequestFraming::State;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto decided = velnor::frameInboundRequest(input, 1024);
    // A complete request has a whole head and a body no longer than what arrived.
    if (decided.state == State::complete && (input.find("\r\n\r\n") == std::string_view::npos ||
                                             decided.request.body.size() > input.size()))
        std::abort();
    // The bytes one short of these were still waiting for more, or were decided the same way.
    if (!input.empty()) {
        const auto shorter = velnor::frameInboundRequest(input.substr(0, size - 1), 1024);
        if (shorter.state != State::incomplete && shorter.state != decided.state)
            std::abort();
    }
    return 0;
}
