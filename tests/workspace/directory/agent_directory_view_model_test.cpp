// The agent directory as its view model decides it: why nothing is listed (a read running, no
// tenant, a failed read), sections, the filter and Shuffle, the bulk installation's states and
// a page closed while it runs, and the passport asked for at launch.
// The core headers first, before Qt defines its keywords.
#include "tests/workspace/directory/agent_pages_fake_store.h"

#include "core/platform/concurrency/manual_main_executor.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

// Has to stand before the include of core_header_access.h just below: the catalog is a core header
// wanted after Qt is already in, so it comes through that wrapper instead of a plain include.
#define VELNOR_CORE_HEADER "core/agents/agent_org_catalog.h"
#include "workspace/viewmodels/common/core_header_access.h"
#include "workspace/viewmodels/directory/agent_directory_view_model.h"

namespace velnor {
namespace {

using namespace testing_directory;
using VM = AgentDirectoryViewModel;
using Read = WorkspaceAgentPagesStore::InstallationRead;

// Gives each test its own fake store and an executor whose clock moves only when the test advances
// it. A page takes in the store's fields when it is built; after that, a changed field is followed
// by announce() so that the page looks again. The executor and store are fixture members, so they
// outlive the pages held in test bodies.
struct DirectoryTest : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<FakeAgentPagesStore> store = std::make_shared<FakeAgentPagesStore>();
    // Both references point into the catalog's own list, so they rely on departments() returning
    // something that lasts. The positions matter too: coordination comes before engineering, and
    // the expected section order follows that.
    const AgentOrgDepartment& coordination = AgentOrgCatalog::departments().at(0);
    const AgentOrgDepartment& engineering = AgentOrgCatalog::departments().at(1);

