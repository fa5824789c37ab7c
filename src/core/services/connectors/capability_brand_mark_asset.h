#pragma once

// What the brand-mark view needs beside the resolver: where an approved mark's image lies among
// the application's resources for an appearance, and how the mark is spoken.

#include <filesystem>
#include <optional>
#include <string>

#include "core/foundation/localized_text.h"
#include "core/platform/storage/velnor_resource_resolver.h"
#include "core/services/connectors/capability_brand_mark_resolver.h"

namespace velnor {

struct CapabilityBrandMarkLocatedAsset {
    CapabilityBrandAssetRecord record;
    CapabilityBrandAssetVariant variant;
    std::filesystem::path file;
    bool operator==(const CapabilityBrandMarkLocatedAsset&) const = default;
};

struct CapabilityBrandMarkAssetLoader {
    // The image file of an approved mark for the appearance (its own variant, else the universal
    // one); nothing for a neutral mark, a record without a variant for it, or a file the
    // resources do not hold as a regular file. Qt Quick draws no PDF, so a PDF variant is drawn
    // from the PNG the build renders it to, "<name>.pdf.png". Whether the bytes are an image is
    // for the view to find out as it decodes them.
    static std::optional<CapabilityBrandMarkLocatedAsset> locate(
        const CapabilityBrandMark& mark, CapabilityBrandAppearance appearance,
        const VelnorResourceResolver& resources);
};

// The mark's spoken label in `locale`, to be looked up in the application's translations; the
// name is its argument, put in untranslated.
struct CapabilityBrandMarkAccessibilityCopy {
    LocalizedText label;

    static CapabilityBrandMarkAccessibilityCopy resolve(const CapabilityBrandMark& mark,
                                                        bool rendersOriginalAsset,
                                                        const std::string& locale);
    bool operator==(const CapabilityBrandMarkAccessibilityCopy&) const = default;
};

}  // namespace velnor
