#include "core/services/providers/common/provider_key_lookup.h"

#include "core/foundation/error.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/regular_file.h"
#include "core/services/providers/common/provider_text.h"

namespace velnor {

std::optional<std::string> ProviderKeyLookup::readPrivateKeyFile(
    const std::filesystem::path& file) {
    std::string content;
    try {
        content = readOwnFile(file, 64 * 1024, 0600);
    } catch (const RegularFileError&) {
        return std::nullopt;
    }
    const std::string valid = providers::utf8OrEmpty(content);
    auto trimmed = providers::trimWhitespace(valid);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

ProviderKeyLookup::KeychainReader ProviderKeyLookup::keychainReader(
    std::shared_ptr<const KeychainStoring> keychain) {
    return
        [keychain = std::move(keychain)](std::string_view account) -> std::optional<std::string> {
            try {
                return keychain->readString(keychainService, account);
            } catch (const KeychainError&) {
                return std::nullopt;
            }
        };
}

ProviderKeyLookup ProviderKeyLookup::ofProcess(const EnvironmentPolicy& policy) {
    ProviderKeyLookup lookup{processEnvironment(), nullptr, true, policy, std::nullopt};
    try {
        lookup.applicationSupportDirectory = AppPaths::fromEnvironment().applicationSupportFolder();
    } catch (const Error&) {
        // No home folder: no key file either.
    }
    return lookup;
}

std::optional<std::string> ProviderKeyLookup::key(std::string_view variable,
                                                  std::string_view name) const {
    if (auto it = environment.find(std::string(variable)); it != environment.end()) {
        auto trimmed = providers::trimWhitespace(it->second);
        if (!trimmed.empty())
            return std::string(trimmed);
    }
    if (keychain) {
        if (auto stored = keychain(name)) {
            auto trimmed = providers::trimWhitespace(*stored);
            if (!trimmed.empty())
                return std::string(trimmed);
        }
    }
    if (!allowFileFallback || !policy.allowsClientModelProviderKeys())
        return std::nullopt;
    const auto folder = applicationSupportDirectory ? applicationSupportDirectory
                                                    : userApplicationSupportDirectory(environment);
    if (!folder)
        return std::nullopt;
    return readPrivateKeyFile(*folder / std::string(name));
}

std::optional<std::filesystem::path> ProviderKeyLookup::userApplicationSupportDirectory(
    const Environment& environment) {
    try {
        return AppPaths::fromEnvironment([&](const char* name) -> std::optional<std::string> {
                   if (auto it = environment.find(name); it != environment.end())
                       return it->second;
                   return std::nullopt;
               })
            .applicationSupportFolder();
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace velnor
