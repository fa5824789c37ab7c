#include "core/platform/storage/velnor_resource_resolver.h"

#include <string>
#include <system_error>

#include "core/platform/storage/resource_bundle.h"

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
    std::optional<std::filesystem::path> resourcesDirectory)
    : resourcesDirectory_(std::move(resourcesDirectory)) {}

const VelnorResourceResolver& VelnorResourceResolver::application() {
    static const VelnorResourceResolver resolver(
        ResourceBundle::application().resourcesDirectory());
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
    if (auto nested = existingFile(*resourcesDirectory_ / nestedBundleName, fileName))
        return nested;
    return existingFile(*resourcesDirectory_, fileName);
}

}  // namespace velnor
