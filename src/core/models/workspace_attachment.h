#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"
#include "core/platform/json/json_writer.h"

namespace velnor {

// A file or folder attached to a message or waiting in the composer. `url` holds the URL's
// absolute text (a file URL for everything the composer attaches).
struct WorkspaceAttachment {
    enum class Kind { file, folder };

    Uuid id;
    std::string url;
    std::string name;
    Kind kind = Kind::file;
    std::optional<std::int64_t> byteCount;  // absent for folders and unreadable files
    Timestamp addedAt{};

    // Builds an attachment for `url` as the composer does: a file URL is standardised (its "."
    // and ".." segments removed) and the file system is asked once whether it is a directory and
    // how large it is; what the caller gives wins over what the file system says. Never fails: an
    // unreadable path only leaves name, kind and size to their fallbacks.
    static WorkspaceAttachment make(Uuid id, std::string url, std::optional<std::string> name,
                                    std::optional<Kind> kind, std::optional<std::int64_t> byteCount,
                                    Timestamp addedAt);

    // The last path extension of `url`, lower-cased; empty when there is none.
    std::string fileExtension() const;
    // The symbol shown for the attachment: by kind, then by extension.
    std::string systemImageName() const;
    // The same symbol as a view of static text, made without allocating: for long lists.
    std::string_view symbolName() const;

    bool operator==(const WorkspaceAttachment&) const = default;
    std::size_t hashValue() const;
};

constexpr auto enumNames(WorkspaceAttachment::Kind) {
    using K = WorkspaceAttachment::Kind;
    return std::array{std::pair{K::file, "file"}, std::pair{K::folder, "folder"}};
}

void to_json(Json& j, const WorkspaceAttachment& attachment);
void from_json(const Json& j, WorkspaceAttachment& attachment);
// The same forms straight to and from text, for long lists.
void writeJson(JsonWriter& w, const WorkspaceAttachment& attachment);
void decodeJsonValue(const JsonValue& j, WorkspaceAttachment& attachment);
void readJson(JsonStreamValue& j, WorkspaceAttachment& value);

namespace url_text {
// True when `text` is a URL reference by the characters RFC 3986 allows (percent escapes well
// formed, no blanks or control characters) and is not empty.
bool isValid(std::string_view text);
// A file URL with "." and ".." removed from its path; any other URL unchanged.
std::string standardized(std::string_view text);
// The decoded path of a file URL, or nothing when `text` is not a file URL.
std::optional<std::string> filePath(std::string_view text);
// The decoded last component of the URL's path ("report.pdf" of ".../report.pdf").
std::string lastPathComponent(std::string_view text);
}  // namespace url_text

}  // namespace velnor
