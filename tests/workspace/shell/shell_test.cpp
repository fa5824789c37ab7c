// The application shell: window placement, the workspace commands, the new-channel sheet, the
// desktop's prompts awaited by workers, and the version recheck on returning to the foreground.

#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_auth_store.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/app/window_placement.h"
#include "workspace/services/desktop_services.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"

namespace velnor {
namespace {

namespace wp = window_placement;

// Three screens, three outcomes. With room to spare the frame is 1518 by 1036. On the 800-high
// screen its height drops to 756, 44 less than the screen, and the width shrinks by the same ratio
// to about 1107.7. On the 600-high screen the height stops at 640, so the frame is taller than the
// screen and, being centred, starts 20 above its top edge.
TEST(WindowPlacement, TheFirstFrameFollowsTheScreen) {
    const struct {
        wp::Frame usable;
        double width;
        double height;
    } rows[] = {
        {{0, 0, 2000, 1200}, 1518, 1036},
        {{0, 0, 1280, 800}, 1518 * (756.0 / 1036), 756},
        {{0, 0, 800, 600}, 1518 * (640.0 / 1036), 640},
    };
    for (const auto& row : rows) {
        const auto frame = wp::initialFrame(row.usable);
        // The expected widths are products of a ratio, so they are compared within 0.01 and not
        // exactly.
        EXPECT_NEAR(frame.width, row.width, 0.01) << row.usable.width;
        EXPECT_NEAR(frame.height, row.height, 0.01) << row.usable.width;
        EXPECT_NEAR(frame.x + frame.width / 2, row.usable.width / 2, 0.01);
        EXPECT_NEAR(frame.y + frame.height / 2, row.usable.height / 2, 0.01);
    }
    // Centred on the screen's own area, wherever that is on the desktop.
    const auto second = wp::initialFrame({2000, 100, 2000, 1200});
    // 241 is half of the spare width, (2000 - 1518) / 2, and 82 half of the spare height, (1200 -
    // 1036) / 2. The screen's origin is added to each, so a rule that centred on the desktop's
    // origin would fail here.
    EXPECT_DOUBLE_EQ(second.x, 2000 + 241);
    EXPECT_DOUBLE_EQ(second.y, 100 + 82);
}

// The members are built in the order they are declared: the store needs the executor and the
// dates, and the shell needs the store and the three services above it. Destruction runs the other
// way, so the shell goes before what it was built from. Keep the shell last when adding members.
struct ShellTest : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{testing_workspace::kReference};
    // The store takes its clock from the manual executor, so time in these tests moves by
    // `executor.advance` and a toast's 2.4 s passes without real waiting.
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create({
        .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = testing_workspace::qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    DesktopPromptsViewModel prompts;
    // This service offers no updates, which is why the update command is unavailable in the
    // command test.
    UnavailableUpdateService updates;
    InMemoryUserDefaults defaults;
    ScreenWindowPlacement placement;
    ShellViewModel shell{store, prompts, updates, placement};
};

// The window asks the shell where to open: always by the rule on the screen it is on, so a new
// window (a relaunch, another workspace mounted) is placed again, never where an earlier one
// was.
TEST_F(ShellTest, EveryWindowIsPlacedByItsScreen) {
    for (const QRectF usable : {QRectF(0, 0, 2000, 1200), QRectF(2000, 100, 1280, 800)}) {
        const auto rule =
            wp::initialFrame({usable.x(), usable.y(), usable.width(), usable.height()});
        // The expected rectangle comes from the rule itself, so this checks only that the shell
        // passes the screen's area through unchanged. The rule's own numbers are checked in the
        // first test.
        EXPECT_EQ(shell.placement(usable), QRectF(rule.x, rule.y, rule.width, rule.height));
        // Asking twice must give the same rectangle: a placement that shifted each new window from
        // the last one would differ on the second call.
        EXPECT_EQ(shell.placement(usable), shell.placement(usable));
    }
}

// Every toast goes after the store's 2.4 s, whatever its tone or length; a failure wears the
// warning sign. A newer toast takes over at once with its own tone and a full 2.4 s, a
// confirmation over a failure too.
TEST_F(ShellTest, EveryToastStaysTheStoresDurationAndANewerOneTakesOver) {
    using std::chrono::milliseconds;
    // Written as a number although the store is built with `kToastDuration`, so a change to that
    // constant shows up as a failure here.
    const milliseconds duration(2400);
    const struct {
        const char* name;
        ToastTone tone;
        std::string message;
        const char* symbol;
    } cases[] = {
        {"confirmation", ToastTone::confirmation, "Message sent", "checkmark.circle.fill"},
        {"short failure", ToastTone::failure, WorkspaceStore::kMessageNotSentToast,
         "exclamationmark.triangle.fill"},
        {"long failure", ToastTone::failure, std::string(600, 'x'),
         "exclamationmark.triangle.fill"},
    };
    // Each case runs its toast to the end, so the next one starts with no message showing and no
    // time left over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changes(&shell, &ShellViewModel::toastChanged);
        store->showToast(c.message, c.tone);
        // At least one signal, not exactly one: what matters is that the view is told, while the
        // exact count is checked further down.
        EXPECT_GE(changes.count(), 1);
        EXPECT_EQ(shell.toastMessage(), QString::fromStdString(c.message));
        EXPECT_EQ(shell.toastIsFailure(), c.tone == ToastTone::failure);
        EXPECT_EQ(shell.toastSymbol(), c.symbol);
        // The two advances pin the moment down: at 2399 ms the message is still there, and at 2400
        // ms it is gone.
        executor.advance(duration - milliseconds(1));
        EXPECT_EQ(shell.toastMessage(), QString::fromStdString(c.message));
        executor.advance(milliseconds(1));
        EXPECT_EQ(shell.toastMessage(), QString());
    }

    // The same words again with another tone still tell the view.
    store->showToast("Busy");
    // The spy is made after the first "Busy", so the single change it counts belongs to the second
    // toast, where the text stays equal and only the tone differs.
    QSignalSpy changes(&shell, &ShellViewModel::toastChanged);
    store->showFailureToast("Busy");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(shell.toastIsFailure());
    // A confirmation replaces the failure at once; the failure's dismissal clears nothing of it.
    executor.advance(milliseconds(1000));
    store->showToast("Saved");
    EXPECT_EQ(shell.toastMessage(), QStringLiteral("Saved"));
    EXPECT_FALSE(shell.toastIsFailure());
    EXPECT_EQ(shell.toastSymbol(), "checkmark.circle.fill");
    // Counting from the failure, "Saved" appears at 1000 ms and the failure's own end would fall
    // at 2400 ms. This advance passes that point and stops at 3399 ms with "Saved" still shown;
    // one more millisecond completes its own 2400. A dismissal left running from the first toast
    // would have cleared it early.
    executor.advance(duration - milliseconds(1));
    EXPECT_EQ(shell.toastMessage(), QStringLiteral("Saved"));
    executor.advance(milliseconds(1));
    EXPECT_EQ(shell.toastMessage(), QString());
}

TEST_F(ShellTest, WorkspaceCommands) {
    EXPECT_EQ(shell.tabTitles(), (QStringList{"Channel", "Files", "Calendar", "Signals"}));
    // The index follows the order of the titles, so 2 is Calendar. With four tabs, 7 is out of
    // range and leaves the selection where it was instead of clamping or wrapping.
    shell.selectTab(2);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::calendar);
    shell.selectTab(7);
    EXPECT_EQ(shell.selectedTab(), 2);

