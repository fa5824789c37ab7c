#include <cstdint>
#include <string_view>

#include "core/platform/storage/property_list.h"

namespace {

// Walks the whole tree so every accessor sees what the reader built.
std::size_t walk(const velnor::PropertyListValue& value) {
    std::size_t nodes = 1;
    if (const auto* array = value.asArray())
        for (const auto& item : *array)
            nodes += walk(item);
    if (const auto* dict = value.asDict()) {
        for (const auto& [key, item] : *dict) {
            if (dict->find(key) != &item)
                __builtin_trap();  // keys are unique
            nodes += walk(item);
        }
    }
    return nodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const velnor::PropertyListValue root = velnor::parsePropertyList(bytes, 65536);
        (void)walk(root);
    } catch (const velnor::PropertyListError&) {
        // Typed rejection is the expected outcome for most inputs; anything else escapes and fails.
    }
    return 0;
}
