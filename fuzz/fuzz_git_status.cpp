#include <cstdint>
#include <string_view>

#include "core/platform/json/json_support.h"
#include "local_execution/security/repository_policy.h"

// A status listing is whole records or a typed decoding error; every record has its two status
// letters and a non-empty path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& entry : velnor::parseGitStatusPorcelainZ(text))
            if (entry.status.size() != 2 || entry.path.empty() ||
                (entry.originalPath && entry.originalPath->empty()))
                __builtin_trap();
    } catch (const velnor::DecodingError&) {
    }
    return 0;
}
