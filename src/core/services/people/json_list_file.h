#pragma once

// The file routine shared by the local people stores: one JSON array per file, written compact
// and atomically with owner-only permissions, timestamps as seconds since 2001-01-01T00:00:00Z.
//
// A file that exists but cannot be read or decoded (a record a newer build wrote, a damaged
// disk block) is never written over: it is renamed aside under a dated name and logged, and the
// store goes on with an empty list. When it cannot be moved, writes to it are held back.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/timestamp.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/atomic_file.h"
#include "core/platform/storage/file_system.h"

namespace velnor {

class JsonListFile {
  public:
    // Contacts and facts are small; anything bigger is not a file these stores wrote.
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{64} << 20;

    // `logChannel` names the stores in the log; a file over `maxBytes` counts as unreadable.
    explicit JsonListFile(std::filesystem::path path, std::string logChannel = "people",
                          std::size_t maxBytes = kDefaultMaxBytes,
                          FileSystem& fileSystem = FileSystem::real())
        : path_(std::move(path)),
          logChannel_(std::move(logChannel)),
          maxBytes_(maxBytes),
          fileSystem_(&fileSystem) {}

    const std::filesystem::path& path() const { return path_; }

    // The file's text; nothing when it is missing, or when it could not be read (then it has
    // been set aside).
    std::optional<std::string> read();
    // Moves the file aside after it failed to decode, saying why in the log.
    void setAside(std::string_view why);
    // Creates the folder (0700) and replaces the file atomically (0600). Failures are logged and
    // otherwise ignored: the previous file stays as it was. True when the bytes are on disk.
    bool write(const std::string& bytes);
    // The same, answering with the stamp of the file written (see writeFileAtomically), or
    // nothing when it was not written.
    std::optional<FileStamp> writeStamped(const std::string& bytes);

  private:
    std::filesystem::path path_;
    std::string logChannel_;
    std::size_t maxBytes_;
    FileSystem* fileSystem_;
    bool writesHeld_ = false;  // a damaged file is still in place
};

// "unreadable-<UTC date and time>": the label a damaged file is kept aside under.
std::string unreadableLabel();

// Seconds since 2001-01-01T00:00:00Z, the stored form of every timestamp of these files.
double storedSeconds(Timestamp t);
// A required timestamp in that form; a DecodingError for anything else, or one out of range.
Timestamp requiredStoredDate(const JsonValue& record, std::string_view key);
std::optional<Timestamp> optionalStoredDate(const JsonValue& record, std::string_view key);

// The list parsed as a JSON array, each element decoded by `decode`; DecodingError on anything
// else.
template <typename T, typename Decode>
std::vector<T> decodeList(std::string_view text, Decode decode) {
    const JsonDocument document = JsonDocument::parse(text);
    const JsonValue root = document.root();
    if (!root.isArray())
        throw DecodingError("expected an array");
    std::vector<T> out;
    out.reserve(root.size());
    for (const JsonValue element : root)
        out.push_back(decode(requireObject(element)));
    return out;
}

// Loads a list through `file`: missing or unreadable files give an empty list, and an
// undecodable one is set aside first.
template <typename T, typename Decode>
std::vector<T> loadList(JsonListFile& file, Decode decode) {
    const auto text = file.read();
    if (!text)
        return {};
    try {
        return decodeList<T>(*text, decode);
    } catch (const DecodingError& e) {
        file.setAside(e.detail());
        return {};
    }
}

}  // namespace velnor
