#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/storage/keychain_storing.h"
#include "core/services/providers/common/agent_messaging.h"
#include "core/services/providers/common/environment_policy.h"

namespace velnor {

// Where a vendor API key comes from: the environment variable, then the keychain, then (only in
// the development and test modes, and only from a private file of mode 0600) a key file in the
// application-support folder. A key in a clear file that others can read is not a key.
struct ProviderKeyLookup {
    // Reads a generic password by account name; empty when no keychain is at hand.
    using KeychainReader = std::function<std::optional<std::string>(std::string_view account)>;

    static constexpr std::string_view keychainService = "ai.velnor.model-provider-keys";

    Environment environment;
    KeychainReader keychain;
    bool allowFileFallback = false;
    EnvironmentPolicy policy;
    // The application-support folder (…/Velnor); key files lie directly in it. None: the user's,
    // as `environment` places it.
    std::optional<std::filesystem::path> applicationSupportDirectory;

    // `variable` e.g. "OPENAI_API_KEY", `name` e.g. "openai-api-key" (keychain account and file).
    std::optional<std::string> key(std::string_view variable, std::string_view name) const;

    // Reads the keys from the system keychain under `keychainService`; a keychain that cannot be
    // read gives no key.
    static KeychainReader keychainReader(std::shared_ptr<const KeychainStoring> keychain);

    // The lookup of a provider configured outside the factory: this process's environment and,
    // where `policy` allows client keys, the key files of the user's application-support folder;
    // no keychain. Without a home folder there is no such folder and so no file.
    static ProviderKeyLookup ofProcess(const EnvironmentPolicy& policy);

    // The trimmed UTF-8 content of a regular file owned by this user with mode 0600, or nothing.
    static std::optional<std::string> readPrivateKeyFile(const std::filesystem::path& file);
    // The user's application-support folder (…/Velnor) by the XDG rules over `environment`;
    // none when no home folder can be found.
    static std::optional<std::filesystem::path> userApplicationSupportDirectory(
        const Environment& environment);
};

}  // namespace velnor
