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

namespace {

std::string_view kindWord(const std::optional<CapabilityBrandKind>& kind) {
    if (!kind)
        return "capability";
    switch (*kind) {
        case CapabilityBrandKind::connector:
            return "connector";
        case CapabilityBrandKind::plugin:
            return "plugin";
        case CapabilityBrandKind::skill:
            return "skill";
    }
    return "capability";
}

}  // namespace

CapabilityBrandMarkAccessibilityCopy CapabilityBrandMarkAccessibilityCopy::resolve(
    const CapabilityBrandMark& mark, bool rendersOriginalAsset) {
    std::optional<std::string> name;
    if (const auto* record = std::get_if<CapabilityBrandAssetRecord>(&mark.content))
        name = record->accessibilityLabel();
    else if (mark.identity)
        name = mark.identity->displayNameSnapshot();
    const std::string word(kindWord(mark.kind));
    if (!name) {
        std::string label = word + " mark unavailable";
        label[0] = static_cast<char>(label[0] - 'a' + 'A');
        return {label};
    }
    return {*name + ", " + word + (rendersOriginalAsset ? " brand mark" : " mark unavailable")};
}

}  // namespace velnor
