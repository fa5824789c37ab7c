// The research configuration resource is read from the application's files: any bytes resolve to
// a configuration naming the approved origin or to none, and never throw.
#include <cstdint>
#include <string_view>

#include "core/services/research/research_configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    constexpr std::string_view approved = "https://research.velnor.example";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto configuration = ResearchConfigurationResolver::resolve(bytes, approved);
    if (configuration && configuration->origin != approved)
        __builtin_trap();
    (void)isCanonicalResearchOrigin(bytes, true);
    return 0;
}
