#pragma once

// Which attachments may be shown as image previews, and which may be opened. A preview is read
// only from the device: a file the user picked, or one inside the application's own attachment
// folder, by its canonical path (so a symbolic link cannot lead out of it), never from a network
// address a synced message carries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/workspace_attachment.h"

namespace velnor {

namespace attachment_policy {

// Larger images are shown as file chips: decoding them is not worth the memory.
inline constexpr std::int64_t kMaxPreviewBytes = 20LL * 1024 * 1024;

// "png", "jpg", "jpeg", "heic", "heif", "gif", "webp", "tiff" or "bmp" as the URL's path
// extension, lower-cased.
bool isImageURL(std::string_view url);
bool isImage(const WorkspaceAttachment& attachment);

// The local path of a "file://" URL (percent-decoded); none for any other URL.
std::optional<std::filesystem::path> localPath(std::string_view url);
std::string fileURL(const std::filesystem::path& path);

// Where previews may be read from.
struct PreviewRoots {
    std::optional<std::filesystem::path> attachmentFolder;
    std::set<std::filesystem::path> pickedFiles;  // canonical paths
};

// The canonical local path to read a preview from, when the attachment is an image inside the
// roots within the preview cap; none otherwise (then it shows as a file chip).
std::optional<std::filesystem::path> previewPath(const WorkspaceAttachment& attachment,
                                                 const PreviewRoots& roots);

// Whether a file URL may be handed to the desktop's default application: a local file that exists
// and is a regular file, not executable and not a launcher (".desktop"). A FIFO or device is never
// opened to find out. The caller decides whose file it is: only what this person attached here.
bool isOpenableLocalFile(std::string_view url);

}  // namespace attachment_policy

}  // namespace velnor
