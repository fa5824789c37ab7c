#include "core/services/connectors/capability_brand_mark_asset.h"

#include <system_error>

namespace velnor {

std::optional<CapabilityBrandMarkLocatedAsset> CapabilityBrandMarkAssetLoader::locate(
    const CapabilityBrandMark& mark, CapabilityBrandAppearance appearance,
    const VelnorResourceResolver& resources) {
    const auto* record = std::get_if<CapabilityBrandAssetRecord>(&mark.content);
    if (!record)
        return std::nullopt;
    const auto& variant = record->variants().asset(appearance);
    if (!variant)
        return std::nullopt;
    const bool pdf = variant->key().format() == CapabilityBrandAssetFormat::pdf;
    const auto file = resources.url(variant->key().resourceName(), pdf ? "pdf.png" : "png");
    if (!file)
        return std::nullopt;
    // A FIFO or device under the resource's name would hang the decoder on the UI thread.
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error))
        return std::nullopt;
    return CapabilityBrandMarkLocatedAsset{*record, *variant, *file};
}

CapabilityBrandMarkAccessibilityCopy CapabilityBrandMarkAccessibilityCopy::resolve(
    const CapabilityBrandMark& mark, bool rendersOriginalAsset, const std::string& locale) {
    std::optional<std::string> name;
    if (const auto* record = std::get_if<CapabilityBrandAssetRecord>(&mark.content))
        name = record->accessibilityLabel();
    else if (mark.identity)
        name = mark.identity->displayNameSnapshot();
    // Each text is written out in full where it is chosen, so that the translation tool finds it.
    const auto made = [&](LocalizedText text) {
        text.argument = name;
        text.locale = locale;
        return CapabilityBrandMarkAccessibilityCopy{std::move(text)};
    };
    using K = CapabilityBrandKind;
    if (!name) {
        if (mark.kind == K::connector)
            return made(
                VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "Connector mark unavailable", ""));
        if (mark.kind == K::plugin)
            return made(
                VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "Plugin mark unavailable", ""));
        if (mark.kind == K::skill)
            return made(
                VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "Skill mark unavailable", ""));
        return made(
            VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "Capability mark unavailable", ""));
    }
    if (!rendersOriginalAsset) {
        if (mark.kind == K::connector)
            return made(VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark",
                                               "%1, connector mark unavailable", ""));
        if (mark.kind == K::plugin)
            return made(
                VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "%1, plugin mark unavailable", ""));
        if (mark.kind == K::skill)
            return made(
                VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "%1, skill mark unavailable", ""));
        return made(
            VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "%1, capability mark unavailable", ""));
    }
    if (mark.kind == K::connector)
        return made(
            VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "%1, connector brand mark",
                                   "Accessible label for an admitted connector brand mark."));
    if (mark.kind == K::plugin)
        return made(VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "%1, plugin brand mark",
                                           "Accessible label for an admitted plugin brand mark."));
    if (mark.kind == K::skill)
        return made(VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "%1, skill brand mark",
                                           "Accessible label for an admitted skill brand mark."));
    return made(VELNOR_TRANSLATE_NOOP3("CapabilityBrandMark", "%1, capability brand mark", ""));
}

}  // namespace velnor
