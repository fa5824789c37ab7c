#pragma once

#include <filesystem>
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
    // The machine's endpoint file, inside the application-support folder.
    static constexpr std::string_view configFileName = "supabase.json";

    std::string url;
    std::string anonKey;

    bool operator==(const SupabaseConfig&) const = default;

    // The machine's own endpoint, for non-production builds: the file's "url" and "anonKey"
    // (both required strings), each value falling back to its keychain item on its own. Nothing
    // when either is missing, the key is empty, or the URL is not https. Environment variables
    // never take part. Never throws: unreadable sources count as absent.
    static std::optional<SupabaseConfig> resolve(
        const std::optional<std::filesystem::path>& configFile, const KeychainStoring& keychain);
};

}  // namespace velnor
