// composio.json lives in the user's data folder and may hold anything: any bytes give a
// configuration whose address a token may travel to, or nothing.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/platform/http/url.h"
#include "core/services/connectors/composio_service.h"
#include "file_store_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    static const std::filesystem::path& folder = velnor_fuzz::workFolder();
    {
        std::ofstream out(folder / "composio.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (const auto config = ComposioService::Config::resolve(folder))
        if (!isCredentialSafeUrl(config->proxyURL))
            __builtin_trap();
    return 0;
}
