#include "core/services/providers/common/provider_key_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/services/providers/common/provider_text.h"

namespace velnor {

std::optional<std::string> ProviderKeyLookup::readPrivateKeyFile(
    const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 07777) != 0600 || info.st_size > 64 * 1024)
        return std::nullopt;
    std::string content;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, n);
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
