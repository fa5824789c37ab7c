/*
 * Turns a resource name and extension into the path of an existing file, trying the folders in a
 * fixed order and returning the first match. Nothing is cached, so each lookup checks the file
 * system again.
 */
#include "core/platform/storage/velnor_resource_resolver.h"

#include <string>
#include <system_error>

#include "core/platform/storage/resource_bundle.h"
#include "velnor/source_paths.h"

namespace velnor {
namespace {

std::optional<std::filesystem::path> existingFile(const std::filesystem::path& folder,
                                                  const std::string& fileName) {
    std::error_code ec;
    const auto candidate = folder / fileName;
    if (std::filesystem::is_regular_file(candidate, ec))
        return candidate;
    return std::nullopt;
}

// A resource is named by a plain file name: no path separators, never "." or "..".
bool isPlainName(std::string_view name) {
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

VelnorResourceResolver::VelnorResourceResolver(
    std::optional<std::filesystem::path> resourcesDirectory,
    std::optional<std::filesystem::path> renderedDirectory)
    : resourcesDirectory_(std::move(resourcesDirectory)),
      renderedDirectory_(std::move(renderedDirectory)) {}

const VelnorResourceResolver& VelnorResourceResolver::application() {
    static const VelnorResourceResolver resolver = [] {
        const auto& resources = ResourceBundle::application().resourcesDirectory();
        std::optional<std::filesystem::path> rendered;
        // The paths are compared as written, without resolving them on disk, so the same folder
        // spelled differently leaves rendered empty.
        if (resources == std::filesystem::path(VELNOR_RESOURCES_DIR))
            rendered = std::filesystem::path(VELNOR_RENDERED_RESOURCES_DIR);
        return VelnorResourceResolver(resources, std::move(rendered));
    }();
    return resolver;
}

std::optional<std::filesystem::path> VelnorResourceResolver::url(
    std::string_view forResource, std::string_view withExtension) const {
    if (!resourcesDirectory_ || forResource.empty() || !isPlainName(forResource) ||
        !isPlainName(withExtension))
        return std::nullopt;
    std::string fileName(forResource);
    if (!withExtension.empty()) {
        fileName += '.';
        fileName += withExtension;
    }
    // For "icon" and "pdf" this tries icon.pdf in the resources folder's nested bundle, then in
    // the resources folder, then in the same two places under the rendered folder. A file in the
    // resources folder therefore wins over a rendered one of the same name.
    for (const auto* folder : {&resourcesDirectory_, &renderedDirectory_}) {
        if (!*folder)
            continue;
        if (auto nested = existingFile(**folder / nestedBundleName, fileName))
            return nested;
        if (auto file = existingFile(**folder, fileName))
            return file;
    }
    return std::nullopt;
}

}  // namespace velnor
