#include "core/services/providers/common/provider_key_lookup.h"

#include "core/platform/storage/regular_file.h"
#include "core/services/providers/common/provider_text.h"

namespace velnor {

std::optional<std::string> ProviderKeyLookup::readPrivateKeyFile(
    const std::filesystem::path& file) {
    std::string content;
    try {
        content = readPrivateRegularFile(file, 64 * 1024, 0600);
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
    if (allowFileFallback && policy.allowsClientModelProviderKeys() && applicationSupportDirectory)
        return readPrivateKeyFile(*applicationSupportDirectory / std::string(name));
    return std::nullopt;
}

}  // namespace velnor
