// The workspace menu: the switcher's notices and rows for each state of the navigation context,
// each answer to a switch, the create surface and its form, and the trigger's availability,
// accessible copy and focus return on the manual executor.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "core/platform/concurrency/manual_main_executor.h"
#include "tests/workspace/workspace_menu/scripted_navigation.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor {
namespace {

using testing_menu::ScriptedActions;
using testing_menu::ScriptedNavigationSource;
using testing_menu::workspaceID;
using Rejection = WorkspaceMountCommandRejection;
using Item = WorkspaceTenantNavigationContext::WorkspaceItem;
using Surface = WorkspaceSwitcherViewModel::Surface;

// Each test builds a trigger view model over a scripted source and scripted actions, then reads
// back what the menu shows. The context in the source drives the menu: make() seeds it before the
// trigger is built, and source.set() replaces it under a live one. Requests come back as strings
// in actions.calls, and actions.switchAnswer decides how a switch is answered. Work put off to a
// later turn waits for executor.runUntilIdle(), so a test can look at the state before that turn
// and after it.
const Item kBeta{workspaceID('b'), "Beta", 3};
// The last field is the membership version, which comes back at the end of a recorded call:
// switch:Beta:3 and switch:Gamma:1. As the two numbers differ, a version taken from the wrong row
// shows.
const Item kGamma{workspaceID('c'), "Gamma", 1};

// Reduces a notice list to its identifiers in row order, so one comparison covers which notices
// are shown, how many there are and how they are ordered.
std::vector<std::string> identifiers(const KeyedRowsModel<WorkspaceMenuNotice>& notices) {
    std::vector<std::string> out;
    for (const auto& n : notices.rows())
        out.push_back(n.identifier.toStdString());
    return out;
}

// The trigger works on the executor and the source held here, so it is declared last: members are
// destroyed in reverse order, and the trigger goes before what it uses.
struct MenuTest : ::testing::Test {
    ManualMainExecutor executor;
    ScriptedActions actions;
    ScriptedNavigationSource source;
    // Counts the keys handed out: the first is KEY1, the next KEY2. Seeing KEY1 on two sends
    // therefore proves that the second send reused the first key.
    int keys = 0;
    std::unique_ptr<WorkspaceMenuTriggerViewModel> trigger;

