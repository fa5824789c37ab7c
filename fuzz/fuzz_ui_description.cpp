#include <cstdint>
#include <string_view>

#include "core/services/ui_description/ui_description_resolver.h"

// Any model output parses and resolves to a root node or nothing, without a crash, within the
// token, depth, call and step bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto root = velnor::ui_description::parse(text);
    if (root && root->type.empty())
        __builtin_trap();
    const auto direct = velnor::ui_description::parseSource(text);
    if (direct && direct->type.empty())
        __builtin_trap();
    return 0;
}
