#include "core/services/auth/supabase_config.h"

#include "core/foundation/log.h"
#include "core/platform/http/url.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/platform/storage/regular_file.h"

namespace velnor {
namespace {

// A machine file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaximumFileBytes = 65536;

struct FileValues {
    std::string url;
    std::string anonKey;
};

std::optional<FileValues> readFile(const std::filesystem::path& path) {
    std::string text;
    try {
        text = readRegularFile(path, kMaximumFileBytes);
    } catch (const RegularFileError&) {
        return std::nullopt;
    }
    try {
        const Json j = requireObject(parseJson(text));
        return FileValues{required<std::string>(j, "url"), required<std::string>(j, "anonKey")};
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<std::string> keychainString(const KeychainStoring& keychain,
                                          std::string_view account) {
    try {
        return keychain.readString(SupabaseConfig::keychainService, account);
    } catch (const KeychainError& e) {
        log::warning("auth", "machine endpoint: keychain unreadable ({})", enumName(e.kind()));
        return std::nullopt;
    }
}

}  // namespace

std::optional<SupabaseConfig> SupabaseConfig::resolve(
    const std::optional<std::filesystem::path>& configFile, const KeychainStoring& keychain) {
    std::optional<FileValues> file;
    if (configFile)
        file = readFile(*configFile);
    std::optional<std::string> url =
        file ? std::optional(file->url) : keychainString(keychain, urlAccount);
    if (!url)
        return std::nullopt;
    std::optional<std::string> key =
        file ? std::optional(file->anonKey) : keychainString(keychain, anonKeyAccount);
    if (!key || key->empty())
        return std::nullopt;
    const auto parsed = Url::parse(*url);
    if (!parsed || url->rfind("https:", 0) != 0)
        return std::nullopt;
    return SupabaseConfig{*url, *key};
}

}  // namespace velnor
