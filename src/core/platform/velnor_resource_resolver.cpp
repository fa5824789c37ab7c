/*
 * Finds resource files by name and extension in one directory, trying its nested bundle folder
 * before the directory itself. The shared application resolver picks that directory once, on first
 * use, and keeps it for the life of the process.
 */
#include "core/platform/velnor_resource_resolver.h"

#include <string>
#include <system_error>

namespace velnor {
namespace {

std::optional<std::filesystem::path> existingFile(const std::filesystem::path& folder,
                                                  const std::string& fileName) {
    std::error_code ec;
    const auto candidate = folder / fileName;
    // The error_code overload makes an unreadable path count as absent where the other would
    // throw.
    if (std::filesystem::is_regular_file(candidate, ec))
        return candidate;
    return std::nullopt;
}

std::optional<std::filesystem::path> applicationResourcesDirectory() {
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Drops the file name and its folder: /opt/x/bin/app leads to
        // /opt/x/share/velnor/resources.
        const auto installed = executable.parent_path().parent_path() / "share/velnor/resources";
        if (std::filesystem::is_directory(installed, ec))
            return installed;
    }
    // The build-time directory is returned without checking that it exists.
    return std::filesystem::path(VELNOR_RESOURCES_DIR);
}

}  // namespace

VelnorResourceResolver::VelnorResourceResolver(
    std::optional<std::filesystem::path> resourcesDirectory)
    : resourcesDirectory_(std::move(resourcesDirectory)) {}

const VelnorResourceResolver& VelnorResourceResolver::application() {
    static const VelnorResourceResolver resolver(applicationResourcesDirectory());
    return resolver;
}

std::optional<std::filesystem::path> VelnorResourceResolver::url(
    std::string_view forResource, std::string_view withExtension) const {
    if (!resourcesDirectory_ || forResource.empty())
        return std::nullopt;
    std::string fileName(forResource);
    // An empty extension adds no dot.
    if (!withExtension.empty()) {
        fileName += '.';
        fileName += withExtension;
    }
    if (auto nested = existingFile(*resourcesDirectory_ / nestedBundleName, fileName))
        return nested;
    return existingFile(*resourcesDirectory_, fileName);
}

}  // namespace velnor
