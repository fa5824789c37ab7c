#pragma once

// The application's resource folder: data files the program loads (property lists, icons) and its
// information dictionary. The agent roster and the template scripts kept beside them are compiled
// into the program instead and never read here.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/storage/property_list.h"

namespace velnor {

class ResourceBundle {
  public:
    static constexpr const char* kResourcesDirectoryVariable = "VELNOR_RESOURCES_DIR";
    static constexpr const char* kInfoFileName = "Info.plist";
    static constexpr std::size_t kMaximumInfoBytes = 65536;
    // Keys answered from the build itself, whatever Info.plist says.
    static constexpr const char* kVersionKey = "CFBundleShortVersionString";
    static constexpr const char* kFlavorKey = "VelnorBuildFlavor";

    // Reads `resourcesDirectory`/Info.plist once, now. A missing, oversized or malformed file
    // leaves only the build keys; `infoProblem` says why.
    explicit ResourceBundle(std::filesystem::path resourcesDirectory);

    // The running application's bundle, created on first use: the folder named by the environment
    // variable VELNOR_RESOURCES_DIR when it is set and not empty (installed builds), else the
    // source tree's resources folder compiled in.
    static const ResourceBundle& application();
    static std::filesystem::path defaultResourcesDirectory(const char* environmentValue);

    const std::filesystem::path& resourcesDirectory() const { return directory_; }

    // The file "name.extension" (just "name" when the extension is empty) directly in the
    // resource folder, when it exists as a regular file. Names holding a path separator, and "."
    // or "..", are never resources.
    std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                         std::string_view extension) const;
    // The same as a "file://" URL, percent-encoded.
    std::optional<std::string> urlForResource(std::string_view name,
                                              std::string_view extension) const;

    // Info.plist's entries with the build keys set from the build.
    const PropertyListDict& infoDictionary() const { return info_; }
    std::optional<PropertyListValue> infoValue(std::string_view key) const;
    // Why Info.plist contributed nothing, when it was present but unusable.
    const std::optional<std::string>& infoProblem() const { return infoProblem_; }

  private:
    std::filesystem::path directory_;
    PropertyListDict info_;
    std::optional<std::string> infoProblem_;
};

}  // namespace velnor
