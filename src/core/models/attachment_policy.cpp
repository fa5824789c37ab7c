/*
 * Decides from an attachment's URL and the file behind it whether it may be previewed or opened.
 * Both previewPath() and isOpenableLocalFile() first turn the URL into a local path with
 * localPath(), then look at the file system. A step that fails ends in a refusal, not an exception
 * from the file checks. fileURL() goes the other way and escapes whatever localPath() would
 * otherwise read as syntax.
 */
#include "core/models/attachment_policy.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "core/platform/text/text.h"

namespace velnor::attachment_policy {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 9> kImageExtensions = {"png", "jpg",  "jpeg", "heic", "heif",
                                                              "gif", "webp", "tiff", "bmp"};

std::string extensionOf(std::string_view url) {
    // The path only: no query or fragment.
    const auto end = std::ranges::find_if(url, [](char c) { return c == '?' || c == '#'; });
    const auto path = url.substr(0, static_cast<std::size_t>(end - url.begin()));
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searching only the last path segment keeps a dot in a folder name from counting.
    // "/a.b/Photo.PNG?v=2" gives "png", "/a.b/photo" gives nothing, and neither does ".png", whose
    // leading dot marks a hidden file.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    const auto extension = name.substr(dot + 1);
    // A list of thousands of files asks this of every row: an ASCII extension (nearly all) is
    // lowered here, any other through the full case mapping.
    if (std::ranges::all_of(extension,
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lowered(extension);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return lowered;
    }
    return text::lowercased(extension);
}

// Returns -1 for a character that isn't a hex digit, so callers must test the result before using
// it.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Compares whole components, so "/data/att" doesn't contain "/data/attachments/x.png" as a plain
// string prefix test would claim. The folder itself is not within itself. Both paths must be
// canonical, because ".." is compared here like any other name.
bool isWithin(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f)
            return false;
    return p != path.end();
}

}  // namespace

bool isImageURL(std::string_view url) {
    const auto extension = extensionOf(url);
    for (const auto known : kImageExtensions)
        if (extension == known)
            return true;
    return false;
}

bool isImage(const WorkspaceAttachment& attachment) {
    return attachment.kind == WorkspaceAttachment::Kind::file && isImageURL(attachment.url);
}

std::optional<fs::path> localPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (!url.starts_with(scheme))
        return std::nullopt;
    url.remove_prefix(scheme.size());
    if (url.empty() || url.front() != '/')
        return std::nullopt;  // a host other than the local one
    std::string decoded;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a space. An incomplete or malformed escape such as "%zz"
        // is kept literally. Since the test for '?' and '#' looks at the raw URL, an escaped "%3F"
        // stays part of the file name instead of ending the path.
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 &&
            hexValue(url[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        } else if (url[i] == '?' || url[i] == '#') {
            break;
        } else {
            decoded += url[i];
        }
    }
    // "%00" decodes to a NUL, at which system calls would cut the path short, so the file reached
    // would differ from the name checked.
    if (decoded.find('\0') != std::string::npos)
        return std::nullopt;
    return fs::path(decoded);
}

std::string fileURL(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<fs::path> previewPath(const WorkspaceAttachment& attachment,
                                    const PreviewRoots& roots) {
    if (!isImage(attachment))
        return std::nullopt;
    const auto path = localPath(attachment.url);
    if (!path)
        return std::nullopt;
    // The error_code overloads report a missing or unreadable file as a value instead of throwing.
    std::error_code error;
    const auto canonical = fs::canonical(*path, error);
    if (error || !fs::is_regular_file(canonical, error))
        return std::nullopt;
    bool allowed = roots.pickedFiles.contains(canonical);
    if (!allowed && roots.attachmentFolder) {
        // The folder is resolved too, because the file's path is already canonical and a link in
        // the folder's own path would make the comparison fail.
        const auto folder = fs::canonical(*roots.attachmentFolder, error);
        allowed = !error && isWithin(canonical, folder);
    }
    if (!allowed)
        return std::nullopt;
    const auto size = fs::file_size(canonical, error);
    // The cap is inclusive: 20 * 1024 * 1024 = 20,971,520 bytes passes, one byte more doesn't.
    if (error || size > static_cast<std::uintmax_t>(kMaxPreviewBytes))
        return std::nullopt;
    return canonical;
}

}  // namespace velnor::attachment_policy

namespace velnor::attachment_policy {

bool isOpenableLocalFile(std::string_view url) {
    const auto path = localPath(url);
    if (!path || text::lowercased(path->extension().string()) == ".desktop")
        return false;
    // stat follows a symbolic link: what would be opened is what is checked.
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // A single execute bit for owner, group or others is enough to refuse: mode 0644 passes, 0744
    // doesn't.
    return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
}

}  // namespace velnor::attachment_policy
