#include <cstdint>
#include <string_view>

#include "core/platform/json/iso8601.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto parsed = velnor::iso8601::parse(text)) {
        // Whatever parses formats and reads back to the same instant.
        const auto again = velnor::iso8601::parse(velnor::iso8601::formatWithFraction(*parsed));
        if (!again || *again != *parsed)
            __builtin_trap();
    }
    return 0;
}
