#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace velnor {

// Finds a named resource file of the application: first in the workspace module's own resource
// folder inside the resources folder, then in the resources folder itself, then among the images
// the build rendered from those folders (a PDF as "<name>.pdf.png"), laid out alike.
class VelnorResourceResolver {
  public:
    // The folder of the workspace module's resources inside the resources folder.
    static constexpr std::string_view nestedBundleName = "VelnorWorkspace_VelnorWorkspace.bundle";

    // Resolves in `resourcesDirectory`, then in `renderedDirectory`; with no resources folder,
    // every lookup gives nothing.
    explicit VelnorResourceResolver(std::optional<std::filesystem::path> resourcesDirectory,
                                    std::optional<std::filesystem::path> renderedDirectory = {});

    // The running application's resources: the folder of `ResourceBundle::application()`, and
    // when that is this checkout's own folder, the images its build rendered. An installed
    // application carries those among its resources.
    static const VelnorResourceResolver& application();

    // The file "<name>.<extension>" (just "<name>" for an empty extension), nested copy first;
    // nothing when neither place has it, or when the name or extension holds a path separator or
    // is "." or "..".
    std::optional<std::filesystem::path> url(std::string_view forResource,
                                             std::string_view withExtension) const;

    const std::optional<std::filesystem::path>& resourcesDirectory() const {
        return resourcesDirectory_;
    }

  private:
    std::optional<std::filesystem::path> resourcesDirectory_;
    std::optional<std::filesystem::path> renderedDirectory_;
};

}  // namespace velnor
