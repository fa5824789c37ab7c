#include <cstdint>
#include <string_view>

#include "core/services/templates/template_script_loader.h"

// Any bytes: either a tree of rows that the loader vouches for, or its typed error. Nothing else
// may escape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto channels = velnor::TemplateScriptLoader::parse(bytes, "marketing-agency");
        for (const auto& top : channels)
            for (const auto* node : top.flattened())
                for (const auto& row : node->rows)
                    if (!row.dayOffset || !row.clockTime ||
                        !velnor::TemplateScriptLoader::scriptMinutes(*row.clockTime))
                        __builtin_trap();
    } catch (const velnor::TemplateScriptError&) {
    }
    return 0;
}