    // Puts the context into the source before the trigger is built, so its first reading already
    // finds it. The returned reference points into the fixture's unique_ptr: another call replaces
    // the trigger and ends that reference.
    WorkspaceMenuTriggerViewModel& make(std::optional<WorkspaceTenantNavigationContext> context) {
        source.context = std::move(context);
        trigger = std::make_unique<WorkspaceMenuTriggerViewModel>(
            WorkspaceMenuTriggerViewModel::Dependencies{
                source, executor, [this] { return "KEY" + std::to_string(++keys); }});
        return *trigger;
    }
    // Goes through the current trigger, so make() must have run first.
    WorkspaceSwitcherViewModel& switcher() { return *trigger->switcher(); }
};

// Each case gets a trigger of its own and is compared as a whole picture: notices above and below
// the rows, the rows that can be switched to, and the create button. An empty switchable means no
// rows at all, while {false} means one row that cannot be switched to.
TEST_F(MenuTest, NoticesRowsAndCreateButtonFollowTheContext) {
    struct Case {
        const char* what;
        std::function<std::optional<WorkspaceTenantNavigationContext>(ScriptedActions&)> context;
        std::optional<Rejection> refusal;  // a switch refused before the picture
        std::vector<std::string> above;
        std::vector<std::string> below;
        std::vector<bool> switchable;
        bool createShown;
        bool createEnabled;
    };
    // An offline context still lists both workspaces but carries neither action. The create button
    // is expected to be hidden here, whereas in the pending case it is shown but disabled.
    const auto offline = [](ScriptedActions& a) {
        auto c = a.context({kBeta});
        c.availability = WorkspaceTenantNavigationContext::Availability::offlineCached;
        c.createAction = nullptr;
        c.switchAction = nullptr;
        return c;
    };
    const Case cases[] = {
        {"no context", [](ScriptedActions&) { return std::nullopt; }, std::nullopt,
         {"secure-workspace-unavailable"}, {}, {}, false, false},
        {"only the current workspace", [](ScriptedActions& a) { return a.context(); },
         std::nullopt, {}, {"secure-workspace-only"}, {false}, true, true},
        {"two, nothing pending", [](ScriptedActions& a) { return a.context({kBeta}); },
         std::nullopt, {}, {}, {false, true}, true, true},
        {"an action pending",
         [](ScriptedActions& a) {
             auto c = a.context({kBeta});
             c.mutationState.isPending = true;
             return c;
         },
         std::nullopt, {}, {"secure-workspace-readonly"}, {false, false}, true, false},
        {"offline", offline, std::nullopt, {"secure-workspace-offline"}, {}, {false, false}, false,
         false},
        {"refusal, failure and offline at once",
         [&](ScriptedActions& a) {
             // Three conditions at once must give three notices, none hiding another. Their order
             // is part of the expectation: the refused switch, then the failed action, then the
             // offline notice.
             auto c = offline(a);
             c.mutationState.failure = WorkspaceAccessError(WorkspaceAccessError::Code::internalError);
             return c;
         },
         Rejection::offline,
         {"secure-workspace-switch-error", "secure-workspace-action-error",
          "secure-workspace-offline"},
         {}, {false, false}, false, false},
        {"a context that disagrees with itself",
         [](ScriptedActions& a) {
             // The tenant's ID is changed to Beta's after the context was built, so it no longer
             // agrees with the rest. The expected picture is the one for no context: one notice,
             // no rows, no create button.
             auto c = a.context({kBeta});
             c.tenant.workspaceID = workspaceID('b');
             return c;
         },
         std::nullopt, {"secure-workspace-unavailable"}, {}, {}, false, false},
    };
    for (const auto& c : cases) {
        ScriptedActions scripted;
        auto& t = make(c.context(scripted));
        // Checks the model's indexes and signals as rows change and aborts on the first
        // inconsistency. It is declared inside the loop, so it is gone before the next pass
        // replaces the trigger whose model it watches.
        QAbstractItemModelTester rowsTester(switcher().rows(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        t.toggle();
        if (c.refusal) {
            // The offline context has no switch action: the refusal comes from the context.
            switcher().performSwitch(kBeta);
        }
        EXPECT_EQ(identifiers(switcher().noticeList()), c.above) << c.what;
        EXPECT_EQ(identifiers(switcher().trailingNoticeList()), c.below) << c.what;
        std::vector<bool> switchable;
        for (const auto& row : switcher().rowList().rows())
            switchable.push_back(row.switchable);
        EXPECT_EQ(switchable, c.switchable) << c.what;
        EXPECT_EQ(switcher().showsCreateButton(), c.createShown) << c.what;
        EXPECT_EQ(switcher().createEnabled(), c.createEnabled) << c.what;
    }
}

// The current workspace is row 0 and alone carries an accessible value; the other row carries the
// hint that it can be switched to. The identifier is compared in full, so an upper-case letter in
// it would fail.
TEST_F(MenuTest, RowsNameTheCurrentWorkspaceAndUseLowerCaseIdentifiers) {
    make(actions.context({kBeta}));
    const auto& rows = switcher().rowList().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id.toStdString(), "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa");
    EXPECT_TRUE(rows[0].current);
    EXPECT_EQ(rows[0].accessibleName, "Workspace, Acme");
    EXPECT_EQ(rows[0].accessibleValue, "Current workspace");
    EXPECT_EQ(rows[1].accessibleValue, "");
    EXPECT_EQ(rows[1].hint, "Switch to this workspace");

    // Pending: the create button says why it cannot be used.
    auto pending = actions.context({kBeta});
    // The change goes to a trigger that already exists, so the create button's explanation has to
    // follow the source rather than be fixed when the menu is built.
    pending.mutationState.isPending = true;
    source.set(pending);
    EXPECT_EQ(switcher().createAccessibleValue(),
              "Unavailable while a workspace action is in progress");
}

// The six rejections share one notice identifier but only four messages: staleMount and
// membershipChanged read the same, and so do unavailable and currentWorkspace. mutationInProgress
// alone has a title of its own.
TEST_F(MenuTest, EachSwitchAnswerShowsItsNoticeOrClosesTheMenu) {
    struct Case {
        Rejection rejection;
        const char* symbol;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {Rejection::mutationInProgress, "hourglass", "Another workspace action is in progress",
         "Wait for the current workspace action to finish, then try again."},
        {Rejection::staleMount, "arrow.clockwise", "Workspace switch needs attention",
         "Refresh your authorized Workspace access before trying again."},
        {Rejection::membershipChanged, "arrow.clockwise", "Workspace switch needs attention",
         "Refresh your authorized Workspace access before trying again."},
        {Rejection::offline, "wifi.slash", "Workspace switch needs attention",
         "Reconnect, then reopen the Workspace menu."},
        {Rejection::unavailable, "lock.slash", "Workspace switch needs attention",
         "Your current access does not allow this action."},
        {Rejection::currentWorkspace, "lock.slash", "Workspace switch needs attention",
         "Your current access does not allow this action."},
    };
    auto& t = make(actions.context({kBeta, kGamma}));
    t.toggle();
    // Cleared in each pass, so a count of 1 means one announcement per refusal. This matters for
    // staleMount followed by membershipChanged, where the text stays the same and must still be
    // announced again.
    QSignalSpy announced(&switcher(), &WorkspaceSwitcherViewModel::announced);
    for (const auto& c : cases) {
        actions.switchAnswer = WorkspaceMountCommandResult::rejected(c.rejection);
        announced.clear();
        // The number is a row index: 0 is Acme, 1 is Beta and 2 is Gamma. The overload used in
        // other tests takes the item itself.
        switcher().performSwitch(1);
        EXPECT_TRUE(t.menuPresented());
        // Still a single notice in the sixth pass: a new refusal replaces the one before it
        // instead of being added below it.
        ASSERT_EQ(switcher().noticeList().rowCount(), 1);
        const auto& notice = switcher().noticeList().at(0);
        EXPECT_EQ(notice.identifier, "secure-workspace-switch-error");
        EXPECT_EQ(notice.symbol, c.symbol);
        EXPECT_EQ(notice.title, c.title);
        EXPECT_EQ(notice.message, c.message);
        EXPECT_EQ(announced.count(), 1);
        EXPECT_EQ(switcher().announcement(), QString(c.title) + ". " + c.message);
    }
    // The row's item goes as listed, membership version included.
    EXPECT_EQ(actions.calls.back(), "switch:Beta:3");

    // From here the switch is accepted. The calls are cleared first, so the comparison below holds
    // exactly what was requested after the refusals.
    actions.switchAnswer = WorkspaceMountCommandResult::accepted();
    actions.calls.clear();
    switcher().performSwitch(2);
    EXPECT_FALSE(t.menuPresented());
    EXPECT_EQ(switcher().noticeList().rowCount(), 0);  // the earlier refusal went
    // A second click before the menu has gone requests nothing, and the create button is dead.
    switcher().performSwitch(1);
    switcher().openCreate();
    EXPECT_EQ(actions.calls, std::vector<std::string>{"switch:Gamma:1"});
    EXPECT_EQ(switcher().surface(), Surface::Directory);
}

// The refusal is decided from the context, so the action is never called, yet the notice has the
// same hourglass as a mutationInProgress answer. Unlike a refusal that comes back from the action,
// it raises no announcement.
TEST_F(MenuTest, AnActionInFlightRefusesASwitchWithoutAskingTheSession) {
    auto pending = actions.context({kBeta});
    pending.mutationState.isPending = true;
    auto& t = make(pending);
    t.toggle();
    QSignalSpy announced(&switcher(), &WorkspaceSwitcherViewModel::announced);
    switcher().performSwitch(kBeta);
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_EQ(switcher().noticeList().at(0).symbol, "hourglass");
    EXPECT_EQ(announced.count(), 0);  // recorded silently
}

// Follows one attempt from sending through pending and failure to a retry, then leaves by two
// exits. The form learns how its request fares from the contexts set into the source.
TEST_F(MenuTest, TheCreateSurfaceSendsThroughTheContextAndEscapeWalksBack) {
    auto& t = make(actions.context({kBeta}));
    t.toggle();
    QSignalSpy focusCreate(&switcher(), &WorkspaceSwitcherViewModel::focusCreateButtonRequested);
    switcher().openCreate();
    EXPECT_EQ(switcher().surface(), Surface::Create);
    EXPECT_TRUE(switcher().showsCreateForm());
    EXPECT_FALSE(switcher().showsDirectory());

    // This reference is used again after the menu was closed and reopened, so the test also relies
    // on the switcher keeping one form object and emptying it.
    auto& form = *switcher().createForm();
    // The blanks around the name must not reach the request: it is recorded as create:Orbit:KEY1,
    // with the first key handed out.
    form.setName(QStringLiteral("  Orbit "));
    form.submit();
    EXPECT_EQ(actions.calls, std::vector<std::string>{"create:Orbit:KEY1"});

    // The session reports the request in flight, then its failure: the form shows it.
    auto pending = actions.context({kBeta});
    pending.mutationState.isPending = true;
    source.set(pending);
    EXPECT_TRUE(form.isPending());
    auto failed = actions.context({kBeta});
    failed.mutationState.failure = WorkspaceAccessError(WorkspaceAccessError::Code::offline);
    source.set(failed);
    EXPECT_FALSE(form.isPending());
    EXPECT_TRUE(form.failureVisible());
    EXPECT_EQ(form.recoveryTitle(), "Retry same attempt");
    // The retry keeps the key of the failed attempt. A recovery that started a new attempt would
    // be recorded with KEY2.
    form.performRecovery();
    EXPECT_EQ(actions.calls.back(), "create:Orbit:KEY1");  // the same key again

    // The first exit goes from the form back to the list and asks for focus on the create button.
    // The second finds the list already showing and closes the menu.
    switcher().handleExit();
    EXPECT_EQ(switcher().surface(), Surface::Directory);
    EXPECT_EQ(focusCreate.count(), 1);
    EXPECT_TRUE(t.menuPresented());
    switcher().handleExit();
    EXPECT_FALSE(t.menuPresented());

    // Reopened, the menu starts afresh: the list, an empty form.
    t.toggle();
    EXPECT_EQ(switcher().surface(), Surface::Directory);
    EXPECT_TRUE(form.name().isEmpty());
}

// While disabled, the trigger ignores toggle(), stays drawn as disabled under the pointer, and
// answers escape() with false because no menu is open.
TEST_F(MenuTest, WithoutAContextTheTriggerIsDisabledAndSaysWhy) {
    auto& t = make(std::nullopt);
    EXPECT_FALSE(t.enabled());
    t.toggle();
    EXPECT_FALSE(t.menuPresented());
    EXPECT_EQ(t.accessibleName(), "Workspace menu");
    EXPECT_EQ(t.accessibleValue(), "Collapsed");
    EXPECT_EQ(t.accessibleHint(),
              "Workspace menu is unavailable until an authorized workspace is mounted.");
    t.setHovering(true);
    EXPECT_EQ(t.tileState(), WorkspaceMenuTriggerViewModel::TileState::Disabled);
    EXPECT_FALSE(t.escape());

    // The same trigger becomes usable in place. The hover was set while it was disabled and is not
    // repeated, and the tile is expected to be Active as soon as the context arrives.
    source.set(actions.context());
    EXPECT_TRUE(t.enabled());
    EXPECT_EQ(t.accessibleName(), "Workspace menu, Acme");
    EXPECT_EQ(t.tileState(), WorkspaceMenuTriggerViewModel::TileState::Active);
    t.toggle();
    EXPECT_EQ(t.accessibleValue(), "Expanded");
    EXPECT_EQ(t.accessibleHint(), "Close workspace menu");
    t.setHovering(false);
    t.setPressed(true);  // pressing alone engages the tile
    EXPECT_EQ(t.tileBorder(), WorkspaceMenuTriggerViewModel::TileBorder::Accent);
}

// dismiss(true) asks for the focus to return in a later turn; a newer dismissal, a reopening or a
// remount overtakes that request. The count reaches 1 once and must stay there, so a late extra
// signal would fail the next check.
TEST_F(MenuTest, FocusComesBackOnceUnlessSomethingNewerHappened) {
    auto& t = make(actions.context({kBeta}));
    QSignalSpy focus(&t, &WorkspaceMenuTriggerViewModel::focusTriggerRequested);

    // Two dismissals in a row: only the second one's turn moves the focus.
    t.toggle();
    t.dismiss(true);
    t.toggle();
    EXPECT_TRUE(t.escape());
    EXPECT_EQ(focus.count(), 0);  // one turn later, not at once
    executor.runUntilIdle();
    EXPECT_EQ(focus.count(), 1);
    EXPECT_FALSE(t.focusReturnPending());

    // Dismissed, then reopened before the turn: focus stays where the menu put it.
    t.dismiss(true);
    t.toggle();
    executor.runUntilIdle();
    EXPECT_EQ(focus.count(), 1);

    // A remount (a new generation of the same workspace) closes the menu and returns nothing.
    switcher().performSwitch(1);  // accepted: the menu asks to close
    EXPECT_FALSE(t.menuPresented());
    // Set before the executor runs, so the remount arrives while the focus return from the switch
    // is still waiting, and that return must then come to nothing.
    source.set(actions.context({kBeta}, 3));
    executor.runUntilIdle();
    EXPECT_EQ(focus.count(), 1);

    // The same tenant again (an action starting) leaves an open menu open.
    t.toggle();
    // Generation 3 again, so this is the mount already shown and only its mutation state differs.
    // The menu closes for a new mount, not for each new context.
    auto pending = actions.context({kBeta}, 3);
    pending.mutationState.isPending = true;
    source.set(pending);
    EXPECT_TRUE(t.menuPresented());
}

}  // namespace
}  // namespace velnor