    // Builds a page against the current store, so a test sets the store up first. With slow set, a
    // passport asked for at launch waits for kSlowPassportDelay instead of opening at once.
    std::unique_ptr<VM> page(bool slow = false) {
        auto made = std::make_unique<VM>(VM::Dependencies{store, executor, slow});
        // The testers watch both models through every later change and abort the run on an
        // inconsistent row signal. The page is their parent, so they are deleted with it.
        for (auto* model : {made->rows(), made->pills()})
            new QAbstractItemModelTester(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal, made.get());
        return made;
    }
    // Replaces the members and marks each name as resolved. Names resolved earlier stay, and a
    // member pushed onto memberList afterwards is not resolved, which the listing test uses.
    void install(std::vector<WorkspaceMember> agents) {
        store->memberList = std::move(agents);
        for (const auto& m : store->memberList)
            store->resolvedNames.insert(m.name);
    }
    // Flattens the rows into one list, marking headers with "# " so that a section can't pass for
    // an agent of the same name: the header Workspace becomes "# Workspace".
    static std::vector<QString> titles(const VM& vm) {
        std::vector<QString> out;
        for (const auto& row : vm.rowValues())
            out.push_back(row.kind == static_cast<int>(VM::RowKind::SectionHeader)
                              ? QStringLiteral("# ") + row.title
                              : row.title);
        return out;
    }
};

// The loading row shows only while a read runs; otherwise the page says why nobody is listed.
TEST_F(DirectoryTest, ThePageSaysWhyItListsNoAgent) {
    // An agent is installed all the same, so the empty listing below comes from the missing
    // snapshot and not from an empty store.
    store->snapshot = false;
    install({agentNamed(coordination.lead.name)});
    // The second and fourth cases show the same content but differ in the button: installing
    // depends on having a tenant, not on how the read went.
    const struct {
        bool tenant;
        Read read;
        VM::Content content;
        bool installEnabled;
    } cases[] = {
        {true, Read::reading, VM::Content::Loading, true},
        {false, Read::idle, VM::Content::Unavailable, false},
        {true, Read::failed, VM::Content::Failed, true},
        {true, Read::idle, VM::Content::Unavailable, true},
    };
    for (const auto& c : cases) {
        store->tenant = c.tenant;
        store->read = c.read;
        auto vm = page();
        EXPECT_EQ(vm->content(), c.content);
        EXPECT_EQ(vm->countText(), "0 agents");  // nothing resolves without a snapshot
        EXPECT_EQ(vm->installEnabled(), c.installEnabled);
        EXPECT_TRUE(vm->rowValues().empty());
    }
    store->tenant = false;
    store->read = Read::idle;
    auto vm = page();
    EXPECT_EQ(vm->notice().value("title").toString(), "Agents \u2014 Not available yet");
    EXPECT_EQ(vm->installUnavailableReason(),
              "Install all agents: Not available yet. This part of Velnor isn't finished. "
              "Nothing is stored yet.");
    // Called directly, past the disabled button, so the method itself has to refuse.
    vm->installAllAgents();
    EXPECT_TRUE(store->installs.empty());  // nothing to install into

    // From here one page lives through the changes, where the loop built a new page for each case.
    store->tenant = true;
    store->read = Read::failed;
    store->announce(FakeAgentPagesStore::K::agentConversations);
    EXPECT_EQ(vm->content(), VM::Content::Failed);
    EXPECT_EQ(vm->notice().value("actionTitle").toString(), "Retry");
    EXPECT_TRUE(vm->installUnavailableReason().isEmpty());
    vm->retry();
    EXPECT_EQ(store->retries, 1);
    store->read = Read::reading;
    store->announce(FakeAgentPagesStore::K::agentConversations);
    EXPECT_EQ(vm->content(), VM::Content::Loading);
    EXPECT_TRUE(vm->notice().isEmpty());
    vm->retry();  // only a failed read is retried
    EXPECT_EQ(store->retries, 1);

    // The read is still marked as running, yet the page is Empty and not Loading: once there is a
    // snapshot, it decides. The member is still in the list, but with no resolved name it doesn't
    // count.
    store->snapshot = true;
    store->resolvedNames.clear();
    store->announce(FakeAgentPagesStore::K::agentConversations);
    EXPECT_EQ(vm->content(), VM::Content::Empty);
    EXPECT_TRUE(vm->installEnabled());
}

TEST_F(DirectoryTest, SectionsFilterAndShuffleShapeTheListing) {
    auto person = agentNamed("Ana");
    person.isAgent = false;
    // Stored out of catalog order on purpose, with the second engineering report ahead of the
    // first, so that sorting by section shows.
    install({agentNamed(engineering.reports.at(1).name), agentNamed("Scout"),
             agentNamed(coordination.lead.name), agentNamed(engineering.reports.at(0).name)});
    store->memberList.push_back(person);
    // Ana and this agent are both added after install(), so neither name is resolved. Of six
    // members, four are counted.
    store->memberList.push_back(agentNamed("Unresolved"));
    auto vm = page();
    EXPECT_EQ(vm->countText(), "4 agents");
    // Scout belongs to no department and goes under Workspace, ahead of the departments. Inside a
    // section the catalog's order wins over the store's.
    EXPECT_EQ(titles(*vm),
              (std::vector<QString>{"# Workspace", "Scout",
                                    "# " + QString::fromStdString(coordination.name),
                                    QString::fromStdString(coordination.lead.name),
                                    "# " + QString::fromStdString(engineering.name),
                                    QString::fromStdString(engineering.reports.at(0).name),
                                    QString::fromStdString(engineering.reports.at(1).name)}));
    ASSERT_EQ(vm->pillValues().size(), 3u);
    EXPECT_TRUE(vm->pillValues().front().selected);  // "All"

    // Attached after the page is built, so it counts only what the selection causes: one change of
    // filter, one signal.
    QSignalSpy listing(vm.get(), &VM::listingChanged);
    vm->selectDepartment(QString::fromStdString(engineering.name));
    EXPECT_EQ(listing.count(), 1);
    // A filtered listing has no headers and keeps the store's order, so the two reports come the
    // other way round than in their section.
    EXPECT_EQ(titles(*vm),
              (std::vector<QString>{QString::fromStdString(engineering.reports.at(1).name),
                                    QString::fromStdString(engineering.reports.at(0).name)}));
    EXPECT_TRUE(vm->pillValues().at(2).selected);
    vm->selectDepartment({});
    EXPECT_EQ(vm->rowValues().front().title, "Workspace");  // back to sections

    vm->shuffle();
    // The order is read back, not predicted. Only the size is fixed: four agents, against seven
    // rows when the three headers are shown.
    const auto once = titles(*vm);
    EXPECT_EQ(once.size(), 4u);  // a flat grid, no headers
    vm->selectDepartment({});
    EXPECT_EQ(titles(*vm), once);  // "All" clears only the filter
    // A second shuffle deals again and does not switch back to sections, which would give seven
    // titles.
    vm->shuffle();
    EXPECT_EQ(titles(*vm).size(), 4u);

    // Works on the front row because the listing is still shuffled; in sections that row would be
    // a header.
    vm->openProfile(vm->rowValues().front().memberID);
    ASSERT_TRUE(store->profile);
    EXPECT_EQ(QString::fromStdString(store->profile->name), vm->rowValues().front().title);
    vm->openGallery();
    EXPECT_EQ(store->galleryShown, 1);

    // Closing the page starts it afresh.
    store->directoryPresented = false;
    // Leaving and returning are announced separately, since the page must see itself closed before
    // it can start afresh. The shuffle is gone afterwards.
    store->announce(FakeAgentPagesStore::K::presentation);
    store->directoryPresented = true;
    store->announce(FakeAgentPagesStore::K::presentation);
    EXPECT_EQ(vm->rowValues().front().title, "Workspace");
}

TEST_F(DirectoryTest, BulkInstallRunsOnceAndAClosedPageDropsTheAnswer) {
    install({agentNamed("Scout")});
    auto vm = page();
    EXPECT_EQ(vm->installText(), "Install all agents");
    EXPECT_FALSE(vm->statusShown());
    vm->installAllAgents();
    vm->installAllAgents();  // pressed twice quickly
    // The fake keeps the callback and doesn't answer by itself, so the installation stays running
    // until the test calls it.
    ASSERT_EQ(store->installs.size(), 1u);
    EXPECT_EQ(vm->installText(), "Installing agents");
    EXPECT_TRUE(vm->installShowsProgress());
    EXPECT_FALSE(vm->installEnabled());
    EXPECT_EQ(vm->statusMessage(), "Installing published agents\u2026");

    AgentBulkInstallSummary partial;
    partial.total = 5;
    partial.installed = 3;
    partial.failed = 2;
    // Three installed and two failed out of five is a partial result, so the button offers a
    // retry. The page has changed by the time the callback returns.
    store->installs.back()(WorkspaceAgentBulkInstallOutcome::answered(partial));
    EXPECT_EQ(vm->statusMessage(), "Installed 3; 2 need retry.");
    EXPECT_EQ(vm->statusTone(), VM::StatusTone::Partial);
    EXPECT_EQ(vm->installText(), "Retry failed");
    EXPECT_EQ(vm->installSymbol(), "arrow.clockwise");

    vm->installAllAgents();
    ASSERT_EQ(store->installs.size(), 2u);
    // The page closes while the second request is open. Its late refusal must neither show a
    // status nor bring back "Retry failed".
    store->directoryPresented = false;
    store->announce(FakeAgentPagesStore::K::presentation);
    store->installs.back()(
        WorkspaceAgentBulkInstallOutcome::unavailable(AgentBulkInstallErrorKind::forbidden));
    EXPECT_FALSE(vm->statusShown());  // the page went meanwhile
    EXPECT_EQ(vm->installText(), "Install all agents");

    // A view model gone before the answer is not touched.
    auto gone = page();
    gone->installAllAgents();
    auto answer = store->installs.back();
    gone.reset();
    // Nothing is asserted after this: the call itself is the check, as the callback must notice
    // that its view model is destroyed.
    answer(WorkspaceAgentBulkInstallOutcome::unavailable(AgentBulkInstallErrorKind::forbidden));
}

TEST_F(DirectoryTest, APassportAskedForAtLaunchOpensOnArrivalOrAfterTheDelay) {
    install({agentNamed("Scout")});
    // Set before the page is built, because building it while the directory is presented counts as
    // an arrival.
    store->passportName = "Scout";
    auto vm = page();
    EXPECT_EQ(store->passportName, std::nullopt);  // taken once
    ASSERT_EQ(store->openedPassports.size(), 1u);
    EXPECT_EQ(store->openedPassports[0],
              (std::pair<std::string, std::string>{"Scout", "agent-directory:passport-open"}));

    // Only an arrival takes the name: not a later change while the page is shown.
    store->passportName = "Nobody";
    store->announce(FakeAgentPagesStore::K::presentation);
    EXPECT_EQ(store->passportName, "Nobody");
    EXPECT_EQ(store->closedPassports, 0);
    store->directoryPresented = false;
    store->announce(FakeAgentPagesStore::K::presentation);
    store->directoryPresented = true;
    store->announce(FakeAgentPagesStore::K::presentation);
    EXPECT_EQ(store->passportName, std::nullopt);
    EXPECT_EQ(store->closedPassports, 1);  // no such agent: any open passport closes

    store->openedPassports.clear();
    store->passportName = "Scout";
    auto slow = page(true);
    QSignalSpy fading(slow.get(), &VM::passportOpensSlowly);
    EXPECT_TRUE(slow->isSlowPassportPending());
    // Stops one millisecond short, then adds the last one, which pins the opening to exactly the
    // delay.
    executor.advance(VM::kSlowPassportDelay - std::chrono::milliseconds(1));
    EXPECT_TRUE(store->openedPassports.empty());  // not before the delay
    executor.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(store->openedPassports.size(), 1u);
    EXPECT_EQ(store->openedPassports[0].first, "Scout");
    ASSERT_EQ(fading.count(), 1);
    EXPECT_EQ(fading.at(0).at(0).toInt(), 2000);
    EXPECT_FALSE(slow->isSlowPassportPending());
    slow.reset();

    // Kept when the page goes before the delay ends, and even when its view model is gone.
    store->openedPassports.clear();
    store->passportName = "Scout";
    auto left = page(true);
    store->directoryPresented = false;
    store->announce(FakeAgentPagesStore::K::presentation);
    EXPECT_TRUE(left->isSlowPassportPending());
    executor.advance(VM::kSlowPassportDelay);
    ASSERT_EQ(store->openedPassports.size(), 1u);
    EXPECT_EQ(store->openedPassports[0].first, "Scout");
    // Not announced, so the two older pages see no arrival and only the page built below takes the
    // name.
    store->directoryPresented = true;
    store->openedPassports.clear();
    store->passportName = "Scout";
    auto gone = page(true);
    gone.reset();
    // The delayed call runs after its view model is destroyed, so it must carry the name and reach
    // the store without going through it.
    executor.advance(VM::kSlowPassportDelay);
    EXPECT_EQ(store->openedPassports.size(), 1u);
}

}  // namespace
}  // namespace velnor
