/*
 * Tests which attachments count as images, how file URLs map to local paths, and which files may
 * be previewed. The first two work on text alone, while the preview test needs real files, links
 * and sizes on disk.
 */
#include "core/models/attachment_policy.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velnor {
namespace {

namespace fs = std::filesystem;
namespace ap = attachment_policy;

// A randomly named folder for each instance, so parallel runs do not collide; it is removed with
// its contents when the object goes out of scope.
struct TempFolder {
    fs::path root = fs::temp_directory_path() / ("velnor-attach-" + Uuid::random().uuidString());
    TempFolder() { fs::create_directories(root); }
    ~TempFolder() {
        // The overload taking an error code reports failure through it, so a failed clean-up does
        // not throw out of the destructor.
        std::error_code error;
        fs::remove_all(root, error);
    }
    fs::path file(const std::string& name, std::size_t bytes) const {
        const auto path = root / name;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before the path is returned.
        std::ofstream(path) << std::string(bytes, 'x');
        return path;
    }
};

TEST(AttachmentPolicy, ImagesAreKnownByTheirPathExtension) {
    for (const char* url : {"file:///a/b.PNG", "file:///a/b.jpeg?x=1", "https://x.test/a.webp",
                            "file:///a/photo.heic#f", "file:///a/b.GiF?x#y"})
        EXPECT_TRUE(ap::isImageURL(url)) << url;
    // Full-width letters lower to full-width ones, never to the ASCII extension.
    for (const char* url : {"file:///a/b.tif", "file:///a/png", "file:///a/.png", "", "file:///a/",
                            "file:///a/b.\uFF30\uFF2E\uFF27"})
        EXPECT_FALSE(ap::isImageURL(url)) << url;
    // The URL alone would pass as an image; the folder kind overrides the extension.
    WorkspaceAttachment folder;
    folder.url = "file:///a/b.png";
    folder.kind = WorkspaceAttachment::Kind::folder;
    EXPECT_FALSE(ap::isImage(folder));
}

TEST(AttachmentPolicy, FileURLsRoundTripAndOnlyLocalOnesHaveAPath) {
    // The space, the accented letters and the # must be escaped in the URL; a bare # would start a
    // fragment and cut the path short.
    const fs::path path = "/tmp/a folder/r\xC3\xA9sum\xC3\xA9 #1.pdf";
    EXPECT_EQ(ap::localPath(ap::fileURL(path)), path);
    EXPECT_EQ(ap::localPath("https://example.test/a.png"), std::nullopt);
    EXPECT_EQ(ap::localPath("file://host/a.png"), std::nullopt);
    EXPECT_EQ(ap::localPath("file:///a%00b"), std::nullopt);
}

TEST(AttachmentPolicy, PreviewsComeOnlyFromPickedFilesOrTheAttachmentFolder) {
    TempFolder temp;
    const auto inside = temp.file("attachments/shot.png", 10);
    const auto outside = temp.file("elsewhere/secret.png", 10);
    const auto picked = temp.file("picked/photo.jpg", 10);
    const auto big = temp.file("attachments/big.png", 0);
    // One byte over the limit, set by resizing instead of writing that much data.
    fs::resize_file(big, static_cast<std::uintmax_t>(ap::kMaxPreviewBytes) + 1);
    fs::create_symlink(outside, temp.root / "attachments" / "escape.png");

    // The picked file is stored in canonical form, because the temporary directory may itself lie
    // behind a symbolic link.
    ap::PreviewRoots roots{temp.root / "attachments", {fs::canonical(picked)}};
    const auto preview = [&](const std::string& url) {
        WorkspaceAttachment attachment;
        attachment.url = url;
        return ap::previewPath(attachment, roots);
    };
    EXPECT_EQ(preview(ap::fileURL(inside)), fs::canonical(inside));
    EXPECT_EQ(preview(ap::fileURL(picked)), fs::canonical(picked));
    EXPECT_EQ(preview(ap::fileURL(outside)), std::nullopt);
    // The link lies inside the attachment folder but its target does not, so a check on the
    // unresolved path would let it through. The ".." path below is the same case without a link.
    EXPECT_EQ(preview(ap::fileURL(temp.root / "attachments" / "escape.png")), std::nullopt);
    EXPECT_EQ(preview(ap::fileURL(temp.root / "attachments" / ".." / "elsewhere" / "secret.png")),
              std::nullopt);
    EXPECT_EQ(preview(ap::fileURL(big)), std::nullopt);
    EXPECT_EQ(preview("https://example.test/shot.png"), std::nullopt);
}

}  // namespace
}  // namespace velnor
