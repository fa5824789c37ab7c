#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velnor {

class KeychainStoring;

// The backend project: base URL (https) and public client key, sent as the "apikey" header. Every
// backend transport is built from one.
struct SupabaseConfig {
    // Keychain service of the machine's endpoint items and of the legacy session item.
    static constexpr std::string_view keychainService = "app.velnor.supabase";
    static constexpr std::string_view urlAccount = "supabase-url";
    static constexpr std::string_view anonKeyAccount = "supabase-anon-key";
    static constexpr std::string_view urlVariable = "SUPABASE_URL";
    static constexpr std::string_view anonKeyVariable = "SUPABASE_ANON_KEY";
    // The machine's endpoint file, inside the application-support folder.
    static constexpr std::string_view configFileName = "supabase.json";
    // Where that file is, worked out on each call: the application-support folder's
    // "supabase.json"; none when there is no home folder (no shared temporary folder instead,
    // where another user could put a file first).
    static std::optional<std::filesystem::path> configFileURL();

    std::string url;
    std::string anonKey;

    bool operator==(const SupabaseConfig&) const = default;

    using Environment = std::map<std::string, std::string, std::less<>>;

    // The machine's own endpoint, for non-production builds. Each value is taken on its own from
    // the first source that has it: the environment's "SUPABASE_URL" / "SUPABASE_ANON_KEY", the
    // file's "url" and "anonKey" (both required strings, or the file gives nothing), then the
    // keychain item, read only when needed; with no file given, the one at `configFileURL`. Nothing when either is missing, the key is empty, or
    // the URL is not https. Never throws: unreadable sources count as absent.
    static std::optional<SupabaseConfig> resolve(
        const Environment& environment, const std::optional<std::filesystem::path>& configFile,
        const KeychainStoring& keychain);
};

}  // namespace velnor
