// The inbound thread file: threads or a DecodingError, never a crash; what decodes writes back to
// a file that decodes to the same threads.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/services/messaging/inbound_thread_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const auto threads = velnor::decodeInboundThreads(input);
        if (velnor::decodeInboundThreads(velnor::encodeInboundThreads(threads)) != threads)
            std::abort();
    } catch (const velnor::DecodingError&) {
    }
    return 0;
}
