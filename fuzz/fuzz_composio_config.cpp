// composio.json lives in the user's data folder and may hold anything: any bytes give a
// configuration whose address a token may travel to, or nothing.
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/platform/http/url.h"
#include "core/services/connectors/composio_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    static const auto folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("velnor-fuzz-composio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    {
        std::ofstream out(folder / "composio.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (const auto config = ComposioService::Config::resolve(folder))
        if (!isCredentialSafeUrl(config->proxyURL))
            __builtin_trap();
    return 0;
}
