// The brand manifest is a data file a build ships: any bytes decode to valid records or fail with
// the manifest's own error, never a partial manifest.
#include <cstdint>
#include <string_view>

#include "core/services/connectors/capability_brand_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    try {
        const auto manifest = CapabilityBrandManifest::decode(
            std::string_view(reinterpret_cast<const char*>(data), size));
        for (const auto& record : manifest.records)
            if (record.accessibilityLabel().empty() || record.subjectID().stableID().empty())
                __builtin_trap();
    } catch (const CapabilityBrandManifestError&) {
    }
    return 0;
}
