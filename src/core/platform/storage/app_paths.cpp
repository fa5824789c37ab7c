/*
 * Resolves the data, config and cache folders from environment variables, with the home folder as
 * fallback. Each variable is read through an injected lookup, so the same rules apply to the
 * process environment and to a substitute. Resolving creates nothing on disk; the ensure methods
 * do that, and they cover data and config but not cache.
 */
#include "core/platform/storage/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/platform/storage/atomic_file.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> processEnvironment(const char* name) {
    // Copied at once, since a later change to the environment may invalidate the pointer getenv
    // returns.
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

std::optional<fs::path> absoluteVariable(const AppPaths::EnvironmentLookup& environment,
                                         const char* name) {
    auto value = environment(name);
    if (!value || value->empty())
        return std::nullopt;
    fs::path path(*value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

fs::path homeFolder(const AppPaths::EnvironmentLookup& environment) {
    if (auto home = absoluteVariable(environment, "HOME"))
        return *home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, hence the fallback size. The strings in entry
    // point into this buffer, so it must outlive their use.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    // A user without an entry yields 0 with a null result, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr && fs::path(result->pw_dir).is_absolute())
        return fs::path(result->pw_dir);
    throw FileError(FileErrorKind::noHomeFolder, {}, "HOME unset and no password entry");
}

}  // namespace

AppPaths::AppPaths(fs::path applicationSupportFolder, fs::path configFolder, fs::path cacheFolder)
    : applicationSupport_(std::move(applicationSupportFolder)),
      config_(std::move(configFolder)),
      cache_(std::move(cacheFolder)) {}

AppPaths AppPaths::fromEnvironment() {
    return fromEnvironment(processEnvironment);
}

AppPaths AppPaths::fromEnvironment(const EnvironmentLookup& environment) {
    auto data = absoluteVariable(environment, "XDG_DATA_HOME");
    auto config = absoluteVariable(environment, "XDG_CONFIG_HOME");
    auto cache = absoluteVariable(environment, "XDG_CACHE_HOME");
    std::optional<fs::path> home;
    // Home is looked up only if needed: with XDG_DATA_HOME=/d, HOME=/home/u and the rest unset,
    // data is /d/Velnor and config /home/u/.config/velnor.
    if (!data || !config) {
        home = homeFolder(environment);
        if (!data)
            data = *home / ".local" / "share";
        if (!config)
            config = *home / ".config";
    }
    // Without a cache folder of its own the application keeps no cache; that alone is no
    // reason to refuse a launch that has its other folders.
    if (!cache) {
        // The lookup can throw here only when data and config both came from their variables;
        // otherwise home is already set.
        try {
            cache = (home ? *home : homeFolder(environment)) / ".cache";
        } catch (const FileError&) {
            return AppPaths(*data / "Velnor", *config / "velnor");
        }
    }
    return AppPaths(*data / "Velnor", *config / "velnor", *cache / "velnor");
}

fs::path AppPaths::ensureApplicationSupportFolder() const {
    createPrivateDirectories(applicationSupport_);
    return applicationSupport_;
}

fs::path AppPaths::ensureConfigFolder() const {
    createPrivateDirectories(config_);
    return config_;
}

}  // namespace velnor
