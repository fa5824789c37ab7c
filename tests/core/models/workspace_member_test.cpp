/*
 * Checks members, authorization cards and attachments, first as JSON and then, for attachments,
 * against real files. WorkspaceAttachment::make tidies the URL and fills in name, kind and size
 * from the URL and the file system where the caller gives none, while decoding keeps what was
 * stored and looks nothing up. The tests using the fixture write into a temporary directory before
 * calling make, because it reads the disk at that moment. The symbol and extension tests build
 * attachments directly and need no files.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/models/workspace_attachment.h"
#include "core/models/workspace_authorization.h"
#include "core/models/workspace_member.h"
#include "tests/core/models/decoding_expectations.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using testing::expectDecodingFails;
using testing::MalformedCase;
using testing::roundTripped;

const char* kMember = R"({"id":"7F91FF62-818A-4DC0-B9A9-BFD572C8D810","name":"Ada","role":"Design",
    "avatarStyle":"coral","presence":"away","isAgent":false})";
// byteCount is left out, which must decode as absent.
const char* kAttachment = R"({"id":"7F91FF62-818A-4DC0-B9A9-BFD572C8D810","url":"file:///tmp/a.pdf",
    "name":"a.pdf","kind":"file","addedAt":1700000000000})";
const char* kAuthorization = R"({"provider":"Gmail","agentName":"Scout","explanation":"To read",
    "resourceName":"inbox","status":"required"})";

// Applies the patch first and removes drop afterwards, so drop wins if both name the same key. An
// empty patch becomes {} and changes nothing, which is how a case only removes a key.
std::string patched(const char* base, const std::string& patch, const char* drop = nullptr) {
    Json j = parseJson(base);
    const Json changes = parseJson("{" + patch + "}");
    for (auto& [key, value] : changes.items())
        j[key] = value;
    if (drop)
        j.erase(drop);
    return j.dump();
}

TEST(WorkspaceMember, RoundTripsAndTreatsAvatarUrlAsOptional) {
    const auto member = parseJson(kMember).get<WorkspaceMember>();
    EXPECT_EQ(member.avatarStyle, WorkspaceMember::AvatarStyle::coral);
    EXPECT_EQ(member.presence, WorkspaceMember::Presence::away);
    EXPECT_EQ(member.avatarURL, std::nullopt);
    // Six keys, as in the input: the absent avatarURL isn't written.
    EXPECT_EQ(Json(member).size(), 6u);
    EXPECT_EQ(parseJson(patched(kMember, R"("avatarURL":null)")).get<WorkspaceMember>(), member);

    auto withAvatar = member;
    withAvatar.avatarURL = "https://img.example/ada.png";
    withAvatar.avatarStyle = WorkspaceMember::AvatarStyle::currentUser;
    EXPECT_EQ(roundTripped(withAvatar), withAvatar);
    EXPECT_EQ(Json(withAvatar)["avatarStyle"], "currentUser");

    auto elsewhere = member;
    elsewhere.presence = WorkspaceMember::Presence::online;
    EXPECT_NE(elsewhere, member);
    // Unequal values may share a hash as far as hash containers care. This asks for more: the
    // presence has to feed into the hash.
    EXPECT_NE(std::hash<WorkspaceMember>{}(elsewhere), std::hash<WorkspaceMember>{}(member));
}

TEST(WorkspaceMember, MalformedDocumentsFail) {
    // Names match in exact case, and types aren't converted: "Away" and the text "false" both
    // fail.
    const MalformedCase cases[] = {
        {"style outside the table", patched(kMember, R"("avatarStyle":"purple")"), "avatarStyle"},
        {"presence in capitals", patched(kMember, R"("presence":"Away")"), "presence"},
        {"missing role", patched(kMember, "", "role"), "role"},
        {"isAgent as text", patched(kMember, R"("isAgent":"false")"), "isAgent"},
        {"avatarURL as number", patched(kMember, R"("avatarURL":1)"), "avatarURL"},
    };
    for (const auto& c : cases)
        expectDecodingFails<WorkspaceMember>(c);
}

TEST(WorkspaceAuthorization, RoundTripsAndFailsOnMissingOrMiscasedFields) {
    const auto card = parseJson(kAuthorization).get<WorkspaceAuthorization>();
    EXPECT_EQ(card.status, WorkspaceAuthorization::Status::required);
    EXPECT_EQ(roundTripped(card), card);
    expectDecodingFails<WorkspaceAuthorization>(
        {"missing explanation", patched(kAuthorization, "", "explanation"), "explanation"});
    expectDecodingFails<WorkspaceAuthorization>(
        {"capital status", patched(kAuthorization, R"("status":"Authorized")"), "status"});
}

// Each test gets a new fixture object, and with it its own directory and id. The added time is
// fixed so that it can be compared.
class WorkspaceAttachmentFiles : public ::testing::Test {
  protected:
    // Joins the path as it stands, without escaping. A name with a space has to be escaped by the
    // test itself, as "my%20notes.txt" is.
    std::string fileUrl(const std::filesystem::path& p) { return "file://" + p.string(); }
    // Name, kind and size left to the file system.
    WorkspaceAttachment derived(const std::string& url) {
        return WorkspaceAttachment::make(id, url, std::nullopt, std::nullopt, std::nullopt, added);
    }
    void write(const std::filesystem::path& p, std::size_t bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before an attachment asks for the size.
        std::ofstream(p) << std::string(bytes, 'x');
    }
    velnor::testing::TempDir dir;
    Uuid id = Uuid::random();
    Timestamp added = timestampFromMillis(1700000000000);
};

TEST_F(WorkspaceAttachmentFiles, StandardisesTheUrlAndAsksTheFileSystem) {
    std::filesystem::create_directory(dir / "docs");
    write(dir / "Report.PDF", 1234);
    // The ".." cancels "docs", leaving the URL of Report.PDF itself. The name keeps its capitals,
    // while the extension is lower-cased to "pdf" and picks the symbol.
    const auto a = derived(fileUrl(dir / "docs/../Report.PDF"));
    EXPECT_EQ(a.url, fileUrl(dir / "Report.PDF"));
    EXPECT_EQ(a.name, "Report.PDF");
    EXPECT_EQ(a.fileExtension(), "pdf");
    // Lower-cased in full Unicode, not only its ASCII letters.
    EXPECT_EQ(derived(fileUrl(dir / "Notes.\u00C4BC")).fileExtension(), "\u00E4bc");
    EXPECT_EQ(a.systemImageName(), "doc.richtext.fill");
    EXPECT_EQ(a.kind, WorkspaceAttachment::Kind::file);
    EXPECT_EQ(a.byteCount, 1234);

    // A single-dot segment goes too; a missing file has no size.
    const auto missing = derived(fileUrl(dir / "./gone.txt"));
    EXPECT_EQ(missing.url, fileUrl(dir / "gone.txt"));
    // With nothing on disk to ask, the kind falls back to file and the size stays absent rather
    // than 0.
    EXPECT_EQ(missing.kind, WorkspaceAttachment::Kind::file);
    EXPECT_EQ(missing.byteCount, std::nullopt);

    // What the caller gives wins over the file system.
    const auto given = WorkspaceAttachment::make(id, fileUrl(dir / "gone.txt"), "Notes",
                                                 WorkspaceAttachment::Kind::folder, 99, added);
    // The file doesn't exist, yet the given folder kind and 99 bytes are kept: make doesn't check
    // them against the disk.
    EXPECT_EQ(given.name, "Notes");
    EXPECT_EQ(given.kind, WorkspaceAttachment::Kind::folder);
    EXPECT_EQ(given.byteCount, 99);
    EXPECT_EQ(given.addedAt, added);
}

TEST_F(WorkspaceAttachmentFiles, AFolderHasNoSizeAndTheFolderSymbolWhateverItsName) {
    // A directory named like a picture: the disk decides the kind, and a folder gets its own
    // symbol before the extension is considered.
    std::filesystem::create_directory(dir / "shots.png");
    const auto folder = derived(fileUrl(dir / "shots.png"));
    EXPECT_EQ(folder.kind, WorkspaceAttachment::Kind::folder);
    EXPECT_EQ(folder.byteCount, std::nullopt);
    EXPECT_EQ(folder.name, "shots.png");
    EXPECT_EQ(folder.systemImageName(), "folder.fill");
    // The trailing slash doesn't produce an empty name.
    EXPECT_EQ(derived(fileUrl(dir / "shots.png") + "/").name, "shots.png");
}

TEST_F(WorkspaceAttachmentFiles, PercentEscapesReachTheFileSystemDecoded) {
    write(dir / "my notes.txt", 7);
    const auto a = derived(fileUrl(dir.path()) + "/my%20notes.txt");
    EXPECT_EQ(a.name, "my notes.txt");
    // The size of 7 proves that the escape was decoded before the lookup; a search for
    // "my%20notes.txt" would have found no file.
    EXPECT_EQ(a.byteCount, 7);
}

TEST(WorkspaceAttachment, SymbolsByExtension) {
    // The last: a fragment ends the path even when a "?" follows it.
    const std::pair<const char*, const char*> cases[] = {
        {"file:///a/readme", "doc.fill"},
        {"file:///a/IMG.JPEG", "photo"},
        {"file:///a/x.webp", "photo"},
        {"file:///a/b.tar.gz", "archivebox.fill"},
        {"file:///a/b.tar", "archivebox.fill"},
        {"file:///a/clip.M4V", "film.fill"},
        {"file:///a/song.wav", "waveform"},
        {"file:///a/.hidden", "doc.fill"},
        {"file:///a/.png", "photo"},
        {"file:///a/notes.txt", "doc.fill"},
        {"https://h.example/p.png?x=1", "photo"},
        {"https://h/a.mp3#b?c.png", "waveform"},
        // An escaped dot is the name's; a trailing slash is not; a bare root has no extension.
        {"file:///a/shot%2EPNG", "photo"},
        {"file:///a/b.pdf%20", "doc.fill"},
        {"file:///a/clip.mov//", "film.fill"},
        {"file:///", "doc.fill"},
    };
    for (const auto& [url, symbol] : cases) {
        // Filled in member by member instead of through make, so the URL stays as written and the
        // disk isn't touched.
        const WorkspaceAttachment a{Uuid(),       url, "n", WorkspaceAttachment::Kind::file,
                                    std::nullopt, {}};
        EXPECT_EQ(a.systemImageName(), symbol) << url;
    }
    // A name that is all extension still has one.
    const WorkspaceAttachment dotOnly{
        Uuid(), "file:///a/.PNG", "n", WorkspaceAttachment::Kind::file, std::nullopt, {}};
    EXPECT_EQ(dotOnly.fileExtension(), "png");
}

TEST(WorkspaceAttachment, JsonKeepsWhatWasStoredAndFailsOnBadInput) {
    const auto a = parseJson(kAttachment).get<WorkspaceAttachment>();
    EXPECT_EQ(a.byteCount, std::nullopt);
    EXPECT_EQ(parseJson(patched(kAttachment, R"("byteCount":null)")).get<WorkspaceAttachment>(), a);
    // Decoding never standardises nor asks the file system.
    const auto raw =
        parseJson(patched(kAttachment, R"("url":"file:///x/../nowhere/y.zip","byteCount":5)"))
            .get<WorkspaceAttachment>();
    // The ".." is still there and the size is the stored 5, although make would have tidied the
    // one and looked up the other.
    EXPECT_EQ(raw.url, "file:///x/../nowhere/y.zip");
    EXPECT_EQ(raw.byteCount, 5);
    EXPECT_EQ(roundTripped(raw), raw);

    // A URL has to be well formed even though it isn't looked up: empty, containing a blank, or
    // ending in half an escape such as "%2" all fail on the url key.
    const MalformedCase cases[] = {
        {"missing addedAt", patched(kAttachment, "", "addedAt"), "addedAt"},
        {"empty url", patched(kAttachment, R"("url":"")"), "url"},
        {"url with blanks", patched(kAttachment, R"("url":"file:///my file.txt")"), "url"},
        {"url with a broken escape", patched(kAttachment, R"("url":"file:///a%2")"), "url"},
        {"unknown kind", patched(kAttachment, R"("kind":"link")"), "kind"},
        {"byteCount as text", patched(kAttachment, R"("byteCount":"12")"), "byteCount"},
    };
    for (const auto& c : cases)
        expectDecodingFails<WorkspaceAttachment>(c);
}

}  // namespace
}  // namespace velnor
