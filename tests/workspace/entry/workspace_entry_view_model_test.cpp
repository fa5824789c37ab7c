// The workspace entry screens' decisions without a window: which screen each session state shows,
// the create flag and when it goes, the texts, the actions, and the create form's attempt and key
// handling. Then the same view model over a real session store.
#include "core/stores/session/app_session_store.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

#include "core/platform/concurrency/manual_main_executor.h"
#include "tests/core/stores/session/session_test_support.h"
#include "tests/workspace/workspace_entry_fixtures.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"

namespace velnor {
namespace {

using S = WorkspaceEntryScreen;
using Code = WorkspaceAccessError::Code;
using testing_entry::snapshotOf;
using testing_entry::summary;
using testing_entry::workspaceID;

// Compares the whole returned choice, so the screen, the progress text and the offline flag are
// checked together, and as choose is static no view model is built. In these rows the create flag
// changes the outcome just for noWorkspace and selectingWorkspace: with it set both give create,
// while accessUnavailable with it set still gives accessUnavailable.
TEST(WorkspaceEntryChoice, EachSessionStateShowsItsScreen) {
    const auto id = workspaceID(1);
    // The state alone does not earn the canvas. workspaceReady from plain snapshotOf must give the
    // opening progress, and the same state through this wrapper must give the canvas.
    auto mounted = [](AppRootState state) {
        auto snapshot = snapshotOf(std::move(state));
        snapshot.hasMountedWorkspace = true;
        return snapshot;
    };
    auto unusable = snapshotOf(AppRootState::noWorkspace());
    // An unusable session outranks both the state and the flag: noWorkspace with the flag set
    // would give create, yet this snapshot must give the checking progress.
    unusable.sessionUsable = false;
    const struct {
        WorkspaceEntrySnapshot snapshot;
        bool showCreate;
        WorkspaceEntryChoice choice;
    } rows[] = {
        {snapshotOf(AppRootState::launching()), false, {S::progress, "Checking your workspaces…"}},
        {snapshotOf(AppRootState::restoringAuthentication()),
         false,
         {S::progress, "Checking your workspaces…"}},
        {snapshotOf(AppRootState::resolvingWorkspaceAccess()),
         true,
         {S::progress, "Checking your workspaces…"}},
        {snapshotOf(AppRootState::signedOut()), false, {S::progress, "Signing you out…"}},
        {snapshotOf(AppRootState::activatingWorkspace(id)),
         false,
         {S::progress, "Opening your workspace…"}},
        {snapshotOf(AppRootState::configurationBlocked("m", "AUTH-CONFIG-001")),
         false,
         {S::configurationBlocked}},
        {snapshotOf(AppRootState::noWorkspace()), false, {S::noWorkspace}},
        {snapshotOf(AppRootState::noWorkspace()), true, {S::create}},
        {snapshotOf(AppRootState::selectingWorkspace({})), false, {S::picker}},
        {snapshotOf(AppRootState::selectingWorkspace({})), true, {S::create}},
        {snapshotOf(AppRootState::accessUnavailable(Code::accessRevoked)),
         true,
         {S::accessUnavailable}},
        {snapshotOf(AppRootState::retryableFailure("x")), false, {S::retryableFailure}},
        // Never an empty canvas: without a mounted store the workspace is still opening.
        {snapshotOf(AppRootState::workspaceReady()),
         false,
         {S::progress, "Opening your workspace…"}},
        {snapshotOf(AppRootState::offlineCachedWorkspace(id)),
         false,
         {S::progress, "Opening your workspace…"}},
        {mounted(AppRootState::workspaceReady()), true, {S::canvas, {}, false}},
        {mounted(AppRootState::offlineCachedWorkspace(id)), false, {S::canvas, {}, true}},
        // A session paused by the version policy, or none yet.
        {unusable, true, {S::progress, "Checking your workspaces…"}},
    };
    // The rows carry no names, so a failure prints the state's number and the flag. EXPECT lets
    // the remaining rows run after one fails.
    for (const auto& row : rows) {
        EXPECT_EQ(WorkspaceEntryViewModel::choose(row.snapshot, row.showCreate), row.choice)
            << static_cast<int>(row.snapshot.state.kind) << " create " << row.showCreate;
    }
}

TEST(WorkspaceEntryViewModel, WithoutASessionTheLaunchsOwnWorkspaceShowsAtOnce) {
    // Neither apply nor attachSession is called, so the values read below are those the
    // constructor leaves behind.
    WorkspaceEntryViewModel entry;
    EXPECT_EQ(entry.screenName(), "canvas");
    EXPECT_FALSE(entry.showsOfflineBanner());
    EXPECT_FALSE(entry.signOutAvailable());
}

// The window is loaded again over a newly mounted store one turn after the mount: until then it
// still shows the old store, whose canvas must not flash up in between.
TEST(WorkspaceEntryViewModel, AHeldCanvasShowsTheOpeningProgressUntilReleased) {
    WorkspaceEntryViewModel entry;
    auto ready = snapshotOf(AppRootState::workspaceReady());
    ready.hasMountedWorkspace = true;
    // The canvas is reached first. The progress seen later can then come only from the hold, not
    // from a snapshot that lacks a mounted store.
    entry.apply(ready);
    ASSERT_EQ(entry.screen(), S::canvas);
    // The hold covers the latest snapshot without replacing it: the release further down brings
    // the canvas back with no new apply after it.
    entry.setCanvasHeld(true);
    EXPECT_EQ(entry.screen(), S::progress);
    EXPECT_EQ(entry.progressLabel(), "Opening your workspace…");
    entry.apply(ready);  // the session announcing again keeps it held
    EXPECT_EQ(entry.screen(), S::progress);
    entry.setCanvasHeld(false);
    EXPECT_EQ(entry.screen(), S::canvas);
}

// The entry buttons' titles are shown as given, never looked up; the screens' texts are.
TEST(WorkspaceEntryViewModel, ButtonTitlesAreShownAsGivenAndTextsTranslated) {
    // Puts angle brackets around whatever is looked up, so a translated text can be told from one
    // returned as given. isEmpty has to answer false, because installTranslator returns false for
    // an empty translator and the assertion below would fail.
    struct Everything : QTranslator {
        bool isEmpty() const override { return false; }
        QString translate(const char*, const char* source, const char*, int) const override {
            return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
        }
    } translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    WorkspaceEntryViewModel entry;
    EXPECT_EQ(entry.noWorkspaceCreateTitle(), QStringLiteral("Create a workspace"));
    EXPECT_EQ(entry.pickerCreateTitle(), QStringLiteral("Create a new workspace"));
    EXPECT_EQ(entry.tryAgainTitle(), QStringLiteral("Try again"));
    EXPECT_EQ(entry.signOutTitle(), QStringLiteral("Sign out"));
    EXPECT_EQ(entry.pickerTitle(), QStringLiteral("<Choose a workspace>"));
    // A translator serves the whole application, so one left installed would put brackets around
    // the texts that later tests compare in plain English.
    QCoreApplication::removeTranslator(&translator);
}

TEST(WorkspaceEntryViewModel, TheInvitationLineCountsWithItsPlural) {
    WorkspaceEntryViewModel entry;
    const struct {
        // The last row lies beyond the signed 32-bit limit of 2147483647, so a count narrowed to
        // int on its way into the text would print another number. It also shows that the digits
        // are not grouped.
        std::int64_t count;
        QString line;
    } rows[] = {
        {0, {}},
        {1, QStringLiteral("You have 1 pending invitation.")},
        {2, QStringLiteral("You have 2 pending invitations.")},
        {12345678901LL, QStringLiteral("You have 12345678901 pending invitations.")},
    };
    for (const auto& row : rows) {
        auto snapshot = snapshotOf(AppRootState::noWorkspace());
        // One view model serves all rows, so each apply has to replace the line of the row before:
        // 1 gives the singular, then 2 the plural. Zero gives an empty line, not a sentence about
        // no invitations.
        snapshot.pendingInvitationCount = row.count;
        entry.apply(snapshot);
        EXPECT_EQ(entry.invitationLine(), row.line) << row.count;
    }
    EXPECT_EQ(entry.noWorkspaceTitle(), "Create your workspace");
    EXPECT_EQ(entry.noWorkspaceMessage(),
              "You're not a member of any workspace yet. Create one to get started.");
}

// Drives the view model by snapshots alone, without a session: show and mutate push a state in,
// and the actions record what comes out. Retry, select and sign-out share one list so that their
// order can be compared; a create is kept with its key. The actions capture this, so a harness has
// to stay where it was built.
struct EntryHarness {
    WorkspaceEntryViewModel entry;
    std::vector<std::string> calls;
    std::vector<std::pair<CreateWorkspaceInput, std::string>> creates;

