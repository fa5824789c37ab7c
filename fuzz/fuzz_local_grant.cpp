/*
 * Tries the same bytes as a grant twice, first through the decoder in memory and then as a file
 * that the store loads. Refusing them is fine in both, but the store must do so as `corrupt` and
 * leave the file in quarantine.
 */
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/platform/json/json_support.h"
#include "file_store_check.h"
#include "local_execution/persistence/local_grant_store.h"

// A grant file either decodes and round-trips or is quarantined with `corrupt`.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const LocalResourceGrant grant = decodeLocalResourceGrant(text);
        if (decodeLocalResourceGrant(encodeLocalResourceGrant(grant)) != grant)
            __builtin_trap();
    } catch (const DecodingError&) {
    }

    static const std::filesystem::path& folder = velnor_fuzz::workFolder();
    LocalGrantStore store(folder);
    // The stream is a temporary, so it is closed, and its bytes written out, before load() opens
    // the file.
    std::ofstream(folder / "resrc_fuzzed.json", std::ios::binary | std::ios::trunc)
        .write(text.data(), text.size());
    try {
        store.load("resrc_fuzzed");
    } catch (const LocalGrantStoreError& error) {
        if (error.kind() != LocalGrantStoreErrorKind::corrupt ||
            !std::filesystem::exists(folder / "quarantine" / "resrc_fuzzed.json"))
            __builtin_trap();
    }
    return 0;
}