    shell.toggleSearch();
    EXPECT_TRUE(shell.searchPresented());
    shell.toggleSearch();
    EXPECT_FALSE(shell.searchPresented());

    // The title names what the command will do next, not the present state, so it has to change
    // with each toggle.
    EXPECT_EQ(shell.sidebarCommandTitle(), "Collapse Sidebar");
    shell.toggleSidebar();
    EXPECT_TRUE(store->state().isSidebarCollapsed);
    EXPECT_EQ(shell.sidebarCommandTitle(), "Expand Sidebar");

    // The new-channel command opens the new-message canvas. The second check keeps it from also
    // raising the new-channel sheet, which has its own flag.
    shell.newChannel();
    EXPECT_TRUE(store->isNewMessageActive());
    EXPECT_FALSE(store->state().isNewChannelPresented);

    // Without an update feed the item is disabled and says why; choosing it anyway asks nothing.
    EXPECT_FALSE(shell.canCheckForUpdates());
    EXPECT_EQ(shell.updateCheckUnavailable(), "Automatic updates aren't configured for this build");
    // The count stays at zero because the shell stops the request itself; a disabled menu item
    // alone would not cover a direct call such as this one.
    shell.checkForUpdates();
    EXPECT_EQ(updates.checkCount(), 0);
}

TEST_F(ShellTest, CtrlShortcutsRunTheMenuCommands) {
    // The digit keys count from one and the tabs from zero: Ctrl+3 selects index 2, Calendar.
    EXPECT_TRUE(shell.handleShortcut(Qt::Key_3, Qt::ControlModifier));
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::calendar);
    EXPECT_TRUE(shell.handleShortcut(Qt::Key_K, Qt::ControlModifier));
    EXPECT_TRUE(shell.handleShortcut(Qt::Key_K, Qt::ControlModifier));
    EXPECT_FALSE(store->state().isSearchPresented);  // twice: shown, then hidden
    EXPECT_TRUE(shell.handleShortcut(Qt::Key_B, Qt::ControlModifier));
    EXPECT_TRUE(store->state().isSidebarCollapsed);
    // Plain letters and other modifiers are typing, not commands.
    EXPECT_FALSE(shell.handleShortcut(Qt::Key_B, Qt::NoModifier));
    // Modifiers must match exactly, so an added Shift makes it another key. The false result tells
    // the caller that the shell did not take the key.
    EXPECT_FALSE(shell.handleShortcut(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier));
    // There are four tabs, so Ctrl+5 has nothing to select and is left unhandled, unlike a digit
    // that names a tab.
    EXPECT_FALSE(shell.handleShortcut(Qt::Key_5, Qt::ControlModifier));
    EXPECT_TRUE(store->state().isSidebarCollapsed);
    QSignalSpy menu(&shell, &ShellViewModel::menuRequested);
    // F10 is the one key here that works without Ctrl. The shell only signals the request; showing
    // the menu is left to whoever listens.
    EXPECT_TRUE(shell.handleShortcut(Qt::Key_F10, Qt::NoModifier));
    EXPECT_EQ(menu.count(), 1);
}

