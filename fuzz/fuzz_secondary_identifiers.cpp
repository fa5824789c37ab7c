// The identifier rules of the secondary pane judge text from catalog answers and the wire: no
// crash, and what a rule accepts is kept byte for byte and stays inside the rule's bounds.
#include <cstdint>
#include <string_view>

#include "core/navigation/secondary_focus_types.h"

namespace {
using namespace velnor;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto plugin = PluginID::parse(text)) {
        check(plugin->rawValue() == text && !text.empty() && text.size() <= 256);
        check(!secondary_identifier_rules::hasSchemePrefix(text));
        check(SkillID::parse(text).has_value());  // one rule for both
    }
    if (const auto connector = ConnectorID::parse(text)) {
        check(connector->rawValue() == text && text.size() <= ConnectorID::kMaximumLength);
        // Every connector identifier is also a valid focus control and scroll anchor.
        check(SecondaryFocusControlID::parse(text).has_value());
        check(SecondaryScrollAnchorID::parse(text).has_value());
    }
    if (const auto control = SecondaryFocusControlID::parse(text)) {
        check(control->rawValue() == text && text.size() <= 256);
        for (unsigned char c : text)
            check(c < 0x80 && c != ' ');
    }
    if (SemanticVersion::isValid(text)) {
        const auto version = SemanticVersion::parse(text);
        check(version && version->rawValue() == text);
        check(text.find(' ') == std::string_view::npos && text.find('.') != std::string_view::npos);
    }
    return 0;
}