    // Without sign-out an empty std::function is handed over, and the view model has to report
    // that as signOutAvailable being false.
    explicit EntryHarness(bool withSignOut = true) {
        entry.setActions(
            {
                .retry = [this] { calls.push_back("retry"); },
                .select =
                    [this](const TenantID<WorkspaceScope>& id) {
                        calls.push_back("select " + id.description());
                    },
                .create = [this](const CreateWorkspaceInput& input,
                                 const std::string& key) { creates.emplace_back(input, key); },
            },
            withSignOut ? std::function<void()>([this] { calls.push_back("signOut"); })
                        : std::function<void()>());
    }
    void show(AppRootState state) { entry.apply(snapshotOf(std::move(state))); }
    // The state defaults to a picker because a create in flight is told by the snapshot's own
    // flags, not by a change of state. createError is written on each call, so a call without an
    // error also removes the former one.
    void mutate(bool pending, std::optional<WorkspaceAccessError> error = std::nullopt,
                AppRootState state = AppRootState::selectingWorkspace({summary(1, "A")})) {
        auto snapshot = snapshotOf(std::move(state));
        snapshot.isMutatingWorkspace = pending;
        snapshot.createError = std::move(error);
        entry.apply(snapshot);
    }
};

TEST(WorkspaceEntryViewModel, ThePickerListsNamesInOrderAndSelectsByID) {
    EntryHarness h;
    // Attached while the model is still empty, so it checks the model's signals through the fill
    // to three rows and the later drop to none. Fatal ends the run at the first broken model rule.
    QAbstractItemModelTester tester(h.entry.workspaces(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.show(AppRootState::selectingWorkspace(
        {summary(2, "Zeta <b>bold</b>"), summary(1, "Alpha"), summary(3, "Mid")}));
    EXPECT_EQ(h.entry.screenName(), "picker");
    auto* rows = h.entry.workspaces();
    ASSERT_EQ(rows->rowCount(), 3);
    // Tags in a name are plain characters to the model. They reach both the shown and the
    // accessible name unaltered, neither escaped nor stripped.
    EXPECT_EQ(rows->data(rows->index(0), WorkspacePickerListModel::NameRole).toString(),
              "Zeta <b>bold</b>");
    EXPECT_EQ(rows->data(rows->index(0), WorkspacePickerListModel::AccessibleNameRole).toString(),
              "Zeta <b>bold</b>");
    EXPECT_EQ(rows->data(rows->index(2), WorkspacePickerListModel::NameRole).toString(), "Mid");
    // The argument is a row and the action receives an ID. The rows keep the session's order 2, 1,
    // 3, so row 1 is "Alpha" and the action gets workspaceID(1).
    h.entry.selectWorkspace(1);
    h.entry.selectWorkspace(7);  // out of range: nothing
    EXPECT_EQ(h.calls, std::vector<std::string>{"select " + workspaceID(1).description()});

    // An empty list has to take the three old rows out of the same model object, to which rows
    // still points.
    h.show(AppRootState::selectingWorkspace({}));
    EXPECT_EQ(rows->rowCount(), 0);
}

TEST(WorkspaceEntryViewModel, FailureScreensRetryAndOfferSignOutOnlyWhenGiven) {
    EntryHarness h;
    h.show(AppRootState::accessUnavailable(Code::workspaceUnavailable));
    EXPECT_EQ(h.entry.screenIdentifier(), "access-unavailable");
    EXPECT_TRUE(h.entry.signOutAvailable());
    // Retry and sign-out are called on this screen and retry again on the next one, which gives
    // the list retry, signOut, retry.
    h.entry.retry();
    h.entry.signOut();
    h.show(AppRootState::retryableFailure("Couldn't reach your <i>workspaces</i>."));
    EXPECT_EQ(h.entry.failureMessage(), "Couldn't reach your <i>workspaces</i>.");
    h.entry.retry();
    EXPECT_EQ(h.calls, (std::vector<std::string>{"retry", "signOut", "retry"}));

    EntryHarness alone(false);
    alone.show(AppRootState::accessUnavailable(Code::accessRevoked));
    EXPECT_FALSE(alone.entry.signOutAvailable());
    // Has to do nothing here: calling an empty std::function would throw std::bad_function_call.
    alone.entry.signOut();
    EXPECT_TRUE(alone.calls.empty());
}

TEST(WorkspaceEntryViewModel, CreateOpensFromThePickerAndCancelBringsTheSameRowsBack) {
    EntryHarness h;
    QAbstractItemModelTester tester(h.entry.workspaces(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.show(AppRootState::selectingWorkspace({summary(1, "A"), summary(2, "B")}));
    // Created after the picker is shown, so it counts just one opening and one cancel: false to
    // true and back, two signals.
    QSignalSpy flag(&h.entry, &WorkspaceEntryViewModel::showCreateChanged);
    h.entry.openCreate();
    EXPECT_EQ(h.entry.screenName(), "create");
    EXPECT_TRUE(h.entry.createForm()->hasCancel());
    h.entry.createForm()->setName(QStringLiteral("Draft"));
    // The form's cancel reaches the entry, which drops the flag. No snapshot is applied in
    // between, so the two rows are those the picker already held.
    h.entry.createForm()->cancel();
    EXPECT_EQ(h.entry.screenName(), "picker");
    EXPECT_EQ(h.entry.workspaces()->rowCount(), 2);
    EXPECT_EQ(flag.count(), 2);
    // Opened anew: the form starts empty.
    h.entry.openCreate();
    EXPECT_EQ(h.entry.createForm()->name(), QString());
    // Nothing to create from a state without a create screen.
    h.entry.cancelCreate();
    h.show(AppRootState::retryableFailure("x"));
    // The request has to be dropped, not remembered: a flag kept from here could turn a later
    // picker into the create screen, since selectingWorkspace with the flag set chooses create.
    h.entry.openCreate();
    EXPECT_FALSE(h.entry.showCreate());
}

TEST(WorkspaceEntryViewModel, TheCreateFlagEndsWhenTheCreatedWorkspaceOpensSoTheFormNeverReturns) {
    EntryHarness h;
    h.show(AppRootState::selectingWorkspace({summary(1, "A")}));
    h.entry.openCreate();
    auto* form = h.entry.createForm();
    form->setName(QStringLiteral("  New team  "));
    form->submit();
    ASSERT_EQ(h.creates.size(), 1u);
    // The name is trimmed before it is sent, so "  New team  " arrives as "New team".
    EXPECT_EQ(h.creates[0].first, (CreateWorkspaceInput{"New team", std::nullopt}));
    // The entry is given no key maker, unlike the form harness further down, so the test cannot
    // know the key's value and checks its length alone.
    EXPECT_EQ(h.creates[0].second.size(), 32u);
    // The harness only records the request and changes no snapshot, so the session's pending flag
    // has to be played in by hand.
    h.mutate(true);
    EXPECT_EQ(form->submitTitle(), "Creating…");
    // Success: the session mounts the new workspace.
    h.show(AppRootState::activatingWorkspace(workspaceID(4)));
    // Activation shows progress, so the screen would not reveal a flag that was still set. It is
    // asked directly, because both states shown later have a create screen that the flag would
    // bring back.
    EXPECT_FALSE(h.entry.showCreate());
    h.show(AppRootState::workspaceReady());
    // Later the picker comes back (a switch, a re-sign-in): the picker, not the old form.
    h.show(AppRootState::selectingWorkspace({summary(1, "A"), summary(4, "New team")}));
    EXPECT_EQ(h.entry.screenName(), "picker");
    h.show(AppRootState::noWorkspace());
    EXPECT_EQ(h.entry.screenName(), "noWorkspace");
}

// From the picker to no workspace the form is rebuilt empty; the other way it closes.
TEST(WorkspaceEntryViewModel, MovingBetweenThePickerAndNoWorkspaceRebuildsOrClosesTheForm) {
    EntryHarness h;
    h.show(AppRootState::selectingWorkspace({summary(1, "A")}));
    h.entry.openCreate();
    h.entry.createForm()->setName(QStringLiteral("Half typed"));
    // The flag survives this move while the text does not. The form is fetched again through
    // createForm, as a pointer taken earlier might not be the rebuilt form.
    h.show(AppRootState::noWorkspace());
    EXPECT_EQ(h.entry.screenName(), "create");
    EXPECT_EQ(h.entry.createForm()->name(), QString());
    h.show(AppRootState::selectingWorkspace({summary(1, "A")}));
    EXPECT_FALSE(h.entry.showCreate());
    EXPECT_EQ(h.entry.screenName(), "picker");
    // Any other state clears the flag.
    h.entry.openCreate();
    // This state shows progress even with the flag set, as the choice table has it, so the flag
    // itself is checked and not the screen.
    h.show(AppRootState::resolvingWorkspaceAccess());
    EXPECT_FALSE(h.entry.showCreate());
}

// ---- the create form -------------------------------------------------------------------------

struct FormHarness {
    // Kept in order of sending, so comparing the keys of two neighbours tells a repeated request
    // from a new attempt.
    std::vector<std::pair<CreateWorkspaceInput, std::string>> sent;
    int cancels = 0;
    // Counts keys made, not requests sent. A request that repeats KEY1 leaves the counter alone,
    // so the next attempt is KEY2 however many repeats came before it.
    int keys = 0;
    // Declared last because members are built in order and destroyed in reverse: the callbacks
    // write to sent, cancels and keys, which have to outlive the form.
    WorkspaceCreateFormViewModel form{
        [this](const CreateWorkspaceInput& input, const std::string& key) {
            sent.emplace_back(input, key);
        },
        [this] { ++cancels; }, [this] { return "KEY" + std::to_string(++keys); }};

    // The host answers the last request.
    void answer(std::optional<WorkspaceAccessError> failure) {
        // The failure is set while the request is still pending. Were pending ended first, the
        // form would see an end without a failure, which it treats as an unclear outcome to be
        // sent again under the same key.
        form.setPending(true);
        form.setFailure(failure);
        form.setPending(false);
    }
};

TEST(WorkspaceCreateForm, TheNameMustHoldOneToEightyCharactersAfterTrimming) {
    // The limit applies to what trimming leaves: 81 letters are refused, while 2 spaces, 80
    // letters and 1 space, 83 in all, are accepted because 80 remain.
    const struct {
        QString name;
        bool accepted;
    } rows[] = {
        {QStringLiteral("   "), false},
        {QString(81, QChar(u'a')), false},
        {QStringLiteral("  ") + QString(80, QChar(u'a')) + QStringLiteral(" "), true},
        {QStringLiteral("é"), true},
    };
    for (const auto& row : rows) {
        FormHarness h;
        h.form.setName(row.name);
        EXPECT_EQ(h.form.canSubmit(), row.accepted) << row.name.size();
        EXPECT_EQ(h.form.submitOpacity(), row.accepted ? 1.0 : 0.5);
        // Called for refused names too: submit has to check the name itself and not rely on a
        // disabled button.
        h.form.submit();
        EXPECT_EQ(h.sent.size(), row.accepted ? 1u : 0u);
    }
}

TEST(WorkspaceCreateForm, ASecondSubmitBeforeTheHostAnswersSendsNothing) {
    FormHarness h;
    h.form.setName(QStringLiteral("Team"));
    h.form.submit();
    // The host has not yet reported pending, so the form has to remember by itself that a request
    // is out.
    h.form.submit();
    EXPECT_EQ(h.sent.size(), 1u);
    h.form.setPending(true);
    EXPECT_FALSE(h.form.canSubmit());
    EXPECT_FALSE(h.form.cancelEnabled());
    EXPECT_EQ(h.form.cancelHint(), "Unavailable until the workspace action finishes");
    EXPECT_EQ(h.form.submitAccessibleValue(), "Creating…");
    EXPECT_EQ(h.form.submitHint(), "Waiting for the workspace to be created");
    // Cancel is refused by the form itself, not merely drawn as disabled, so the callback count
    // stays at 0.
    h.form.cancel();
    EXPECT_EQ(h.cancels, 0);
    // Ended without a failure: ambiguous, so Create again re-sends the same key.
    h.form.setPending(false);
    h.form.submit();
    ASSERT_EQ(h.sent.size(), 2u);
    // The first request may have gone through, and a fresh key would make this one a separate
    // attempt.
    EXPECT_EQ(h.sent[1].second, h.sent[0].second);
}

TEST(WorkspaceCreateForm, AnOfflineFailureRetriesTheSameKeyUntilTheNameReallyChanges) {
    FormHarness h;
    h.form.setName(QStringLiteral("Team"));
    h.form.submit();
    h.answer(WorkspaceAccessError(Code::offline));
    EXPECT_TRUE(h.form.failureVisible());
    // For the failed name plain submit is closed, and the way on is performRecovery, which knows
    // whether the key is to be kept.
    EXPECT_FALSE(h.form.canSubmit());
    EXPECT_EQ(h.form.recoveryTitle(), "Retry same attempt");
    // A trailing space keeps the failure and the key.
    h.form.setName(QStringLiteral("Team "));
    EXPECT_TRUE(h.form.failureVisible());
    // Names are compared after trimming, so "Team " is still the failed "Team". The recovery sends
    // again with KEY1 and asks for no new key.
    h.form.performRecovery();
    ASSERT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(h.sent[1].second, "KEY1");
    h.answer(WorkspaceAccessError(Code::offline));
    // A different name hides the failure; the next request carries a new key.
    h.form.setName(QStringLiteral("Other"));
    EXPECT_FALSE(h.form.failureVisible());
    EXPECT_TRUE(h.form.canSubmit());
    // Back to the failed name while the host still reports it: shown, with no retry.
    h.form.setName(QStringLiteral("Team"));
    // The name matches the failed one again, so the failure returns. Typing "Other" has ended the
    // attempt it belonged to, which leaves nothing to retry, and submit stays closed until the
    // host clears the failure.
    EXPECT_TRUE(h.form.failureVisible());
    EXPECT_EQ(h.form.recoveryTitle(), QString());
    EXPECT_FALSE(h.form.canSubmit());
    // With the failure gone submit opens again. The name is "Team" as in the first two requests,
    // yet the key is KEY2, because the change of name ended the attempt that used KEY1.
    h.form.setFailure(std::nullopt);
    h.form.submit();
    ASSERT_EQ(h.sent.size(), 3u);
    EXPECT_EQ(h.sent[2].second, "KEY2");
}

TEST(WorkspaceCreateForm, AReusedKeyStartsANewAttemptWithANewKey) {
    FormHarness h;
    h.form.setName(QStringLiteral("Team"));
    h.form.submit();
    // Unlike the offline case, sending the same key again would repeat what was just refused, so
    // this recovery keeps the name and takes a fresh key.
    h.answer(WorkspaceAccessError(Code::idempotencyKeyReused));
    EXPECT_EQ(h.form.recoveryTitle(), "Start new attempt");
    h.form.performRecovery();
    ASSERT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(h.sent[1].first.name, "Team");
    EXPECT_NE(h.sent[1].second, h.sent[0].second);
    // Unavailable creation offers no recovery, even for a retryable failure.
    FormHarness off;
    off.form.setName(QStringLiteral("Team"));
    off.form.submit();
    off.answer(WorkspaceAccessError(Code::offline));
    // Switched off after the failure has arrived, so a retry that was already on offer has to be
    // withdrawn.
    off.form.setCreateAvailable(false);
    EXPECT_EQ(off.form.recoveryTitle(), QString());
    EXPECT_FALSE(off.form.canSubmit());
}

TEST(WorkspaceCreateForm, EachNewFailureIsAnnouncedOnceAndFocusesTheName) {
    FormHarness h;
    QSignalSpy announced(&h.form, &WorkspaceCreateFormViewModel::announced);
    QSignalSpy focus(&h.form, &WorkspaceCreateFormViewModel::focusNameRequested);
    h.form.setName(QStringLiteral("Team"));
    h.form.submit();
    h.form.setPending(true);
    EXPECT_EQ(h.form.announcement(), "Creating workspace…");
    const WorkspaceAccessError failure(Code::rateLimited, 429, "req_x");
    h.form.setFailure(failure);
    h.form.setFailure(failure);
    // One announcement came when pending began and one with the failure; setting an equal failure
    // again adds none. The progress announcement does not move the focus, so that count is 1.
    EXPECT_EQ(announced.count(), 2);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_FALSE(h.form.announcement().isEmpty());
    h.form.setFailure(std::nullopt);
    // Clearing in between makes the equal failure a new one. The total goes from 2 to 3, so the
    // clearing itself announces nothing.
    h.form.setFailure(failure);
    EXPECT_EQ(announced.count(), 3);
}

// ---- over the session store ----------------------------------------------------------------

TEST(WorkspaceEntryOverSession, FollowsTheSessionFromNoWorkspaceThroughCreateToTheCanvas) {
    // The test turns this executor itself: each runUntil lets the session's work go on until the
    // named screen shows, and the state between two such calls can be checked.
    ManualMainExecutor executor;
    auto repository = std::make_shared<testing::ScriptedWorkspaceRepository>();
    auto keys = std::make_shared<testing::SwitchableKeyStore>();
    WorkspaceCacheFactory caches(keys, std::make_shared<InMemoryTenantCacheByteStore>(),
                                 std::make_shared<InMemoryUserDefaults>());
    auto log = std::make_shared<std::vector<std::string>>();
    const auto user = *TenantID<UserScope>::parse("11111111-1111-4111-8111-111111111111");
    // Names no workspace, so signing in has to end at noWorkspace, where the count of 1 gives the
    // singular line.
    WorkspaceBootstrap empty;
    empty.pendingInvitationCount = 1;
    repository->setBootstrap([empty](std::stop_token) { return empty; });
    // The answer is built from the request: the typed name goes into the workspace, the membership
    // carries the signed-in user's ID, and the active ID is copied from the same workspace so that
    // the two agree.
    repository->setCreate(
        [user](const CreateWorkspaceInput& input, const std::string&, std::stop_token) {
            ActiveWorkspaceContext context;
            context.requestID = "req_0123456789abcdef0123456789abcdef";
            context.workspace = summary(4, input.name);
            context.membership = {
                *TenantID<MembershipScope>::parse("bbbbbbbb-0000-4000-8000-000000000004"), user,
                WorkspaceRole::owner, WorkspaceMembershipStatus::active, 1};
            context.activeWorkspaceID = context.workspace.id;
            context.replayed = false;
            return context;
        });
    auto session = AppSessionStore::create({
        .repository = repository,
        .cacheFactory = caches,
        .executor = executor,
        .makeStore =
            [log](const MountContext&) {
                // The canvas needs a mounted workspace, not only a ready state, so a fake has to
                // be mounted for the last screen to be reached.
                return std::make_shared<testing::FakeMountedWorkspace>("W", log);
            },
    });
    int signOuts = 0;
    {
        // The inner scope destroys the view model while the session is still held. signOuts is
        // declared outside it because the sign-out callback refers to it.
        WorkspaceEntryViewModel entry;
        entry.attachSession(session, [&] { ++signOuts; });
        EXPECT_EQ(entry.progressLabel(), "Checking your workspaces…");
        session->apply(SignedInIdentity{user.description(), "p@example.com", "P", std::nullopt}, 1);
        ASSERT_TRUE(executor.runUntil([&] { return entry.screenName() == "noWorkspace"; }));
        EXPECT_EQ(entry.invitationLine(), "You have 1 pending invitation.");
        entry.openCreate();
        entry.createForm()->setName(QStringLiteral("Studio"));
        entry.createForm()->submit();
        // The executor has not been turned since submit, so the pending state has to reach the
        // form within that call.
        EXPECT_TRUE(entry.createForm()->isPending());
        ASSERT_TRUE(executor.runUntil([&] { return entry.screenName() == "canvas"; }))
            << entry.screenName().toStdString();
        EXPECT_FALSE(entry.showCreate());
        EXPECT_EQ(repository->createCalls.load(), 1);
        entry.signOut();
        EXPECT_EQ(signOuts, 1);
    }
    // Gives up the session before the workers are joined, so that none of them runs on into the
    // next test.
    session.reset();
    joinAbandonedWorkers();
}

}  // namespace
}  // namespace velnor
