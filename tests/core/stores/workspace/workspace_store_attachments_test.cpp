/*
 * Drives a workspace store through attaching, listing, remembering and dropping files, and through
 * connecting a folder or a drive. Most tests pass file URLs under a temporary folder made for the
 * test, then compare the returned attachments, the toast and the store's state. What was saved is
 * read from the repository's record, and for that the store has to be settled first, as the save
 * counts and the relaunch test do. The drive tests vary the environment policy or the capability
 * snapshot instead of files. The final test checks a record directly with the validator and the
 * codec.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

namespace fs = std::filesystem;

// The store is made by a member initializer, so it exists before SetUp creates the folder. That
// order works because the store first hears of the folder when a test passes it a URL.
struct AttachmentsTest : WorkspaceStoreFixture {
    fs::path folder;
    std::shared_ptr<WorkspaceStore> store = makeStore();

    void SetUp() override {
        // The random part of the name keeps test processes that run at the same time out of each
        // other's folder, which TearDown deletes with everything in it.
        folder =
            fs::temp_directory_path() / ("velnor-attachments-" + Uuid::random().compactHex(false));
        fs::create_directories(folder / "Designs");
        // Each file gets five bytes, the size the first test expects. The stream is a temporary,
        // so the file is flushed and closed before the next one is opened.
        for (const char* name : {"a.txt", "b.pdf", "c.png"})
            std::ofstream(folder / name) << "12345";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Joins the path as given: "Designs/../a.txt" reaches the store with its dots still in it, so
    // matching it to a.txt is left to the store.
    std::string url(const std::string& relative) const {
        return "file://" + (folder / relative).string();
    }
    // Returns the repository's running total, not the saves since the last call, so a test keeps
    // one result and compares the next with it. Settling first lets a save that is still waiting
    // be counted.
    int savesAfterSettling() {
        settle(*store);
        return repository->saveCalls();
    }
};

TEST_F(AttachmentsTest, AddsEachFileOnceAndReadsKindAndSize) {
    // Five URLs name three files: the second and the last both lead to a.txt, one by way of its
    // dots and one by plain repetition. The result holds the new attachments in the order they
    // were first named.
    const auto added = store->addAttachments(
        {url("a.txt"), url("Designs/../a.txt"), url("b.pdf"), url("c.png"), url("a.txt")});
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(store->toastMessage(), "Added 3 attachments");
    EXPECT_EQ(added[0].name, "a.txt");
    EXPECT_EQ(added[0].kind, WorkspaceAttachment::Kind::file);
    EXPECT_EQ(added[0].byteCount, 5);
    EXPECT_EQ(store->state().attachments, added);
    // Stamped by the system clock, as the message that carries it is, not the date provider.
    ASSERT_NE(executor.clock().now(), dates.now());
    for (const auto& attachment : added)
        EXPECT_EQ(attachment.addedAt, executor.clock().now());

    // Designs was created on disk by SetUp. The earlier three attachments stay, and the return
    // value holds just the one added by this call.
    const auto folderAdded = store->addAttachments({url("Designs")});
    ASSERT_EQ(folderAdded.size(), 1u);
    EXPECT_EQ(folderAdded[0].kind, WorkspaceAttachment::Kind::folder);
    EXPECT_EQ(store->toastMessage(), "Added Designs");
    const auto saves = savesAfterSettling();
    ASSERT_TRUE(repository->record());
    // Three files and one folder make the four that the record must hold.
    EXPECT_EQ(repository->record()->pendingAttachments.size(), 4u);

    // Nothing new: no toast, no save.
    executor.advance(std::chrono::seconds(3));
    // Both items are already pending: "./b.pdf" standardises to the path of b.pdf. The clock was
    // moved on beforehand so that the toast for Designs has lapsed; otherwise it would still show
    // and the check for no toast would fail.
    EXPECT_TRUE(store->addAttachments({url("./b.pdf"), url("Designs")}).empty());
    EXPECT_EQ(store->toastMessage(), std::nullopt);
    EXPECT_EQ(savesAfterSettling(), saves);
}

TEST_F(AttachmentsTest, AnUnreadableItemIsAFileOfUnknownSize) {
    // No file of this name was created. The item is still attached, with its size left empty
    // instead of zero, so an unknown size can be told from an empty file.
    const auto added = store->addAttachments({url("missing.doc")});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, WorkspaceAttachment::Kind::file);
    EXPECT_EQ(added[0].byteCount, std::nullopt);
}

// What the record could not keep is refused where it comes in, so later saves still succeed.
TEST_F(AttachmentsTest, InputTheRecordCannotKeepIsRefusedWithAMessage) {
    // The scheme decides here: a web URL is turned away as a whole, with a message and an empty
    // result.
    EXPECT_TRUE(store->addAttachments({"https://example.com/a.txt"}).empty());
    EXPECT_EQ(store->toastMessage(), "Only files on this computer can be attached");

    // Builds 1,001 different URLs, one more than may wait. None of the files exist, which does not
    // matter, since an unreadable item is accepted too. The first 1,000 are taken and the surplus
    // one is dropped.
    std::vector<std::string> many;
    for (int i = 0; i < 1'001; ++i)
        many.push_back(url("file-" + std::to_string(i)));
    EXPECT_EQ(store->addAttachments(many).size(), WorkspaceStore::kPendingAttachmentLimit);
    EXPECT_EQ(store->toastMessage(), "Added 1000 attachments; at most 1,000 can wait to be sent");
    settle(*store);
    // A list filled exactly to the limit must still be one the record can store.
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    // With the list full, even a real and new file is refused, and the message differs from the
    // one for a call that was partly accepted.
    EXPECT_TRUE(store->addAttachments({url("a.txt")}).empty());
    EXPECT_EQ(store->toastMessage(), "At most 1,000 attachments can wait to be sent");
}

TEST_F(AttachmentsTest, RemovingAndClearingSaveEvenWhenNothingMatched) {
    const auto added = store->addAttachments({url("a.txt"), url("b.pdf")});
    auto saves = savesAfterSettling();
    // A random ID matches no attachment, so the list stays as it was, yet the call must still
    // cause exactly one more save.
    store->removeAttachment(Uuid::random());
    EXPECT_EQ(store->state().attachments, added);
    EXPECT_EQ(savesAfterSettling(), ++saves);
    store->removeAttachment(added[0].id);
    // Removal goes by ID and leaves the other attachment unchanged.
    EXPECT_EQ(store->state().attachments, std::vector{added[1]});
    store->clearAttachments();
    EXPECT_TRUE(store->state().attachments.empty());
    // The record follows the state only after settling, so reading it straight after the clear
    // could still find the old list.
    settle(*store);
    EXPECT_TRUE(repository->record()->pendingAttachments.empty());
}

TEST_F(AttachmentsTest, AConnectedFolderIsNamedAndSynced) {
    // The display name comes from the standardised path, so the detour through the parent folder
    // does not show in it.
    store->connectFolder(url("Designs/../Designs"));
    EXPECT_EQ(store->localFolderDisplayName(), "Designs");
    EXPECT_EQ(store->toastMessage(), "Connected local folder Designs");
    EXPECT_TRUE(store->syncKeyStamps().contains("drive"));

    // The root has no last path component to serve as a name, so the slash itself is shown.
    store->connectFolder("file:///");
    EXPECT_EQ(store->localFolderDisplayName(), "/");

    // A refused URL must not disturb the connection in place: the state still holds the root from
    // the call before.
    store->connectFolder("https://example.com/folder");
    EXPECT_EQ(store->state().connectedFolderURL, "file:///");
    EXPECT_EQ(store->toastMessage(), "Choose a folder on this computer");
}

TEST_F(AttachmentsTest, TheDriveIsAMarkerOnlyWhereFixturesAreAllowed) {
    // One row per policy, with whether authorizing works under it and the path that is left once
    // the folder is disconnected.
    struct Case {
        const char* name;
        EnvironmentPolicy policy;
        bool authorizes;
        std::string pathAfterDisconnect;
    };
    // Named policies: GCC 12 at -O3 misreads strings of temporaries inside the table.
    const EnvironmentPolicy development{RuntimeDataMode::localDevelopment("dev"), false};
    // Differs from the policy above in its second argument alone, and that is enough to turn
    // authorizing off and to change the path after a disconnect.
    const EnvironmentPolicy developmentOfRelease{RuntimeDataMode::localDevelopment("dev"), true};
    const std::vector<Case> cases = {
        {"QA fixtures", qaPolicy(), true, "Google Drive / Product"},
        {"development build", development, true, "Google Drive / Product"},
        {"development mode of a release build", developmentOfRelease, false, "Google Drive"},
        {"production", EnvironmentPolicy::productionLike(), false, "Google Drive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a store of its own, so neither an authorization nor a toast from the row
        // before can satisfy its checks.
        store = makeStore(c.policy);
        // Disconnecting first gives every row an unauthorized start, so the flag read after
        // authorizeDrive reflects that call.
        store->disconnectFolder();
        EXPECT_FALSE(store->state().isDriveAuthorized);
        EXPECT_EQ(store->state().driveDisplayPath, c.pathAfterDisconnect);
        store->authorizeDrive("Drive / Team");
        EXPECT_EQ(store->state().isDriveAuthorized, c.authorizes);
        EXPECT_EQ(store->toastMessage(),
                  c.authorizes ? "Google Drive authorized" : "Google Drive isn't connected yet");
        // The tone is the same whether the drive was authorized or not; the text alone tells the
        // two apart.
        EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
        const auto state = store->driveConnectionState();
        if (c.authorizes) {
            // The assertion guards the dereference that follows, since a state that is not ready
            // has no value to read.
            ASSERT_TRUE(state.isReady());
            EXPECT_EQ(*state.readyValue(), "Drive / Team");
        } else {
            EXPECT_FALSE(state.isReady());
        }
    }
}

TEST_F(AttachmentsTest, AnUnauthorisedDriveFollowsTheCapabilityButHasNoProvider) {
    store->disconnectFolder();
    EXPECT_EQ(store->driveConnectionState().availabilityReason(), AvailabilityReason::notLaunched)
        << "the fail-closed snapshot";

    // Opening the one feature in an otherwise closed snapshot changes the reason from not launched
    // to provider not configured: an available capability does not by itself make a drive ready.
    auto snapshot = CapabilitySnapshot::failClosed(std::nullopt);
    snapshot.entries[FeatureKey::googleDrive] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    EXPECT_EQ(store->driveConnectionState().availabilityReason(),
              AvailabilityReason::providerNotConfigured);

    const DenialReason denial{DenialReason::Code::insufficientRole, std::nullopt};
    // A denial is passed on whole, with its code, instead of being turned into an unavailability
    // reason.
    snapshot.entries[FeatureKey::googleDrive] = FeatureAvailability::denied(denial);
    store->setCapabilities(snapshot);
    EXPECT_EQ(store->driveConnectionState().denialReason(), denial);
}

TEST_F(AttachmentsTest, ABlankOrOverlongDrivePathIsRefused) {
    // One path is blank once trimmed, the other is 1,025 characters long, one past the limit. Both
    // give the same message.
    for (const auto& path : {std::string("   "), std::string(1'025, 'p')}) {
        store = makeStore();
        store->disconnectFolder();
        store->authorizeDrive(path);
        EXPECT_FALSE(store->state().isDriveAuthorized);
        EXPECT_EQ(store->toastMessage(), "Enter a drive path of at most 1,024 characters");
    }
}

// The workspace's attachments: the pending ones, then those of the messages, newest first with
// equal dates in the order gathered, each ID kept once where it first comes in that order.
TEST_F(AttachmentsTest, WorkspaceAttachmentsPutTheNewestFirstThenKeepEachIDOnce) {
    const auto at = [](int seconds) { return kReference + std::chrono::seconds(seconds); };
    const auto item = [&](std::string name, int seconds) {
        return WorkspaceAttachment{
            .id = Uuid::random(), .url = "file:///tmp/" + name, .name = name, .addedAt = at(seconds)};
    };
    const auto plan = item("plan.pdf", 10);
    const auto notes = item("notes.md", 20);
    const auto photo = item("photo.png", 20);
    // A copy with the same ID and a later date, as when a pending file also sits in a message.
    auto laterPlan = plan;
    laterPlan.addedAt = at(30);
    ASSERT_TRUE(store->addAttachments(std::vector{plan, notes}));

    const WorkspaceChannel general(Uuid::random(), "general", WorkspaceChannel::Kind::channel,
                                   kReference, kReference, 0, 3, false, std::nullopt,
                                   std::nullopt, std::nullopt);
    auto first = WorkspaceStoreFixture::message(general.id, "first", 1);
    // Gathered in order: plan at 10, notes at 20, the later plan at 30, photo at 20 and photo
    // again. Sorted newest first that is plan 30, notes, photo, photo, plan 10, and dropping
    // repeated IDs leaves three. Dropping repeats before sorting would keep the plan dated 10 and
    // put it last.
    first.attachments = {laterPlan, photo};
    auto second = WorkspaceStoreFixture::message(general.id, "second", 2);
    second.attachments = {photo};
    store->installSpace({Uuid::random(), "Scratch", std::nullopt, kReference}, {general},
                        {{general.id, {first, second}}});

    const auto listed = store->workspaceAttachments();
    std::vector<std::string> names;
    for (const auto& attachment : listed)
        names.push_back(attachment.name);
    // The later copy of plan.pdf is kept, at its own date.
    EXPECT_EQ(names, (std::vector<std::string>{"plan.pdf", "notes.md", "photo.png"}));
    EXPECT_EQ(listed.front().addedAt, laterPlan.addedAt);
}

// What the composer and the files tab attach from this device is known as such, sent or not, and
// after a relaunch from the saved record; a message that comes in with a file URL of its own, or
// with the same attachment ID as a file of ours, does not make its file one of ours.
TEST_F(AttachmentsTest, FilesAttachedFromThisDeviceAreKnownAcrossARelaunch) {
    const auto composed = WorkspaceAttachment::make(Uuid::random(), url("a.txt"), std::nullopt,
                                                    std::nullopt, std::nullopt, kReference);
    ASSERT_TRUE(store->addAttachments(std::vector{composed}));
    const auto viaTab = store->addAttachments({url("Designs/../b.pdf")});
    ASSERT_EQ(viaTab.size(), 1u);
    ASSERT_TRUE(store->sendMessage("files"));  // the composer's file now rides in a message

    auto received = WorkspaceStoreFixture::message(WorkspaceChannel::productDeliveryPodID(),
                                                   "from a teammate", 5);
    // Same ID, different file. If files were remembered by ID, c.png would wrongly count as local
    // in the check below.
    auto theirs = composed;  // our attachment's ID, pointing elsewhere
    theirs.url = url("c.png");
    received.attachments = {theirs};
    ASSERT_TRUE(store->insertMessage(received));

    // The probe carries a random ID, so the answer can depend on the URL alone.
    const auto local = [](const WorkspaceStore& s, const std::string& u) {
        return s.isLocalAttachment(WorkspaceAttachment{.id = Uuid::random(), .url = u});
    };
    const auto check = [&](const WorkspaceStore& s) {
        EXPECT_TRUE(local(s, url("a.txt")));
        EXPECT_TRUE(local(s, url("b.pdf")));
        EXPECT_TRUE(local(s, url("Designs/../a.txt")));  // known by its standardised form
        EXPECT_FALSE(local(s, url("c.png")));
        EXPECT_FALSE(local(s, "https://example.com/a.txt"));
    };
    check(*store);
    // The save has to finish before the store goes, because the second store knows these files
    // only through the repository they share.
    settle(*store);
    store.reset();
    const auto relaunched = makeStore();
    // Without this a store that restored nothing would fail in check with a less telling message.
    ASSERT_TRUE(relaunched->state().didRestorePersistedState);
    check(*relaunched);
}

// A record that remembers more files than it may, or a URL that is not a file's, is refused as a
// whole, as any other limit of the record is.
TEST_F(AttachmentsTest, TheRememberedFilesAreHeldToTheRecordsLimits) {
    PersistedWorkspaceState record;
    record.driveDisplayPath = "Google Drive";
    // This record is valid, so each refusal below comes from the one field changed after it.
    record.localAttachmentURLs = std::vector<std::string>{"file:///tmp/a.txt"};
    EXPECT_TRUE(PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(record));
    const auto decoded = decodePersistedWorkspaceState(encodePersistedWorkspaceState(record));
    EXPECT_EQ(decoded.localAttachmentURLs, record.localAttachmentURLs);
    record.localAttachmentURLs = std::vector<std::string>{"https://example.com/a.txt"};
    EXPECT_FALSE(PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(record));
    // Repeats one valid file URL until the list is one longer than the limit.
    record.localAttachmentURLs = std::vector<std::string>(
        PersistedWorkspaceStateValidator::kMaxLocalAttachmentURLs + 1, "file:///tmp/a.txt");
    EXPECT_FALSE(PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(record));
}

}  // namespace
}  // namespace velnor::testing_workspace
