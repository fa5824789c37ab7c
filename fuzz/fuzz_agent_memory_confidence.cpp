#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/platform/json/postgrest_timestamp.h"
#include "core/services/agent_memory/agent_memory_wire.h"

// The confidence text reader agrees with the C library wherever it accepts a text, and the
// backend's timestamp parser never fails other than by answering nothing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto value = velnor::agent_memory_wire::readConfidenceText(text)) {
        if (text.find('\0') != std::string::npos)
            __builtin_trap();
        errno = 0;
        char* end = nullptr;
        const double c = std::strtod(text.c_str(), &end);  // the C locale: nothing sets another
        if (end != text.c_str() + text.size())
            __builtin_trap();
        if (errno != ERANGE && *value != 0.0 && !std::isnan(c) && c != *value)
            __builtin_trap();
    }
    if (const auto parsed = velnor::PostgRESTTimestamp::parse(text)) {
        if (text.size() < 20)
            __builtin_trap();
    }
    return 0;
}