TEST_F(ShellTest, TheRailRunsEachDestinationsStepsAndShowsWhatIsInFront) {
    IconRailViewModel rail(store, WorkspaceOnboardingStore::over(store),
                           WorkspaceRailStore::over(store));
    // Both testers stay attached to the rail's models for the whole test and abort it if a model's
    // change signals and its contents disagree. They are declared after the rail, so they are
    // destroyed before it.
    QAbstractItemModelTester destinationsTester(
        rail.destinations(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester buttonsTester(rail.newMessageButtons(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Builds the list afresh at each call, so every check sees the rail as it is after the latest
    // action.
    const auto presences = [&] {
        std::vector<RailPresence> list;
        for (const auto& row : rail.destinationRows().rows())
            list.push_back(row.presence);
        return list;
    };
    constexpr auto resting = RailPresence::resting;
    // Eight destinations, numbered from the top: 0 is Search, 1 Channels, 2 Agents, 3 Files, 4
    // Connectors, 6 Calendar and 7 Templates. These are not tab indexes: Files is destination 3
    // but tab 1. At the start the channel tab is in front, so only row 1 is selected.
    EXPECT_EQ(presences(), (std::vector{resting, RailPresence::selected, resting, resting, resting,
                                        resting, resting, resting}));
    rail.activate(0);  // Search collapses the sidebar first, then shows the overlay
    EXPECT_TRUE(store->state().isSidebarCollapsed);
    EXPECT_TRUE(store->state().isSearchPresented);
    // The overlay is open over the tab, which stays the one in front.
    EXPECT_EQ(presences()[0], RailPresence::open);
    EXPECT_EQ(presences()[1], RailPresence::selected);
    // Activating Search again closes the overlay, so this destination is a toggle, while the
    // others bring something to the front.
    rail.activate(0);
    EXPECT_FALSE(store->state().isSearchPresented);
    rail.activate(3);  // Files
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
    EXPECT_EQ(presences()[3], RailPresence::selected);
    rail.activate(1);  // Channels is the one destination that opens the sidebar
    EXPECT_FALSE(store->state().isSidebarCollapsed);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::channel);
    // Without a mounted tenant, Connectors and Plugins are off and say why.
    const auto& connectors = rail.destinationRows().at(4);
    EXPECT_FALSE(connectors.enabled);
    EXPECT_EQ(connectors.hint, "Open an active workspace to manage connectors.");
    // The label names the action and the value names the state. The sidebar is open here because
    // Channels was just activated, so the label offers to collapse it; after the toggle the value
    // reports it collapsed.
    EXPECT_EQ(rail.toggleLabel(), "Collapse sidebar");
    rail.toggleSidebar();
    EXPECT_EQ(rail.toggleValue(), "Sidebar collapsed");
    // Agents opens the agent directory.
    EXPECT_TRUE(rail.destinationRows().at(2).enabled);
    rail.activate(2);
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::agentDirectory));
    // Brings the channel tab back in front of the agent directory, so the next step does not start
    // from a full page.
    store->selectTab(WorkspaceTab::channel);
    // Templates opens the template gallery again.
    EXPECT_TRUE(rail.destinationRows().at(7).enabled);
    rail.activate(7);
    EXPECT_TRUE(store->state().isOnboardingPresented);
    // Closes the gallery that Templates opened before the new-message steps begin.
    store->completeOnboarding();

    store->showNewMessage();
    EXPECT_TRUE(rail.newMessageActive());
    const auto& inbox = rail.newMessageButtonRows().at(1);
    EXPECT_TRUE(inbox.label.startsWith("Inbox"));
    EXPECT_TRUE(inbox.inbox);
    // The sidebar was still collapsed from the toggle above, so Inbox has two effects to prove: it
    // leaves the canvas and it opens the sidebar again.
    rail.activateNewMessageButton(1);
    EXPECT_FALSE(store->isNewMessageActive());
    EXPECT_FALSE(store->state().isSidebarCollapsed);

    // People leaves the new-message canvas for the people page, in front of any other full page.
    store->showAvatarGallery();
    store->showNewMessage();
    EXPECT_EQ(rail.newMessageButtonRows().at(2).label, "People");
    rail.activateNewMessageButton(2);
    EXPECT_FALSE(store->isNewMessageActive());
    EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
    // The avatar gallery was opened before the canvas, so leaving the canvas alone would bring it
    // back. People has to replace it as the page in front.
    EXPECT_FALSE(store->isOverlayPresented(WorkspaceOverlay::avatarGallery));
    EXPECT_TRUE(store->state().isSidebarCollapsed);
}

TEST_F(ShellTest, TheRailMarksTheFullPageInFrontNotTheTabBehindIt) {
    IconRailViewModel rail(store, WorkspaceOnboardingStore::over(store),
                           WorkspaceRailStore::over(store));
    const auto presence = [&](int index) { return rail.destinationRows().at(index).presence; };
    for (const auto tab : {WorkspaceTab::channel, WorkspaceTab::calendar}) {
        store->selectTab(tab);
        // The row that stands for each tab: channel is row 1 and calendar row 6.
        const int behind = tab == WorkspaceTab::channel ? 1 : 6;
        // On the second pass the agent directory from the first is still in front, so this also
        // proves that selecting a tab brings that tab forward and takes the mark away from Agents.
        EXPECT_EQ(presence(behind), RailPresence::selected);
        rail.activate(2);  // Agents
        EXPECT_EQ(presence(2), RailPresence::selected);
        EXPECT_EQ(presence(behind), RailPresence::resting) << int(tab);
        EXPECT_TRUE(store->state().isSidebarCollapsed);
    }
    // The people page and the marketplace are in front of everything, marked by none.
    store->showPeople();
    // The calendar tab is still the selected tab behind the people page, so row 6 is the one most
    // likely to keep its mark wrongly.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(presence(i), RailPresence::resting) << i;
    rail.activate(1);  // Channels: back to the tab, with the sidebar
    EXPECT_EQ(presence(1), RailPresence::selected);
    EXPECT_EQ(presence(2), RailPresence::resting);
}

TEST_F(ShellTest, TheNewChannelSheetCreatesOnlyANamedChannel) {
    shell.setNewChannelPresented(true);
    const auto count = store->channels().size();
    // Nothing, spaces only, and a mix of line break and tab all count as blank. The check and the
    // creation are both asked, so a caller that skips the check is still refused.
    for (const char* blank : {"", "   ", "\n  \t"}) {
        EXPECT_FALSE(ShellViewModel::canCreateChannel(blank));
        EXPECT_FALSE(shell.createChannel(blank));
    }
    EXPECT_EQ(store->channels().size(), count);
    // A refused name leaves the sheet open, so the user can correct it; only a successful creation
    // closes it.
    EXPECT_TRUE(shell.newChannelPresented());

    EXPECT_TRUE(shell.createChannel("  Launch  plans \n"));
    ASSERT_EQ(store->channels().size(), count + 1);
    // Whitespace is cut at both ends, but the two spaces inside the name stay. The new channel
    // also becomes the selected one, and without a parent it sits at the top level.
    EXPECT_EQ(store->selectedChannel()->name, "Launch  plans");
    EXPECT_FALSE(store->selectedChannel()->parentID);
    EXPECT_FALSE(shell.newChannelPresented());
}

// A worker asks and waits; the main thread answers through the prompt.
struct DesktopServicesTest : ::testing::Test {
    // The services are built from the executor, the mode and the prompts, so those are declared
    // first and outlive them.
    ManualMainExecutor executor;
    ToolApprovalModeController mode;
    DesktopPromptsViewModel prompts;
    DesktopServices services{executor, mode, prompts};

    // Runs `ask` on a worker, pumping the main thread until the prompt shows `kind` (or the
    // worker finishes without one), then `answer`s it on the main thread.
    template <typename Result>
    std::pair<Result, bool> askOnWorker(std::function<Result(std::stop_token)> ask,
                                        const std::function<void()>& answer,
                                        bool cancelInstead = false) {
        // The flag is set after the result is written, and the result is read only after the join,
        // so the two threads never touch it at the same time.
        std::atomic<bool> done = false;
        Result result{};
        std::jthread worker([&](std::stop_token stop) {
            result = ask(stop);
            done = true;
        });
        bool prompted = false;
        // The test thread plays the main thread. It has to keep running the executor while the
        // worker waits, because the question reaches the prompt through it; joining straight away
        // would leave both sides waiting.
        while (!done) {
            executor.runUntilIdle();
            // The question is answered once. The prompt may still show its kind on a later turn of
            // the loop, and without the flag it would be answered again.
            if (!prompted && !prompts.kind().isEmpty()) {
                prompted = true;
                if (cancelInstead)
                    worker.request_stop();
                else
                    answer();
            }
            std::this_thread::yield();
        }
        worker.join();
        // Runs what the worker posted just before it ended, so the callers' checks on pending
        // questions see the final state.
        executor.runUntilIdle();
        return {result, prompted};
    }
};

TEST_F(DesktopServicesTest, TheApprovalModeDecidesWhetherToAsk) {
    mode.setModeName("approveForMe");
    // In this mode creating a schedule goes through unasked, while sending a message below still
    // asks. The answer is empty because no prompt is expected.
    auto [schedule, askedForSchedule] = askOnWorker<bool>(
        [&](std::stop_token stop) {
            return services.confirmAgentTool("create_schedule", "{}", stop);
        },
        [] {});
    EXPECT_TRUE(schedule);
    EXPECT_FALSE(askedForSchedule);

    auto [approved, asked] = askOnWorker<bool>(
        [&](std::stop_token stop) {
            return services.confirmAgentTool("send_message", R"({"to":"#general"})", stop);
        },
        [&] {
            EXPECT_EQ(prompts.kind(), "approval");
            EXPECT_EQ(prompts.title(), "Allow this agent action?");
            EXPECT_EQ(prompts.acceptText(), "Approve");
            EXPECT_FALSE(prompts.message().isEmpty());
            prompts.approve();
        });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(approved);

    // Full access skips the prompt for a tool nobody knows, but a message to someone outside
    // cannot be taken back, so it is still put to the user.
    mode.setModeName("fullAccess");
    // The answer given here is a refusal, so a prompt that should not appear would also turn the
    // result to false.
    auto [shell, askedForShell] = askOnWorker<bool>(
        [&](std::stop_token stop) { return services.confirmAgentTool("run_shell", "ls", stop); },
        [&] { prompts.refuse(); });
    EXPECT_TRUE(shell);
    EXPECT_FALSE(askedForShell);
    for (const char* tool : {"send_message", "send_email"}) {
        auto [allowed, askedInFullAccess] = askOnWorker<bool>(
            [&](std::stop_token stop) {
                return services.confirmAgentTool(tool, R"({"to":"+1555"})", stop);
            },
            [&] { prompts.refuse(); });
        // Refusing has to hold even with full access: the mode skips questions but does not
        // override an answer.
        EXPECT_FALSE(allowed) << tool;
        EXPECT_TRUE(askedInFullAccess) << tool;
    }
    EXPECT_EQ(prompts.pendingCount(), 0);

    mode.setModeName("askForApproval");
    // The same tool that passed unasked in the first case is asked about here, so the mode decides
    // and not the tool alone.
    auto [refused, askedAgain] = askOnWorker<bool>(
        [&](std::stop_token stop) {
            return services.confirmAgentTool("create_schedule", "", stop);
        },
        [&] { prompts.refuse(); });
    EXPECT_TRUE(askedAgain);
    EXPECT_FALSE(refused);
    EXPECT_EQ(prompts.pendingCount(), 0);
}

TEST_F(DesktopServicesTest, AWorkerThatStopsWaitingWithdrawsItsQuestion) {
    // The worker's stop is requested once the prompt shows, and nobody answers. Giving up counts
    // as a refusal, and the prompt disappears without the user touching it.
    auto [approved, asked] = askOnWorker<bool>(
        [&](std::stop_token stop) { return services.confirmAgentTool("run_shell", "ls", stop); },
        [] {}, /*cancelInstead=*/true);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(approved);
    EXPECT_EQ(prompts.pendingCount(), 0);
    EXPECT_TRUE(prompts.kind().isEmpty());
}

TEST_F(DesktopServicesTest, OnTheMainThreadItRefusesInsteadOfBlocking) {
    // Called straight from the test's own thread. The answer could only come from this thread, and
    // an empty stop token can never be stopped, so waiting would not end. Nothing is queued
    // either, so no orphaned prompt appears later.
    EXPECT_FALSE(services.confirmAgentTool("run_shell", "ls", {}));
    EXPECT_TRUE(services.chooseAttachments(true, {}).empty());
    EXPECT_EQ(prompts.pendingCount(), 0);
}

TEST_F(DesktopServicesTest, PickersReturnLocalChoicesOrNothing) {
    auto [files, asked] = askOnWorker<std::vector<std::string>>(
        [&](std::stop_token stop) { return services.chooseAttachments(true, stop); },
        [&] {
            EXPECT_EQ(prompts.kind(), "attachments");
            EXPECT_TRUE(prompts.multipleSelection());
            // Three choices go in and two paths come out: the web address has no local path and is
            // dropped, and the other two keep their order.
            prompts.choose({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.com/b"),
                            QUrl::fromLocalFile("/tmp/c.png")});
        });
    EXPECT_TRUE(asked);
    EXPECT_EQ(files, (std::vector<std::string>{"/tmp/a.txt", "/tmp/c.png"}));

    auto [none, askedAgain] = askOnWorker<std::vector<std::string>>(
        [&](std::stop_token stop) { return services.chooseAttachments(false, stop); },
        [&] { prompts.cancel(); });
    // Cancelling gives an empty list, the same as choosing nothing, so callers have one case to
    // handle.
    EXPECT_TRUE(none.empty());

    auto [folder, askedFolder] = askOnWorker<std::optional<std::string>>(
        [&](std::stop_token stop) { return services.chooseFolder(stop); },
        [&] {
            EXPECT_EQ(prompts.title(), "Connect folder");
            prompts.choose({QUrl::fromLocalFile("/home/ada/project")});
        });
    // The folder picker returns an optional path. This comparison holds only when there is a value
    // and it equals the path.
    EXPECT_EQ(folder, "/home/ada/project");
}

TEST(DesktopUrlOpener, OnlyWebAndMailLinksOpen) {
    const struct {
        const char* url;
        bool openable;
    } rows[] = {
        {"https://example.com/a?b=c", true},
        {"http://example.com", true},
        {"mailto:ada@example.com", true},
        {"file:///etc/passwd", false},
        {"velnor://workspace/open", false},
        {"javascript:alert(1)", false},
        {"/relative/path", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QtURLOpener::isOpenable(row.url), row.openable) << row.url;
}

// The desktop's opener giving up after it started (xdg-open with no browser to run) reaches the
// caller's failure handler; a link it opens, or one never handed over, does not.
TEST(DesktopUrlOpener, AnOpenerThatGivesUpIsReported) {
    testing::TempDir folder;
    const auto opened = folder / "opened";
    const auto program = folder / "xdg-open";
    {
        // The inner block closes the file before the script is run. Until then its text may still
        // sit in the buffer, and Linux refuses to execute a file that is open for writing.
        QFile file(QString::fromStdString(program.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No browser for the pricing page; any other link opens.
        file.write(QStringLiteral("#!/bin/sh\ncase \"$1\" in *pricing*) echo \"xdg-open: no "
                                  "method available\" >&2; exit 3;; esac\necho \"$1\" > '%1'\n")
                       .arg(QString::fromStdString(opened.string()))
                       .toUtf8());
        // The script is started as a program, so the owner needs the execute permission, which a
        // newly written file does not have.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    std::vector<std::string> failed;
    QtURLOpener opener([&](const std::string& url) { failed.push_back(url); }, program.string());
    // A refused link returns false at once, and the handler is not called for it. True means only
    // that the link was handed to the program, not that it opened.
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_TRUE(opener.open("https://velnor.app/docs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(opened); }));
    EXPECT_TRUE(opener.open("https://velnor.app/pricing"));
    // The failure comes after `open` has returned, once the script has exited with code 3.
    // `qWaitFor` keeps the event loop running so that the report can arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.empty(); }));
    // Comparing the whole list also proves that neither the refused file link nor the docs link,
    // which opened, was reported.
    EXPECT_EQ(failed, std::vector<std::string>{"https://velnor.app/pricing"});

    // No opener at all: the same report.
    std::vector<std::string> missing;
    QtURLOpener none([&](const std::string& url) { missing.push_back(url); },
                     (folder / "missing").string());
    // Even when the program does not exist the call returns true and the failure comes through the
    // handler, so callers cannot rely on the return value to learn about it.
    EXPECT_TRUE(none.open("https://velnor.app/pricing"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !missing.empty(); }));
}

// ---- returning to the foreground ----------------------------------------------------------------

class ScriptedPolicies final : public ClientVersionPolicyFetching {
  public:
    // Fetches can run on a worker while the test changes the policy, so both sides take the lock.
    // The count goes up before the throw, so a failed fetch is counted as well.
    ClientVersionPolicy fetchPolicy(ClientVersionPlatform, std::stop_token) const override {
        std::lock_guard lock(mutex_);
        ++fetches_;
        if (!policy_)
            throw ClientVersionPolicyError(ClientVersionPolicyErrorCode::unavailable);
        return *policy_;
    }
    // Affects the fetches that follow. An empty value makes them throw "unavailable", as when the
    // backend cannot be reached.
    void set(std::optional<ClientVersionPolicy> policy) {
        std::lock_guard lock(mutex_);
        policy_ = std::move(policy);
    }
    int fetches() const {
        std::lock_guard lock(mutex_);
        return fetches_;
    }

  private:
    mutable std::mutex mutex_;
    // Mutable because `fetchPolicy` is const in the interface and still has to count.
    mutable int fetches_ = 0;
    std::optional<ClientVersionPolicy> policy_;
};

// The tests run as version 2.4.0, so a minimum of "1.0.0" admits the build and "9.0.0" refuses it.
ClientVersionPolicy policyRequiring(const char* minimum, int revision = 1) {
    return ClientVersionPolicy::make(revision, ClientVersionPlatform::linuxDesktop,
                                     ClientVersionPolicyMode::enforce, minimum, 1, std::nullopt,
                                     *iso8601::parse("2026-05-01T12:00:00Z"));
}

struct ForegroundTest : ::testing::Test {
    ManualMainExecutor executor;
    // Its place right after the executor matters. Members are destroyed in reverse, so the gate
    // and the stores go first, then this joins the workers they left behind, and the executor is
    // still alive while those finish.
    struct JoinReleasedWorkers {
        ~JoinReleasedWorkers() { joinAbandonedWorkers(); }
    } joinReleasedWorkers;
    std::shared_ptr<AuthStore> auth =
        testing::makeTestAuthStore(executor, AuthConfigurationUnconfigured{});
    std::shared_ptr<ScriptedPolicies> policies = std::make_shared<ScriptedPolicies>();
    std::shared_ptr<ClientVersionAdmissionStore> admission = ClientVersionAdmissionStore::create({
        .requiresCheck = true,
        .shortVersion = "2.4.0",
        .build = "100",
        .repository = policies,
        .executor = executor,
    });
    LaunchGateViewModel gate{admission, auth};
    std::chrono::steady_clock::time_point now{};

    void SetUp() override {
        // The clock is set before the gate is activated, so each time it reads comes from `now`,
        // which only the tests move. Setup then completes the launch's own check, and every test
        // starts with an admitted build.
        gate.setNow([this] { return now; });
        policies->set(policyRequiring("1.0.0"));
        gate.activate();
        settle();
    }
    // Runs main-thread work until the fetch has ended. With no fetch under way the condition
    // already holds, so it can be called at any time.
    void settle() {
        executor.runUntil([&] { return !admission->isFetching(); });
    }
    // The order is the point: the gate notes the time on leaving, the clock moves, and on return
    // the difference is the absence. Moving the clock first would make it zero.
    void awayFor(std::chrono::minutes minutes) {
        gate.applicationInactive();
        now += minutes;
        gate.applicationActive();
    }
};

TEST_F(ForegroundTest, ShortFocusChangesDoNotRecheck) {
    EXPECT_EQ(gate.screenName(), "workspace");
    // The launch has already fetched once, so the tests compare with this count and not with zero.
    const int fetches = policies->fetches();
    gate.applicationActive();  // the launch's own first activation is no return
    awayFor(std::chrono::minutes(9));
    // Gives a recheck started by mistake the chance to finish, so that it would show in the count.
    settle();
    EXPECT_EQ(policies->fetches(), fetches);
    EXPECT_FALSE(admission->isFetching());
}

TEST_F(ForegroundTest, ALongAbsenceRechecksAndKeepsTheWindowUnlessTheBuildIsRefused) {
    const int fetches = policies->fetches();
    policies->set(std::nullopt);  // the backend cannot be reached this time
    // Exactly ten minutes already triggers a recheck, while nine in the test above does not, so
    // the limit itself is included.
    awayFor(std::chrono::minutes(10));
    // Nothing has run on the executor since the return, so the state must change to checking
    // within `applicationActive` itself.
    EXPECT_EQ(admission->state().kind, ClientVersionAdmissionState::Kind::checking);
    EXPECT_EQ(gate.screenName(), "workspace");  // in place while the recheck runs
    settle();
    EXPECT_EQ(policies->fetches(), fetches + 1);
    EXPECT_EQ(admission->state().kind, ClientVersionAdmissionState::Kind::failed);
    // A failed recheck is no refusal: the admitted build keeps its window although the state says
    // failed.
    EXPECT_EQ(gate.screenName(), "workspace");

    policies->set(policyRequiring("9.0.0", 2));
    awayFor(std::chrono::minutes(30));
    settle();
    // Now the backend answers and 2.4.0 is below the required 9.0.0, so the window gives way to
    // the version screen.
    EXPECT_EQ(gate.screenName(), "minimumVersion");
}

TEST(ForegroundWithoutCheck, ABuildThatNeedsNoCheckIsNotRechecked) {
    ManualMainExecutor executor;
    auto policies = std::make_shared<ScriptedPolicies>();
    auto admission = ClientVersionAdmissionStore::create({
        .requiresCheck = false,
        .shortVersion = "2.4.0",
        .build = "100",
        .repository = policies,
        .executor = executor,
    });
    LaunchGateViewModel gate{admission,
                             testing::makeTestAuthStore(executor, AuthConfigurationUnconfigured{})};
    std::chrono::steady_clock::time_point now{};
    gate.setNow([&] { return now; });
    gate.activate();
    executor.runUntilIdle();
    gate.applicationInactive();
    // An hour is far beyond the ten minutes that trigger a recheck elsewhere, so only
    // `requiresCheck = false` explains the zero fetches. That count covers the launch as well as
    // the return.
    now += std::chrono::hours(1);
    gate.applicationActive();
    executor.runUntilIdle();
    EXPECT_EQ(policies->fetches(), 0);
    EXPECT_EQ(admission->state(), ClientVersionAdmissionState::bypassed());
}

}  // namespace
}  // namespace velnor
