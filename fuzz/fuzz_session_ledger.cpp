#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/diagnostics/session_ledger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto contents = velnor::parseSessionLedger(text);
    // Every record read back is a whole object from one line; nothing is counted twice.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (contents.records.size() + contents.skippedLines > lines)
        __builtin_trap();
    for (const auto& record : contents.records)
        if (!record.is_object())
            __builtin_trap();
    return 0;
}
