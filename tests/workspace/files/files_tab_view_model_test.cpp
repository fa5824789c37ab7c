// The files tab as its view model decides it: attachments before demo rows, the search that
// ignores letter case only, the selection rules and dividers as tables, the empty notices, Attach,
// and a Preview that hands over only files this person attached here (never a URL another
// member's message carries, a FIFO, a program or a launcher).
// First: the core headers, before Qt defines its keywords.
#include <gtest/gtest.h>
#include "core/platform/concurrency/observable.h"
#include "core/platform/text/calendar_format.h"
#include "core/stores/workspace/workspace_files_store.h"

#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <set>

#include "workspace/viewmodels/files/files_tab_view_model.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

// Replaces the store with public members that the tests set and records that they read back. The
// tab reads attachments, policy and time through the overrides, and its attach arrives in
// addAttachments, which stores the files, marks them as local and notifies the observers.
// Assigning a member directly notifies nobody, so the tests call appear afterwards.
class FakeFilesStore final : public WorkspaceFilesStore {
  public:
    std::vector<WorkspaceAttachment> attachments;  // newest first
    // Production mode brings no demo rows, so a test sees just its own attachments unless it
    // replaces the policy before appear.
    EnvironmentPolicy policy{RuntimeDataMode::production("test"), true};
    // A fixed clock, from which the ages are counted, so that "2 hours ago" does not depend on
    // when the test runs.
    Timestamp now = timestampFromMillis(1'800'000'000'000);
    std::vector<std::vector<std::string>> added;
    std::vector<std::string> toasts;
    // Keyed by URL and not by attachment ID: an attachment counts as local as soon as its URL was
    // once added, whoever carries it, until the set is cleared.
    std::set<std::string> local;  // URLs attached from this device

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable_.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return state_; }
    std::vector<WorkspaceAttachment> workspaceAttachments() const override { return attachments; }
    const EnvironmentPolicy& environmentPolicy() const override { return policy; }
    Timestamp currentDate() const override { return now; }
    // The new files go in as one block at the front, in the order of the URLs, which keeps the
    // list newest first across calls.
    std::vector<WorkspaceAttachment> addAttachments(const std::vector<std::string>& urls) override {
        added.push_back(urls);
        std::vector<WorkspaceAttachment> made;
        for (const auto& url : urls) {
            made.push_back(attachment(url_text::lastPathComponent(url), url, 0s));
            local.insert(url);
        }
        attachments.insert(attachments.begin(), made.begin(), made.end());
        // Comes after both the list and the local set are updated, because an observer may read
        // either of them from inside the callback.
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::attachments));
        return made;
    }
    bool isLocalAttachment(const WorkspaceAttachment& a) const override {
        return local.contains(a.url);
    }
    void showToast(std::string message) override { toasts.push_back(std::move(message)); }

    // The age is taken off the fixed clock: 2h gives a time two hours before now, and 0s gives now
    // itself. The ID is random, so a test that compares IDs has to set its own.
    WorkspaceAttachment attachment(std::string name, std::string url,
                                   std::chrono::milliseconds age) const {
        WorkspaceAttachment a;
        a.id = Uuid::random();
        a.url = std::move(url);
        a.name = std::move(name);
        a.addedAt = now - age;
        return a;
    }

  private:
    WorkspaceStoreState state_;
    Observable<WorkspaceStoreAspect> observable_;
};

struct FilesTabTest : ::testing::Test {
    // Member initialisers run before the constructor's body, so this still holds the locale from
    // before the change. The setting is shared by the process, and the destructor puts it back for
    // other tests.
    std::string locale = CalendarFormat::defaultLocale();
    FilesTabTest() { CalendarFormat::setDefaultLocale("en_US"); }
    ~FilesTabTest() override { CalendarFormat::setDefaultLocale(locale); }

    std::shared_ptr<FakeFilesStore> store = std::make_shared<FakeFilesStore>();
    std::vector<std::string> opened;

