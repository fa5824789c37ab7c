#pragma once

// Shared file habits of the broker's on-disk stores: one JSON file per record written 0600 through
// an atomic replace, private folders, a quarantine folder for files that cannot be read, and dates
// as seconds since 2001-01-01T00:00:00Z.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"

namespace velnor::local_files {

// Seconds (with fraction) since 2001-01-01T00:00:00Z, and back.
double secondsSince2001(Timestamp t);
Timestamp timestampFromSecondsSince2001(double seconds);

// A value that can serve as one file-name component: not empty, not "." or "..", no "/" or NUL.
bool isSingleComponent(std::string_view name);

// The file's bytes; nothing when it does not exist. Throws for anything that cannot be read as
// a regular file (a link, a folder, a device): the caller quarantines it.
std::optional<std::string> readRecordFile(const std::filesystem::path& file);

// Writes `bytes` to `file` with mode 0600, atomically.
void writeRecordFile(const std::filesystem::path& file, std::string_view bytes);

// The same through the fixed temporary `temporary` beside it, which a crash may leave behind and
// the next write of the same file replaces.
void writeRecordFile(const std::filesystem::path& file, const std::filesystem::path& temporary,
                     std::string_view bytes);

// Moves `file` into `<directory>/quarantine/` under its own name, replacing an earlier copy.
void quarantine(const std::filesystem::path& directory, const std::filesystem::path& file);

}  // namespace velnor::local_files
