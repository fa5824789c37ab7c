/*
 * Reads what is left in a JSON outbox of queued invites, and can remove that file. Loading runs
 * from the file's text through the JSON parser to from_json for each entry, and a standard
 * exception anywhere on that path gives an empty list. The address list is built on the same
 * loader, while removal never looks at the content.
 */
#include "core/services/team_access/invite_service.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/platform/storage/atomic_file.h"
#include "core/tenancy/invite_email_normalizer.h"

namespace velnor {
namespace {

// 2001-01-01T00:00:00Z, the reference date of the file's time stamps, in Unix milliseconds.
constexpr std::int64_t kReferenceDateMillis = 978'307'200'000;
// Keeps the conversion to milliseconds well inside 64 bits. Any finite date is a date: one
// beyond this (some 285,000 years away) is held as this far, so its entry's addresses still show.
constexpr double kMaximumSeconds = 9.0e12;

}  // namespace

namespace InviteService {

void to_json(Json& j, const OutboxEntry& value) {
    j = Json{
        {"addresses", value.addresses},
        {"workspaceName", value.workspaceName},
        {"queuedAt",
         static_cast<double>(millisSinceEpoch(value.queuedAt) - kReferenceDateMillis) / 1000.0}};
}

void from_json(const Json& j, OutboxEntry& value) {
    requireObject(j, "outbox entry");
    // Decodes into a local entry, so value stays unchanged when a field is missing or wrong.
    InviteService::OutboxEntry entry;
    entry.addresses = required<std::vector<std::string>>(j, "addresses");
    entry.workspaceName = required<std::string>(j, "workspaceName");
    const double read = required<double>(j, "queuedAt");
    // Must come before the clamp, which would let a NaN through to llround, where the result is
    // unspecified.
    if (!std::isfinite(read))
        throw DecodingError("queuedAt: not a number");
    const double seconds = std::clamp(read, -kMaximumSeconds, kMaximumSeconds);
    // A queuedAt of 1.5 becomes 1500 ms after the reference date, or 978'307'201'500 in Unix
    // milliseconds; to_json turns that back into 1.5.
    entry.queuedAt = timestampFromMillis(kReferenceDateMillis +
                                         static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
    value = std::move(entry);
}

std::filesystem::path defaultOutboxURL(
    const std::optional<std::filesystem::path>& applicationSupportFolder) {
    if (applicationSupportFolder)
        return *applicationSupportFolder / "invite-outbox.json";
    std::error_code error;
    return std::filesystem::temp_directory_path(error) / "Velnor" / "invite-outbox.json";
}

std::filesystem::path defaultOutboxURL(const AppPaths& paths) {
    return defaultOutboxURL(std::optional(paths.applicationSupportFolder()));
}

std::vector<OutboxEntry> legacyOutboxEntries(const std::filesystem::path& file) {
    try {
        const std::string content = readOwnFile(file, std::numeric_limits<std::size_t>::max());
        const Json document = parseJson(content);
        if (!document.is_array())
            return {};
        // All or nothing: if the second of three entries lacks "queuedAt", the first and third are
        // lost to the caller too.
        return document.get<std::vector<OutboxEntry>>();
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> legacyOutboxAddresses(const std::filesystem::path& file) {
    std::vector<std::string> addresses;
    for (auto& entry : legacyOutboxEntries(file))
        addresses.insert(addresses.end(), entry.addresses.begin(), entry.addresses.end());
    return addresses;
}

bool discardLegacyOutbox(const std::filesystem::path& file) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and can be removed.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return false;
    // remove also gives false when the file vanished after the check above.
    return std::filesystem::remove(file, error) && !error;
}

bool isValidEmail(std::string_view text) {
    // Uses the normalizer's verdict only; the normalized address is dropped.
    return InviteEmailNormalizer::normalize(text).isSuccess();
}

}  // namespace InviteService
}  // namespace velnor
