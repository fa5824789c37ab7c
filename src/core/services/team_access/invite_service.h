#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/app_paths.h"

namespace velnor {

// What is left of the invite outbox of earlier versions: a file of queued sends that this version
// only reads and may remove, never writes. Stateless; callable from any thread.
namespace InviteService {

struct OutboxEntry {
    std::vector<std::string> addresses;
    std::string workspaceName;
    Timestamp queuedAt;

    bool operator==(const OutboxEntry&) const = default;
};

// "invite-outbox.json" in the application support folder, or in "Velnor" in the system's
// temporary folder when there is none. Nothing is created.
std::filesystem::path defaultOutboxURL(
    const std::optional<std::filesystem::path>& applicationSupportFolder);
std::filesystem::path defaultOutboxURL(const AppPaths& paths);

// The entries of the file, in file order. A missing, unreadable or malformed file gives an empty
// list; nothing is raised or logged, and a damaged file is left as it is.
std::vector<OutboxEntry> legacyOutboxEntries(const std::filesystem::path& file);
// Every address of the file, in file order, repeats kept.
std::vector<std::string> legacyOutboxAddresses(const std::filesystem::path& file);
// False when there is no file or it could not be removed.
bool discardLegacyOutbox(const std::filesystem::path& file);

bool isValidEmail(std::string_view text);

// "queuedAt" is seconds since 2001-01-01T00:00:00Z, fractions allowed.
void to_json(Json& j, const OutboxEntry& value);
void from_json(const Json& j, OutboxEntry& value);

}  // namespace InviteService

}  // namespace velnor
