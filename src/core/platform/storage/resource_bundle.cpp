/*
 * Serves the files directly inside one folder, and the dictionary read from that folder's
 * Info.plist. The dictionary is loaded once, in the constructor, and answers later queries from
 * memory, while resource lookups check the file system on each call. URLs are built from the path
 * lookup, so both accept the same names.
 */
#include "core/platform/storage/resource_bundle.h"

#include <cstdlib>
#include <system_error>

#include "velnor/build_info.h"
#include "velnor/source_paths.h"

namespace velnor {
namespace {

// A NUL byte is refused because system calls would end the path there. An empty string passes, as
// an empty extension must; pathForResource tests the name for emptiness itself.
bool isPlainName(std::string_view s) {
    return s.find('/') == std::string_view::npos && s.find('\0') == std::string_view::npos &&
           s != "." && s != "..";
}

// The slash is let through because whole paths are encoded, and their separators must stay.
bool isUnreservedUrlByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

ResourceBundle::ResourceBundle(std::filesystem::path resourcesDirectory)
    : directory_(std::move(resourcesDirectory)) {
    const std::filesystem::path infoPath = directory_ / kInfoFileName;
    std::error_code ec;
    if (std::filesystem::exists(infoPath, ec)) {
        try {
            const PropertyListValue root = readPropertyListFile(infoPath, kMaximumInfoBytes);
            if (const auto* dict = root.asDict()) {
                info_ = *dict;
            } else {
                infoProblem_ = infoPath.string() + ": the root is not a dictionary";
            }
        } catch (const PropertyListError& e) {
            infoProblem_ = infoPath.string() + ": " + e.code() + ": " + e.detail();
        }
    }
    // Set after the file is read, so these replace entries with the same keys, and are present
    // even when reading failed.
    info_.set(kVersionKey, std::string(build_info::kVersion));
    info_.set(kFlavorKey, std::string(build_info::kFlavor));
}

std::filesystem::path ResourceBundle::defaultResourcesDirectory(const char* environmentValue) {
    if (environmentValue && *environmentValue)
        return std::filesystem::path(environmentValue);
    return std::filesystem::path(VELNOR_RESOURCES_DIR);
}

const ResourceBundle& ResourceBundle::application() {
    // Initialised once, even when threads make the first call together; later changes to the
    // environment variable have no effect.
    static const ResourceBundle bundle(
        defaultResourcesDirectory(std::getenv(kResourcesDirectoryVariable)));
    return bundle;
}

std::optional<std::filesystem::path> ResourceBundle::pathForResource(
    std::string_view name, std::string_view extension) const {
    if (name.empty() || !isPlainName(name) || !isPlainName(extension))
        return std::nullopt;
    std::string fileName(name);
    if (!extension.empty())
        fileName += "." + std::string(extension);
    std::filesystem::path path = directory_ / fileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    return path;
}

std::optional<std::string> ResourceBundle::urlForResource(std::string_view name,
                                                          std::string_view extension) const {
    const auto path = pathForResource(name, extension);
    if (!path)
        return std::nullopt;
    std::error_code ec;
    // The folder may have been given as a relative path, which a file URL cannot carry.
    std::filesystem::path absolute = std::filesystem::absolute(*path, ec);
    if (ec)
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned bytes keep c >> 4 within 0 to 15 for non-ASCII text. A space (0x20) becomes %20,
    // and the UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : absolute.string()) {
        if (isUnreservedUrlByte(c)) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 0x0F]);
        }
    }
    return url;
}

std::optional<PropertyListValue> ResourceBundle::infoValue(std::string_view key) const {
    if (const PropertyListValue* value = info_.find(key))
        return *value;
    return std::nullopt;
}

}  // namespace velnor
