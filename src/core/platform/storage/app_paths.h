#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velnor {

// Where the application keeps its files. The folders are injected so tests use a temporary
// folder; `fromEnvironment` gives the real ones. Nothing is created until asked.
class AppPaths {
  public:
    // Reads an environment variable; nullopt when unset.
    using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

    AppPaths(std::filesystem::path applicationSupportFolder, std::filesystem::path configFolder,
             std::filesystem::path cacheFolder = {});

    // $XDG_DATA_HOME/Velnor (default ~/.local/share/Velnor), $XDG_CONFIG_HOME/velnor (default
    // ~/.config/velnor) and $XDG_CACHE_HOME/velnor (default ~/.cache/velnor). XDG variables that
    // are empty or relative are ignored, as the XDG base directory rules require. The home folder
    // is $HOME, else the password database entry. Throws FileError(noHomeFolder) when neither gives
    // an absolute path.
    static AppPaths fromEnvironment();
    static AppPaths fromEnvironment(const EnvironmentLookup& environment);

    const std::filesystem::path& applicationSupportFolder() const { return applicationSupport_; }
    const std::filesystem::path& configFolder() const { return config_; }
    // What can be made again: nothing kept there is ever the only copy of anything. Empty when
    // neither XDG_CACHE_HOME nor a home folder names one.
    const std::filesystem::path& cacheFolder() const { return cache_; }

    // Create the folder (and missing parents) with mode 0700 if needed and return it.
    // Throws FileError(directoryCreation).
    std::filesystem::path ensureApplicationSupportFolder() const;
    std::filesystem::path ensureConfigFolder() const;

  private:
    std::filesystem::path applicationSupport_;
    std::filesystem::path config_;
    std::filesystem::path cache_;
};

}  // namespace velnor
