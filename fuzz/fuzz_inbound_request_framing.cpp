// What a connection to the inbound webhook has sent so far, as the listener's gate frames it:
// a decision, never a crash or a hang, and the same decision for the same bytes however the
// earlier part of them arrived.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/services/messaging/inbound_request_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const velnor::InboundRequestLimits limits{512, 16, 1024};
    bool headComplete = false;
    const auto decided = velnor::inboundRequestArrival(input, limits, headComplete);
    // A complete request has a whole head.
    if (decided == velnor::Arrival::complete &&
        (!headComplete || input.find("\r\n\r\n") == std::string_view::npos))
        std::abort();
    // The bytes one short of these were still waiting for more, or were decided the same way:
    // what the gate decided never changes with what arrives after.
    if (!input.empty()) {
        bool before = false;
        const auto shorter = velnor::inboundRequestArrival(input.substr(0, size - 1), limits, before);
        if (shorter != velnor::Arrival::incomplete && shorter != decided)
            std::abort();
        if (before && !headComplete)
            std::abort();
    }
    return 0;
}
