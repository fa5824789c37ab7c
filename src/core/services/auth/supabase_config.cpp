/*
 * Works out which backend endpoint this machine should use. resolve reads the file once at the
 * start, then looks up the URL and the key separately through one shared lookup that stops at the
 * first source holding a value. The helpers turn the read failures they catch into an empty
 * result, so the search can go on. Validation comes after a value has been chosen, so a bad value
 * from an early source is not replaced by a good one from a later source.
 */
#include "core/services/auth/supabase_config.h"

#include "core/foundation/log.h"
#include "core/platform/http/url.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"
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
        text = readOwnFile(path, kMaximumFileBytes);
    } catch (const RegularFileError& e) {
        // Another user's file, or one in a folder another user can change, would send the
        // sign-in and the workspace's data where that user says.
        if (e.kind() == RegularFileErrorKind::refusedFolder ||
            e.kind() == RegularFileErrorKind::notPrivate)
            log::warning("auth", "machine endpoint: {} not used: {}", path.string(), e.detail());
        // Every RegularFileError ends as "no file"; kinds other than the two above leave no log
        // line.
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

std::optional<std::filesystem::path> SupabaseConfig::configFileURL() {
    try {
        return AppPaths::fromEnvironment().applicationSupportFolder() / std::string(configFileName);
    } catch (const Error&) {
        log::warning("auth", "configuration: no home folder for the machine's endpoint file");
        return std::nullopt;
    }
}

std::optional<SupabaseConfig> SupabaseConfig::resolve(
    const Environment& environment, const std::optional<std::filesystem::path>& configFile,
    const KeychainStoring& keychain) {
    std::optional<FileValues> file;
    // A path that is given but cannot be read does not fall back to the default one.
    if (const auto path = configFile ? configFile : configFileURL())
        file = readFile(*path);
    const auto value = [&](std::string_view variable, std::string FileValues::*field,
                           std::string_view account) -> std::optional<std::string> {
        // A variable that is set but empty still counts as found: an empty SUPABASE_ANON_KEY makes
        // resolve return nothing even when the file holds a key.
        if (const auto it = environment.find(variable); it != environment.end())
            return it->second;
        if (file)
            return (*file).*field;
        return keychainString(keychain, account);
    };
    const auto url = value(urlVariable, &FileValues::url, urlAccount);
    if (!url)
        return std::nullopt;
    // Looked up only once a URL is found, which spares a keychain read when there is none.
    const auto key = value(anonKeyVariable, &FileValues::anonKey, anonKeyAccount);
    if (!key || key->empty())
        return std::nullopt;
    const auto parsed = Url::parse(*url);
    // rfind at position 0 matches only at the start, and it is case-sensitive, so "HTTPS:" is
    // refused. The parsed form serves only as a check; the text is returned as it was written.
    if (!parsed || url->rfind("https:", 0) != 0)
        return std::nullopt;
    return SupabaseConfig{*url, *key};
}

}  // namespace velnor