    // URLs to be opened are recorded and nothing is launched. The tester belongs to the fixture
    // and is replaced on each call, so it watches the rows of the newest tab.
    std::unique_ptr<FilesTabViewModel> makeTab() {
        auto tab = std::make_unique<FilesTabViewModel>(FilesTabViewModel::Dependencies{
            store, [this](const std::string& url) { opened.push_back(url); }});
        tester = std::make_unique<QAbstractItemModelTester>(
            tab->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return tab;
    }
    static QStringList names(const FilesTabViewModel& tab) {
        QStringList out;
        for (const auto& row : tab.tableRows())
            out << row.name;
        return out;
    }
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FilesTabTest, AttachmentsComeFirstThenTheDemoRowsTheBuildAllows) {
    store->attachments = {store->attachment("Report.PDF", "file:///tmp/Report.PDF", 2h),
                          store->attachment("notes.txt", "file:///tmp/notes.txt", 3 * 24h)};
    // Replaces the random ID with a known one in lower case, to show that the row's ID is the
    // prefix "attachment-" followed by the upper-case form.
    store->attachments[0].id = Uuid::fromLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    auto tab = makeTab();
    tab->appear();
    ASSERT_EQ(tab->allItems().size(), 2u);
    const auto& first = tab->allItems()[0];
    EXPECT_EQ(first.id, "attachment-E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(first.kindLabel, "Attachment");
    EXPECT_EQ(first.ownerName, "You");
    EXPECT_EQ(first.ownerAvatar, "currentUser");
    EXPECT_EQ(first.sizeLabel, QStringLiteral("\u2014"));
    EXPECT_EQ(first.dateLabel, "2 hours ago");
    EXPECT_EQ(tab->allItems()[1].dateLabel, "3 days ago");

    // Setting the policy tells the tab nothing, so appear has to run again. The 2 attachments stay
    // in front and 5 demo rows follow, 7 in all, the first of them at index 2.
    store->policy = {RuntimeDataMode::unitTest("files"), false};
    tab->appear();
    ASSERT_EQ(tab->allItems().size(), 7u);
    EXPECT_EQ(tab->allItems()[2].id, "demo-f1");
    EXPECT_EQ(tab->allItems()[2].ownerName, "Soline");
}

TEST_F(FilesTabTest, SearchIgnoresLetterCaseOnlyAndKeepsOrFindsTheSelection) {
    store->policy = {RuntimeDataMode::unitTest("files"), false};
    store->attachments = {store->attachment("Café plan.md", "file:///tmp/a.md", 1h),
                          store->attachment("ROADMAP.key", "file:///tmp/b.key", 2h)};
    auto tab = makeTab();
    tab->appear();
    // appear selects the first row by itself, and the table below starts from that selection.
    EXPECT_EQ(tab->selectedID(), tab->allItems()[0].id);
    struct Case {
        const char* query;
        QStringList visible;
        const char* selected;  // the name of the selected row after typing; "" for none
    };
    const QString cafe = QStringLiteral("Café plan.md");
    const Case cases[] = {
        {"   ", {}, "Café plan.md"},  // only spaces: every row, the selection kept
        {"roadmap", {"ROADMAP.key", "roadmap-q2-standups.md"}, "ROADMAP.key"},
        {"ROADMAP-Q2", {"roadmap-q2-standups.md"}, "roadmap-q2-standups.md"},
        // The selected demo row is no attachment: the first match takes the selection.
        {"attach", {cafe, "ROADMAP.key"}, "Café plan.md"},
        {"YOU", {cafe, "ROADMAP.key"}, "Café plan.md"},
        {"cafe", {}, ""},  // the accent counts
        {"CAFÉ", {cafe}, "Café plan.md"},
        {"soline", {"OKR-dashboard-delivery-plan-v1.pdf"}, "OKR-dashboard-delivery-plan-v1.pdf"},
        {"zzz", {}, ""},
    };
    // The rows depend on their order, as one tab keeps its selection from query to query.
    // "ROADMAP-Q2" leaves a demo row selected; "attach" filters it out, so the first match takes
    // over. "cafe" matches nothing and empties the selection, and "CAFÉ" has to find one again.
    for (const auto& c : cases) {
        tab->setQuery(QString::fromUtf8(c.query));
        auto expected = c.visible;
        // A blank query filters nothing, so the names are taken from the tab and the row's own
        // point is the kept selection.
        if (QString::fromUtf8(c.query).trimmed().isEmpty())
            expected = names(*tab);  // everything
        EXPECT_EQ(names(*tab), expected) << c.query;
        // Searched among all items, not just the visible rows, so a selection left on a
        // filtered-out row would still be found and fail the comparison.
        const auto* selected = [&]() -> const WorkspaceFileItem* {
            for (const auto& item : tab->allItems())
                if (tab->selectedID() == item.id)
                    return &item;
            return nullptr;
        }();
        EXPECT_EQ(selected ? selected->name : QString(), QString::fromUtf8(c.selected)) << c.query;
    }
    // These read the state left by the last query, "zzz": no row matches, so the notice speaks of
    // the search and the detail goes with the lost selection.
    EXPECT_TRUE(tab->showsNotice());
    EXPECT_EQ(tab->noticeTitle(), "No matching files");
    EXPECT_EQ(tab->noticeMessage(), "Try a different file name.");
    EXPECT_FALSE(tab->hasDetail());
    EXPECT_TRUE(tab->showsClear());
}

TEST_F(FilesTabTest, FilesTheStoreAddsUnderATypedQueryAreSearchedWithTheRest) {
    store->policy = {RuntimeDataMode::unitTest("files"), false};
    store->attachments = {store->attachment("ROADMAP.key", "file:///tmp/b.key", 2h)};
    auto tab = makeTab();
    tab->appear();
    // Typed before the files are attached and not typed again, so the filter has to run over the
    // new rows by itself: "Roadmap v2.md" enters at the top and "budget.xlsx" stays hidden.
    tab->setQuery(QStringLiteral("roadmap"));
    EXPECT_EQ(names(*tab), (QStringList{"ROADMAP.key", "roadmap-q2-standups.md"}));
    // The rows are made again under the query: the new ones are matched by their own names.
    tab->attach({QUrl(QStringLiteral("file:///tmp/budget.xlsx")),
                 QUrl(QStringLiteral("file:///tmp/Roadmap%20v2.md"))});
    EXPECT_EQ(names(*tab), (QStringList{"Roadmap v2.md", "ROADMAP.key", "roadmap-q2-standups.md"}));
    // The file hidden a moment ago was added all the same, and a query that fits it brings it up.
    tab->setQuery(QStringLiteral("budget"));
    EXPECT_EQ(names(*tab), QStringList{"budget.xlsx"});
}

TEST_F(FilesTabTest, DividersRunUnderEveryRowButTheLastAndTheSelected) {
    store->attachments = {store->attachment("a", "file:///tmp/a", 1h),
                          store->attachment("b", "file:///tmp/b", 2h),
                          store->attachment("c", "file:///tmp/c", 3h)};
    auto tab = makeTab();
    tab->appear();
    const auto dividers = [&] {
        std::vector<bool> out;
        for (const auto& row : tab->tableRows())
            out.push_back(row.showsDivider);
        return out;
    };
    // Row 0 is selected by appear and row 2 is the last, so just row 1 has a divider.
    EXPECT_EQ(dividers(), (std::vector<bool>{false, true, false}));
    tab->select(tab->allItems()[1].id);
    // The gap moves with the selection: row 0 gets its divider back and row 1 loses it.
    EXPECT_EQ(dividers(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(tab->tableRows()[1].isSelected);
    tab->select(tab->allItems()[1].id);  // no toggling off
    EXPECT_TRUE(tab->tableRows()[1].isSelected);
    tab->closeDetail();
    // With no selection only the rule for the last row is left.
    EXPECT_EQ(dividers(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(tab->hasDetail());

    // A new attachment appears at the top and leaves the selection empty.
    tab->attach({QUrl(QStringLiteral("file:///tmp/new%20file.txt"))});
    ASSERT_EQ(store->added.size(), 1u);
    // The store receives the URL still encoded, with %20, while the row's name shows the space.
    EXPECT_EQ(store->added[0], std::vector<std::string>{"file:///tmp/new%20file.txt"});
    EXPECT_EQ(tab->tableRows().front().name, "new file.txt");
    // closeDetail emptied the selection, and the new row must not be selected on arrival as the
    // first row is by appear.
    EXPECT_FALSE(tab->selectedID().has_value());
}

TEST_F(FilesTabTest, WithNothingToListTheTabSaysSoAndShowsNoPanel) {
    auto tab = makeTab();
    tab->appear();
    EXPECT_TRUE(tab->showsNotice());
    EXPECT_EQ(tab->notice().value("kind").toString(), "empty");
    EXPECT_EQ(tab->noticeTitle(), "No files yet");
    EXPECT_EQ(tab->noticeMessage(), "Attach a file to keep a workspace reference here.");
    EXPECT_FALSE(tab->hasDetail());
    // Spaces alone are no search, so the notice stays "No files yet" and does not turn into "No
    // matching files".
    tab->setQuery(QStringLiteral("  "));
    EXPECT_EQ(tab->noticeTitle(), "No files yet");
}

// Preview opens only a plain local file this person attached here: the same file carried by
// another member's message is refused, and so are, even when attached here, a remote URL, a
// program, a launcher, a FIFO and a file that is gone.
TEST_F(FilesTabTest, PreviewOpensOnlyAFileThisPersonAttachedHere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    // The permissions are set outright because the umask would otherwise have a say in them. The
    // stream is a temporary and closes at the end of its statement, so the byte is written before
    // they change.
    const auto make = [&](const char* name, std::filesystem::perms perms) {
        const auto path = root / name;
        std::ofstream(path) << "x";
        std::filesystem::permissions(path, perms);
        return "file://" + path.string();
    };
    using P = std::filesystem::perms;
    const auto plain = make("plan.txt", P::owner_read | P::owner_write);
    const auto program = make("run.sh", P::owner_all);
    // Has the same content and permissions as the plain file, so its name alone has to get it
    // refused; run.sh differs from them by its execute bit as well.
    const auto launcher = make("open.desktop", P::owner_read | P::owner_write);
    const auto fifo = root / "pipe";
    // Exists and is readable by its owner, yet is no regular file. Opening a FIFO for reading
    // waits until a writer comes, so a preview that tried it could hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string url;
        bool attachedHere;
        bool opens;
    };
    const Case cases[] = {
        {plain, true, true},
        {plain, false, false},  // the same file, carried by another member's message
        {"https://example.com/plan.txt", true, false},
        {program, true, false},
        {launcher, true, false},
        {"file://" + fifo.string(), true, false},
        {"file://" + (root / "gone.txt").string(), true, false},
    };
    for (const auto& c : cases) {
        // The store is shared by the cases, so each starts from nothing. The first two use the
        // same URL: left in the local set by the first, it would make the second count as attached
        // here.
        store->attachments.clear();
        store->local.clear();
        opened.clear();
        auto tab = makeTab();
        // The two ways in differ on purpose: a carried file is put into the list before appear,
        // and an attached one goes through attach, the only way into the local set.
        if (!c.attachedHere)  // carried by a message: in the store, never picked here
            store->attachments = {store->attachment("file", c.url, 1h)};
        tab->appear();
        if (c.attachedHere)
            tab->attach({QUrl(QString::fromStdString(c.url))});
        ASSERT_EQ(tab->allItems().size(), 1u) << c.url;
        tab->select(tab->allItems().front().id);
        EXPECT_EQ(tab->previewEnabled(), c.opens) << c.url;
        EXPECT_EQ(tab->previewUnavailableMessage().isEmpty(), c.opens) << c.url;
        // Called even where previewEnabled is false: preview has to refuse by itself, leaving the
        // record of opened URLs empty.
        tab->preview();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        if (c.opens) {
            EXPECT_EQ(opened.front(), c.url);
        } else {
            EXPECT_EQ(tab->previewUnavailableMessage(),
                      "Preview is available for files attached from this computer.");
        }
        EXPECT_EQ(tab->downloadUnavailableMessage(),
                  "Download is available after a file provider is connected.");
        EXPECT_EQ(tab->detailSubtitle(), "Attachment");
    }
}

// Only an image attached here is read for its thumbnail; the same file from a message is not.
TEST_F(FilesTabTest, OnlyAnImageAttachedHereHasAThumbnailPreview) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto make = [&](const char* name) {
        const auto path = std::filesystem::path(dir.path().toStdString()) / name;
        std::ofstream(path) << "x";
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return "file://" + path.string();
    };
    // Both files hold the same single byte, so the name is what tells the image from the text, and
    // the upper-case extension has to count.
    const auto image = make("Shot.PNG");
    const auto text = make("plan.txt");
    struct Case {
        std::string url;
        bool attachedHere;
        bool previews;
    };
    for (const auto& c :
         {Case{image, true, true}, Case{image, false, false}, Case{text, true, false},
          Case{"https://example.com/shot.png", true, false}}) {
        store->attachments.clear();
        store->local.clear();
        auto tab = makeTab();
        if (!c.attachedHere)
            store->attachments = {store->attachment("file", c.url, 1h)};
        tab->appear();
        if (c.attachedHere)
            tab->attach({QUrl(QString::fromStdString(c.url))});
        ASSERT_EQ(tab->tableRows().size(), 1u) << c.url;
        // An empty QUrl means no thumbnail. The row and the detail are held to the same value, so
        // neither may read a file that the other refuses.
        const auto expected = c.previews ? QUrl(QString::fromStdString(c.url)) : QUrl();
        EXPECT_EQ(tab->tableRows().front().thumbnailSource, expected) << c.url;
        tab->select(tab->allItems().front().id);
        EXPECT_EQ(tab->detailThumbnailSource(), expected) << c.url;
    }
}

TEST_F(FilesTabTest, ADemoRowShowsItsSizeAndCannotBePreviewed) {
    // The store has no attachments, so the demo rows are the whole list, and appear selects the
    // first of them, whose details are read below.
    store->policy = {RuntimeDataMode::qaFixtures("run"), true};
    auto tab = makeTab();
    tab->appear();
    EXPECT_EQ(tab->detailName(), "OKR-dashboard-delivery-plan-v1.pdf");
    EXPECT_EQ(tab->detailSubtitle(), QStringLiteral("PDF document \u00B7 1.8 MB"));
    EXPECT_FALSE(tab->previewEnabled());
    // Asked for despite the disabled button: a demo row has to open nothing.
    tab->preview();
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace velnor
