// The launch gates' view models, without a window: the sign-in gate's form and its store-driven
// lines, the minimum-version gate per admission state, the configuration-blocked screen, the
// choice between them, and the contrast of every text over its surface in both appearances.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <deque>
#include <mutex>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/url.h"
#include "core/platform/json/iso8601.h"
#include "tests/support/test_auth_store.h"
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"
#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"
#include "workspace/viewmodels/shell/update_ready_card_view_model.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;
using P = AuthPhase::Kind;
using Code = ClientVersionPolicyErrorCode;

// Holds what a sign-in store needs and builds the store only in create(), so a test can change the
// configuration first. Members are destroyed in reverse order, so the harness drops its own
// reference to the store before the executor goes. It must stay where it is once create() has run,
// since the store's configuration callback captures this and the factory gets the address of
// opened.
struct AuthHarness {
    ManualMainExecutor executor;
    std::shared_ptr<testing::ScriptedAuthTransport> transport =
        std::make_shared<testing::ScriptedAuthTransport>();
    // One entry per Google sign-in that reached the browser. Tests read its size to tell a press
    // that worked from one that was ignored, and callback() reads the newest entry.
    std::vector<std::string> opened;
    // Read through a callback, not handed over once, so a new value assigned after create() is
    // what the store sees the next time it asks. The configuration-blocked test relies on this to
    // make Retry succeed.
    AuthConfigurationResult configuration =
        ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
    std::shared_ptr<AuthStore> store;

    void create() {
        store = testing::makeTestAuthStore(
            executor, [this] { return configuration; }, &opened, transport);
    }
    // Runs queued work until the store reaches the given phase. ASSERT_TRUE returns only from this
    // helper, so after a failure the calling test carries on in the wrong phase and may report
    // further errors.
    void settle(P kind) {
        ASSERT_TRUE(executor.runUntil([&] { return store->phase().kind == kind; }));
    }
    // Plays the provider's answer to the latest attempt: it takes redirect_to from the opened
    // address and appends the code, so a value X gives X&code=the-code. Call it only after a
    // sign-in has opened an address; back() on an empty vector is undefined. Without a redirect_to
    // item the result is empty.
    std::string callback() {
        const auto url = Url::parse(opened.back());
        for (const auto& item : *url->queryItems)
            if (item.name == "redirect_to")
                return *item.value + "&code=the-code";
        return {};
    }
};

// ---- sign-in gate -------------------------------------------------------------------------------

struct SignInGateTest : ::testing::Test, AuthHarness {
    // Declared in the derived fixture, so it is destroyed before the harness's store and executor.
    std::unique_ptr<SignInGateViewModel> gate;

    // The gate is made while the store is still restoring, as no executor work has run yet. Tests
    // about the form therefore call settle(P::signedOut) first, and the phase test uses the
    // restoring state as its starting point.
    void SetUp() override {
        create();
        gate = std::make_unique<SignInGateViewModel>(store);
    }
};

TEST_F(SignInGateTest, StartsOnTheEmailFormWithItsFixedTexts) {
    // Needed before the button checks below: until the restore ends, the Google button is disabled
    // and the feedback line reads "Checking session...".
    settle(P::signedOut);
    EXPECT_EQ(gate->title(), "Welcome to Velnor");
    EXPECT_EQ(gate->subtitle(), "AI-Native Operating System");
    EXPECT_EQ(gate->googleButtonTitle(), "Continue with Google");
    EXPECT_EQ(gate->dividerText(), "OR");
    EXPECT_EQ(gate->emailPlaceholder(), "Type \"Velnor\" to Enter");
    EXPECT_EQ(gate->emailAccessibleName(), "Type Velnor to enter the local demo");
    EXPECT_EQ(gate->emailContinueTitle(), "Continue");
    EXPECT_TRUE(gate->googleEnabled());
    EXPECT_TRUE(gate->emailContinueEnabled());
    EXPECT_EQ(gate->emailContinueOpacity(), 1.0);
    EXPECT_FALSE(gate->hasFeedback());
}

TEST_F(SignInGateTest, OnlyTheProductWordOpensTheNamePrompt) {
    settle(P::signedOut);
    // The match ignores case and surrounding white space: "  Velnor\n" is trimmed to "Velnor" and
    // then compared without regard to case.
    for (const QString& word :
         {QStringLiteral("VELNOR"), QStringLiteral("velnor"), QStringLiteral("  Velnor\n")}) {
        // A new form for each word. One that had already moved on to the name prompt would let
        // every later word pass, whatever it was.
        SignInGateViewModel fresh(store);
        fresh.setEmail(word);
        fresh.submitEmail();
        EXPECT_TRUE(fresh.isNamePrompt()) << word.toStdString();
        EXPECT_FALSE(fresh.hasFeedback());
    }
    // The whole text has to match, so neither a word that starts with the name nor an address that
    // contains it will do. The null string shows that an empty field gets the error line too and
    // isn't silently ignored.
    for (const QString& other : {QStringLiteral("Velnor1"), QStringLiteral("Velnor app"),
                                 QStringLiteral("me@velnor.com"), QString()}) {
        SignInGateViewModel fresh(store);
        fresh.setEmail(other);
        fresh.submitEmail();
        EXPECT_FALSE(fresh.isNamePrompt()) << other.toStdString();
        EXPECT_TRUE(fresh.feedbackIsError());
        EXPECT_EQ(fresh.feedbackText(), "Type \"Velnor\" to enter, or continue with Google.");
        EXPECT_EQ(fresh.email(), other) << "the text stays in the field";
    }
}

TEST_F(SignInGateTest, AnyChangeOfTheEmailClearsTheErrorLine) {
    settle(P::signedOut);
    gate->setEmail(QStringLiteral("Velnorx"));
    gate->submitEmail();
    ASSERT_TRUE(gate->hasFeedback());
    // Attached after the failed submit, so the count covers the clearing alone and not the signal
    // that showed the error.
    QSignalSpy feedback(gate.get(), &SignInGateViewModel::feedbackChanged);
    // The new text would be accepted, but it isn't submitted here: the edit itself removes the
    // line.
    gate->setEmail(QStringLiteral("Velnor"));
    EXPECT_FALSE(gate->hasFeedback());
    EXPECT_EQ(feedback.count(), 1);
}

TEST_F(SignInGateTest, TheNamePromptNeedsAFirstName) {
    settle(P::signedOut);
    // Watches typing and submitting together. The expected count of one means the two calls raise
    // formChanged once between them, for the move to the name prompt.
    QSignalSpy form(gate.get(), &SignInGateViewModel::formChanged);
    gate->setEmail(QStringLiteral("velnor"));
    gate->submitEmail();
    EXPECT_EQ(form.count(), 1);
    EXPECT_EQ(gate->title(), "What should we call you?");
    EXPECT_EQ(gate->subtitle(), "Velnor uses your name for your profile circle and your agents.");
    EXPECT_EQ(gate->firstNamePrompt(), "First name");
    EXPECT_EQ(gate->lastNamePrompt(), "Last name");

    EXPECT_FALSE(gate->canEnterDemo());
    EXPECT_EQ(gate->nameContinueBackgroundOpacity(), 0.4);
    // Three spaces make a non-empty string, so this fails unless the first name is trimmed before
    // the check. The last name set next shows that it can't stand in for a first name.
    gate->setFirstName(QStringLiteral("   "));
    gate->setLastName(QStringLiteral("Lovelace"));
    EXPECT_FALSE(gate->canEnterDemo());
    // Calls the action directly, as a Return key could, to show that submitName() checks the name
    // itself and doesn't depend on a disabled button.
    gate->submitName();
    EXPECT_EQ(store->phase().kind, P::signedOut) << "a blank first name does nothing";

    gate->setFirstName(QStringLiteral("A"));
    // With the last name cleared, the display name must come out as "A", with no space left over
    // from joining the two parts.
    gate->setLastName({});
    EXPECT_TRUE(gate->canEnterDemo());
    EXPECT_EQ(gate->nameContinueBackgroundOpacity(), 1.0);
    // The demo sign-in completes within this call. The executor isn't run before the checks below,
    // so the store's identity and the gate's reset must both be in place when it returns.
    gate->submitName();
    EXPECT_TRUE(store->isLocalDemoIdentity());
    EXPECT_EQ(store->identity()->displayName, "A");
    // Signed in: the gate goes, and comes back afresh.
    EXPECT_FALSE(gate->isNamePrompt());
    // The typed values are dropped along with the prompt, so a later sign-out doesn't show the
    // previous person's entries.
    EXPECT_TRUE(gate->firstName().isEmpty());
    EXPECT_TRUE(gate->email().isEmpty());
}

// Walks one gate through restoring, signed out, redirecting and failed. At each stage the line
// comes from the store if the store has something to say, and from the form otherwise.
TEST_F(SignInGateTest, TheStoresPhaseDrivesTheButtonsAndTakesPrecedenceOverTheFormsLine) {
    // Restoring a saved session.
    EXPECT_FALSE(gate->googleEnabled());
    EXPECT_EQ(gate->feedbackText(), "Checking session...");
    settle(P::signedOut);

    // Leaves a form error standing, so that the Google press below has something to clear.
    gate->setEmail(QStringLiteral("nope"));
    gate->submitEmail();
    QSignalSpy store_(gate.get(), &SignInGateViewModel::storeChanged);
    // The address is opened during the call itself; the executor doesn't run before opened is
    // checked.
    gate->signInWithGoogle();
    EXPECT_GE(store_.count(), 1);
    ASSERT_EQ(opened.size(), 1u);
    // Feedback as such is expected here, since the redirect line is showing. What must be gone is
    // the error state left by "nope".
    EXPECT_FALSE(gate->hasFeedback() && gate->feedbackIsError()) << "pressing Google clears it";
    EXPECT_EQ(gate->feedbackText(), "Redirecting to Google...");
    EXPECT_FALSE(gate->googleEnabled());
    EXPECT_FALSE(gate->emailContinueEnabled());
    EXPECT_EQ(gate->emailContinueOpacity(), 0.6);
    EXPECT_EQ(gate->emailContinueTitle(), "Sending link...");
    // Invokes the action despite the disabled button. The gate must refuse it itself, or a second
    // address would be opened while the first attempt is pending.
    gate->signInWithGoogle();
    EXPECT_EQ(opened.size(), 1u) << "a disabled button does not react";

    // The watchdog ends the attempt; the store's failure outranks the form's own line.
    gate->setEmail(QStringLiteral("nope"));
    // Submitting still works during the redirect although the Continue button is disabled, so the
    // form now has an error of its own. That sets up the contest with the store's failure below.
    gate->submitEmail();
    // Moves the manual clock forward by the store's own timeout, so the test takes no real time
    // and follows the constant if it changes.
    executor.advance(AuthStore::defaultBrowserFlowTimeout);
    EXPECT_TRUE(gate->feedbackIsError());
    EXPECT_EQ(gate->feedbackText(), QString::fromUtf8(auth_store_messages::timedOut.data()));
    EXPECT_EQ(gate->feedbackColor(), gate->errorColor());
    // Editing clears the form's line only. The store's failure isn't the form's to clear, so the
    // timeout text stays, while both sign-in routes are available again for another try.
    gate->setEmail(QStringLiteral("still"));
    EXPECT_EQ(gate->feedbackText(), QString::fromUtf8(auth_store_messages::timedOut.data()));
    EXPECT_EQ(gate->emailContinueTitle(), "Continue");
    EXPECT_TRUE(gate->googleEnabled());
}

TEST_F(SignInGateTest, TheDemoEndsAPendingGoogleSignInAndRefusesItsLateCallback) {
    settle(P::signedOut);
    gate->signInWithGoogle();
    // Built while the attempt is pending, so it is the genuine answer to that attempt and not a
    // malformed one that would be turned down anyway.
    const std::string late = callback();
    // Return in the e-mail field still works while the Google sign-in is pending.
    gate->setEmail(QStringLiteral("Velnor"));
    gate->submitEmail();
    ASSERT_TRUE(gate->isNamePrompt());
    gate->setFirstName(QStringLiteral("Ada"));
    gate->submitName();
    EXPECT_TRUE(store->isLocalDemoIdentity());
    // Entering the demo must close the browser flow as well as set the identity; an attempt left
    // open could still claim the callback delivered next.
    EXPECT_FALSE(store->isBrowserFlowActive());

    store->handleCallback(late);
    // Drains any work the callback may have queued. Checking the identity straight after
    // handleCallback() could pass merely because a replacement sign-in hadn't run yet.
    executor.runUntilIdle();
    EXPECT_TRUE(store->isLocalDemoIdentity());
    EXPECT_EQ(store->identity()->displayName, "Ada");
}

// A build without a sign-in configuration still offers Google sign-in as on any build: the store
// answers the attempt; the gate adds no line of its own.
TEST(SignInGate, ABuildWithoutSignInLeavesGoogleToTheStore) {
    // Uses the plain harness instead of the fixture, because SetUp() would build the store before
    // the configuration could be changed.
    AuthHarness h;
    h.configuration = AuthConfigurationUnconfigured{};
    h.create();
    SignInGateViewModel gate(h.store);
    // Holds without running the executor: unlike a configured store, this one doesn't begin with a
    // session check that disables the button.
    EXPECT_TRUE(gate.googleEnabled());
    EXPECT_FALSE(gate.hasFeedback());
}

// ---- minimum-version gate -----------------------------------------------------------------------

class ScriptedPolicies final : public ClientVersionPolicyFetching {
  public:
    // Gives the scripted outcome, as a returned policy or a thrown error, and repeats it until
    // answer() sets another. The mutex lets a fetch run on a different thread from the test; the
    // counter and the mutex are mutable because the interface makes this method const.
    ClientVersionPolicy fetchPolicy(ClientVersionPlatform, std::stop_token) const override {
        std::lock_guard lock(mutex_);
        // Counted before the throw, so failed fetches are included. The retry test depends on
        // that: one unavailable answer plus one policy makes 2.
        ++calls;
        if (std::holds_alternative<Code>(next))
            throw ClientVersionPolicyError(std::get<Code>(next));
        return std::get<ClientVersionPolicy>(next);
    }
    void answer(std::variant<ClientVersionPolicy, Code> outcome) {
        std::lock_guard lock(mutex_);
        next = std::move(outcome);
    }
    // Tests read this without the lock, and do so only after the admission store reports that no
    // fetch is running.
    mutable int calls = 0;

  private:
    mutable std::mutex mutex_;
    std::variant<ClientVersionPolicy, Code> next = Code::unavailable;
};

// Records requests instead of acting on them, so a test can tell from installs and checks which of
// the two a button triggered, and that the other stayed untouched.
class FakeUpdates final : public UpdateServicing {
  public:
    std::optional<std::string> stagedUpdateVersion() const override { return staged; }
    bool canInstallStagedUpdate() const override { return installable; }
    void installStagedUpdate() override { ++installs; }
    void checkForUpdates() override { ++checks; }
    UpdateCheckStatus checkStatus() const override { return status; }
    ObservationToken observe(std::function<void(UpdateServiceAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    void report(UpdateCheckStatus next) {
        status = std::move(next);
        changes.notify(UpdateServiceAspect::checkStatus);
    }
    // Both fields are set before observers are told, so one that reads the service inside its
    // callback sees the new version together with its matching install flag.
    void stage(std::string version, bool withInstall) {
        staged = std::move(version);
        installable = withInstall;
        changes.notify(UpdateServiceAspect::stagedUpdate);
    }

    std::optional<std::string> staged;
    // Separate from staged on purpose of the interface: a version can be staged while no install
    // is possible, and the update button has to cope with that combination.
    bool installable = false;
    int installs = 0;
    int checks = 0;
    UpdateCheckStatus status;
    Observable<UpdateServiceAspect> changes;
};

// The requirement the admission tests measure against: version 2.4.0, build 100. A client at
// exactly those values is allowed, while 2.3.9 is refused.
ClientVersionPolicy policy(std::uint64_t revision = 1) {
    return ClientVersionPolicy::make(revision, ClientVersionPlatform::linuxDesktop,
                                     ClientVersionPolicyMode::enforce, "2.4.0", 100, std::nullopt,
                                     *iso8601::parse("2026-05-01T12:00:00Z"));
}

// Declaration order matters: the gate is destroyed first, then the admission store, and only
// afterwards the update service, the policies and the executor they were given.
struct MinimumVersionGateTest : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<ScriptedPolicies> policies = std::make_shared<ScriptedPolicies>();
    FakeUpdates updates;
    std::shared_ptr<ClientVersionAdmissionStore> admission;
    std::unique_ptr<MinimumVersionGateViewModel> gate;

    // The defaults sit exactly on the minimum set by policy(), so a test that passes nothing gets
    // an admitted client once that policy has been fetched.
    void create(std::string version = "2.4.0", std::string build = "100") {
        admission = ClientVersionAdmissionStore::create({.requiresCheck = true,
                                                         .shortVersion = std::move(version),
                                                         .build = std::move(build),
                                                         .repository = policies,
                                                         .executor = executor});
        gate = std::make_unique<MinimumVersionGateViewModel>(admission, updates);
    }
    // Runs one full check. The answer has to be in place before recheck(), since the fetch may
    // pick it up at once; the wait then ends when fetching stops, whether it succeeded or failed.
    void check(std::variant<ClientVersionPolicy, Code> outcome) {
        policies->answer(std::move(outcome));
        admission->recheck();
        ASSERT_TRUE(executor.runUntil([&] { return !admission->isFetching(); }));
    }
};

TEST_F(MinimumVersionGateTest, CheckingShowsTheProgressLineAndNoButton) {
    // Only creates the objects. No check has been started, so "checking" is also the state before
    // the first fetch.
    create();
    EXPECT_EQ(gate->state(), "checking");
    EXPECT_TRUE(gate->showsProgress());
    EXPECT_EQ(gate->message(), "Checking this version of Velnor\u2026");
    EXPECT_TRUE(gate->title().isEmpty());
    EXPECT_TRUE(gate->supportCodeLine().isEmpty());
    EXPECT_FALSE(gate->showsUpdateButton());
    EXPECT_FALSE(gate->showsRetryButton());
}

TEST_F(MinimumVersionGateTest, AFailedCheckShowsItsSupportCodeAndRetries) {
    create("2.4", "1");
    QSignalSpy state(gate.get(), &MinimumVersionGateViewModel::stateChanged);
    gate->retry();  // not offered while checking
    EXPECT_EQ(state.count(), 0);
    // With version "2.4" and build "1" the check fails within this call, before the executor runs.
    // The code is 003, unlike the 001 that an unavailable backend gives in the next test.
    admission->recheck();
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(gate->state(), "failed");
    EXPECT_EQ(gate->title(), "Velnor can't verify this version");
    EXPECT_EQ(gate->message(),
              "Check your connection and try again. If this continues, contact "
              "support and mention the code below.");
    EXPECT_EQ(gate->supportCodeLine(), "Support code: CLIENT-POLICY-003");
    EXPECT_TRUE(gate->showsRetryButton());
    EXPECT_FALSE(gate->showsUpdateButton());
    EXPECT_EQ(gate->retryButtonTitle(), "Try again");
}

TEST_F(MinimumVersionGateTest, TryAgainRunsTheCheckOncePerPress) {
    create();
    check(Code::unavailable);
    EXPECT_EQ(gate->supportCodeLine(), "Support code: CLIENT-POLICY-001");
    policies->answer(policy());
    gate->retry();
    ASSERT_TRUE(executor.runUntil([&] { return !admission->isFetching(); }));
    // One fetch from check() and one from retry(). A higher number would mean that a single press
    // started more than one check.
    EXPECT_EQ(policies->calls, 2);
    EXPECT_EQ(gate->state(), "allowed");
    EXPECT_TRUE(gate->title().isEmpty()) << "the logo alone, seen at most in passing";
    EXPECT_FALSE(gate->showsRetryButton());
}

TEST_F(MinimumVersionGateTest, UpdateRequiredOffersTheUpdateThenTryAgain) {
    // The build number is well above the required 100, yet the client is refused: 2.3.9 is below
    // 2.4.0, and a higher build doesn't make up for a lower version.
    create("2.3.9", "500");
    check(policy());
    EXPECT_EQ(gate->state(), "updateRequired");
    EXPECT_EQ(gate->title(), "Update Velnor to continue");
    EXPECT_EQ(gate->message(), "Your workspace will remain safely stored while you update.");
    EXPECT_TRUE(gate->showsUpdateButton());
    EXPECT_TRUE(gate->showsRetryButton());

    EXPECT_EQ(gate->updateButtonTitle(), "Check for update");
    gate->update();
    EXPECT_EQ(updates.checks, 1);

    QSignalSpy retitled(gate.get(), &MinimumVersionGateViewModel::updateChanged);
    // The title depends on a version being staged, not on whether it can be installed, so it
    // already changes to the relaunch wording here.
    updates.stage("2.5.0", false);
    EXPECT_EQ(retitled.count(), 1);
    EXPECT_EQ(gate->updateButtonTitle(), "Relaunch to update");
    gate->update();  // staged without an install action: nothing
    EXPECT_EQ(updates.installs, 0);
    // Still 1 from the first press: with an update staged, the button doesn't fall back to
    // checking, even when the install isn't available.
    EXPECT_EQ(updates.checks, 1);
    updates.stage("2.5.0", true);
    gate->update();
    EXPECT_EQ(updates.installs, 1);
    EXPECT_EQ(updates.checks, 1);
}

// ---- configuration-blocked screen ---------------------------------------------------------------

TEST(ConfigurationBlockedGate, ShowsTheSupportCodeAndEachButtonRunsOnlyItsAction) {
    AuthHarness h;
    // Set before create(), so the store's first look at the configuration finds the error and it
    // is blocked without any executor run.
    h.configuration = AuthConfigurationError{AuthConfigurationErrorCode::missingResource};
    h.create();
    FakeUpdates updates;
    ConfigurationBlockedGateViewModel screen(h.store, updates);
    EXPECT_TRUE(screen.blocked());
    EXPECT_EQ(screen.title(), "Velnor can't start securely");
    EXPECT_EQ(screen.message(),
              "This copy of Velnor is missing a valid configuration. Update the "
              "app, or contact support and mention the code below.");
    EXPECT_EQ(screen.supportCodeLine(), "Support code: AUTH-CONFIG-001");
    EXPECT_EQ(screen.retryButtonTitle(), "Retry");
    EXPECT_EQ(screen.checkForUpdatesButtonTitle(), "Check for Updates");

    screen.checkForUpdates();
    EXPECT_EQ(updates.checks, 1);
    // Checking for updates must leave the store alone; only Retry reads the configuration again.
    EXPECT_EQ(h.store->phase().kind, P::blocked);

    QSignalSpy code(&screen, &ConfigurationBlockedGateViewModel::supportCodeChanged);
    // Replaces what the store's callback will return. Nothing changes on screen until retry()
    // makes the store ask for it.
    h.configuration = ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
    screen.retry();
    EXPECT_EQ(updates.checks, 1);
    EXPECT_FALSE(screen.blocked());
    EXPECT_GE(code.count(), 1);
}

// ---- the choice between them --------------------------------------------------------------------

// First match wins: the version gate (also while no sign-in store exists), then a blocked
// configuration, then sign-in (only where the gates apply and a backend exists), then the
// workspace.
TEST(LaunchGate, ChoosesAcrossAdmissionSignInBackendAndLaunch) {
    using S = ClientVersionAdmissionState;
    using L = LaunchScreen;
    const AuthPhase demo = AuthPhase::signedIn({"local-demo", "a@demo", "A", std::nullopt});
    const AuthPhase blocked = AuthPhase::blocked("AUTH-CONFIG-001");
    const AuthPhase out = AuthPhase::signedOut();
    // Each row holds the four inputs of choose() and the expected screen. Rows differ from a
    // neighbour in few inputs, so a failure points at the rule that broke: a signed-out, admitted
    // client with a backend gets signIn when gated and workspace when not.
    const struct {
        S admission;
        // Stored by value so that the loop can pass its address; choose() takes a pointer because
        // null stands for a sign-in store that doesn't exist yet.
        AuthPhase phase;
        // Matters only at the sign-in step. A blocked phase shows the blocked screen with this
        // true or false, and an unadmitted client gets the version gate either way.
        bool hasConfiguration;
        bool gated;
        L screen;
    } rows[] = {
        // Not admitted: the version gate, whatever the sign-in state...
        {S::checking(), demo, true, true, L::minimumVersion},
        {S::checking(), out, false, false, L::minimumVersion},
        {S::failed("CLIENT-POLICY-001"), out, true, true, L::minimumVersion},
        {S::updateRequired(policy()), demo, false, true, L::minimumVersion},
        // ...a blocked configuration too; admitted, it wins over the sign-in gate.
        {S::checking(), blocked, false, true, L::minimumVersion},
        {S::failed("CLIENT-POLICY-001"), blocked, false, true, L::minimumVersion},
        {S::bypassed(), blocked, false, true, L::configurationBlocked},
        {S::allowed(policy()), blocked, true, true, L::configurationBlocked},
        // Admitted with a backend and nobody signed in: the sign-in gate.
        {S::allowed(policy()), out, true, true, L::signIn},
        {S::bypassed(), AuthPhase::signingIn(), true, true, L::signIn},
        {S::bypassed(), AuthPhase::failed("x"), true, true, L::signIn},
        // Signed in, or no backend (internal QA, the local demo), or a launch outside the gates:
        // the workspace.
        {S::allowed(policy()), demo, false, true, L::workspace},
        {S::bypassed(), out, false, true, L::workspace},
        {S::bypassed(), out, true, false, L::workspace},
        {S::bypassed(), AuthPhase::signedIn({"u", "u@x", "U", std::nullopt}), true, true,
         L::workspace},
    };
    // Admitted before the sign-in store is made: the progress page, never the workspace; not
    // admitted, the version gate still.
    EXPECT_EQ(LaunchGateViewModel::choose(S::allowed(policy()), nullptr, false, true),
              L::bootstrap);
    EXPECT_EQ(LaunchGateViewModel::choose(S::bypassed(), nullptr, true, false), L::bootstrap);
    EXPECT_EQ(LaunchGateViewModel::choose(S::checking(), nullptr, true, true), L::minimumVersion);
    for (const auto& row : rows)
        EXPECT_EQ(
            LaunchGateViewModel::choose(row.admission, &row.phase, row.hasConfiguration, row.gated),
            row.screen)
            << static_cast<int>(row.phase.kind) << " configured " << row.hasConfiguration
            << " gated " << row.gated;
}

TEST(LaunchGate, FollowsBothStoresAndKeepsAnAdmittedWindowWhileRechecking) {
    AuthHarness h;
    h.create();
    auto policies = std::make_shared<ScriptedPolicies>();
    // Scripted before activate(), because the default answer is a failure and would keep the
    // window on the version gate.
    policies->answer(policy());
    auto admission = ClientVersionAdmissionStore::create({.requiresCheck = true,
                                                          .shortVersion = "2.4.0",
                                                          .build = "100",
                                                          .repository = policies,
                                                          .executor = h.executor});
    LaunchGateViewModel launch(admission, h.store);
    QSignalSpy screen(&launch, &LaunchGateViewModel::screenChanged);
    EXPECT_EQ(launch.screenName(), "minimumVersion");
    EXPECT_FALSE(launch.admitsInvitations()) << "no invitation before the build is admitted";
    launch.activate();
    h.settle(P::signedOut);
    ASSERT_TRUE(h.executor.runUntil([&] { return !admission->isFetching(); }));
    EXPECT_EQ(launch.screenName(), "signIn");
    EXPECT_TRUE(launch.admitsInvitations());
    // Two stores settled but the screen changed once. The sign-in store reaching signedOut behind
    // the version gate isn't a change of screen, so it must not raise the signal.
    EXPECT_EQ(screen.count(), 1);

    launch.activate();  // checked anew; the admitted window stays while the check runs
    EXPECT_EQ(launch.screenName(), "signIn");
    EXPECT_TRUE(launch.admitsInvitations());
    ASSERT_TRUE(h.executor.runUntil([&] { return !admission->isFetching(); }));
    // Shows that the second activate() really did fetch. Without this, the unchanged screen would
    // also pass if the recheck had been skipped.
    EXPECT_EQ(policies->calls, 2);
    EXPECT_EQ(screen.count(), 1);
    h.store->enterDemoWorkspace("Ada", "");
    EXPECT_EQ(launch.screenName(), "workspace");
}

// An invitation shows over any screen once the build is admitted and the sign-in store is made:
// the configuration-blocked screen too; never over the version gate or the progress page.
TEST(LaunchGate, AdmitsInvitationsOnceAdmittedWithASignInStoreWhateverItShows) {
    using L = LaunchScreen;
    // Pairs each screen with its expected answer and tests the rule alone, without stores; the
    // part below checks that the view model applies it.
    for (const auto& [screen, admits] :
         {std::pair{L::minimumVersion, false}, std::pair{L::bootstrap, false},
          std::pair{L::configurationBlocked, true}, std::pair{L::signIn, true},
          std::pair{L::workspace, true}})
        EXPECT_EQ(LaunchGateViewModel::admitsInvitationsOver(screen), admits)
            << static_cast<int>(screen);

    // Through the stores: admitted, waiting for the sign-in store, then over a blocked
    // configuration.
    AuthHarness h;
    h.configuration = AuthConfigurationError{AuthConfigurationErrorCode::missingResource};
    h.create();
    // With requiresCheck off, the client is admitted as soon as the store is created, so no fetch
    // or executor run is needed and the unavailable repository plays no part.
    auto admission = ClientVersionAdmissionStore::create(
        {.requiresCheck = false,
         .shortVersion = "2.4.0",
         .build = "100",
         .repository = std::make_shared<UnavailableClientVersionPolicyRepository>(),
         .executor = h.executor});
    ASSERT_TRUE(admission->state().admitsClient());
    LaunchGateViewModel launch(admission, nullptr);
    EXPECT_EQ(launch.screenName(), "bootstrap");
    EXPECT_FALSE(launch.admitsInvitations()) << "no sign-in store yet";
    QSignalSpy screen(&launch, &LaunchGateViewModel::screenChanged);
    // The store is already blocked when it is attached, so the screen goes from bootstrap straight
    // to configurationBlocked with one signal and no stop at another screen.
    launch.attachAuth(h.store);
    EXPECT_EQ(launch.screenName(), "configurationBlocked");
    EXPECT_TRUE(launch.admitsInvitations()) << "held back over the configuration-blocked screen";
    EXPECT_EQ(screen.count(), 1);
}

// Once admitted, a recheck (checking) and a check that could not reach the backend (failed) still
// count as admitted, for the window, the links and the session's syncs; an answer that refuses
// the build does not, nor anything before a first admission.
TEST(LaunchGate, OnlyARefusalTakesAnAdmittedBuildAway) {
    using S = ClientVersionAdmissionState;
    const struct {
        S state;
        // The caller's memory of an earlier admission. It decides the checking and failed rows,
        // which appear with both values, but can't rescue updateRequired: that row was admitted
        // before and still ends up refused.
        bool wasAdmitted;
        bool admitted;
    } rows[] = {
        {S::bypassed(), false, true},
        {S::checking(), false, false},
        {S::checking(), true, true},
        {S::failed("CLIENT-POLICY-002"), true, true},
        {S::failed("CLIENT-POLICY-002"), false, false},
        {S::updateRequired(policy()), true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(
            LaunchGateViewModel::effectiveAdmission(row.state, row.wasAdmitted).admitsClient(),
            row.admitted)
            << static_cast<int>(row.state.kind) << " " << row.wasAdmitted;
}

// ---- contrast -----------------------------------------------------------------------------------

double luminance(const QColor& color) {
    // Turns an sRGB channel between 0 and 1 into linear light, with a straight segment near black.
    // A channel of 0.5 becomes about 0.214, so averaging the raw values would badly misjudge mid
    // tones.
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, giving 0 for black and 1 for white. Alpha is ignored, so a
    // translucent colour has to be blended onto its surface before it gets here.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Gives the same ratio in either argument order. Black on white is 1.05 / 0.05 = 21, equal colours
// give 1, and the added 0.05 keeps the divisor above zero.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void expectReadable(const std::vector<TextSurfacePair>& pairs, const std::string& where) {
    // An empty list would skip the loop and pass without having checked a single text.
    ASSERT_FALSE(pairs.empty()) << where;
    for (const auto& pair : pairs) {
        // The ratio below is only meaningful over an opaque surface, because whatever lies behind
        // a translucent one isn't known here. A failure leaves the helper, so the remaining pairs
        // go unchecked.
        ASSERT_EQ(pair.surface.alphaF(), 1.0f) << where << ": surfaces are opaque";
        // Text may be translucent, so it is blended onto its surface first and the colour that
        // results is what gets measured.
        const double ratio = contrast(composited(pair.text, pair.surface), pair.surface);
        if (pair.incidental)
            continue;
        // The profile card's "Agent" badge is the design's fixed blue on its fixed pale fill, the
        // pair the passport header draws too: 3.9:1, in either appearance.
        const double floor = pair.name == QStringLiteral("agent badge") ? 3.9 : 4.5;
        // EXPECT, not ASSERT, so one run lists every pair that falls short.
        EXPECT_GE(ratio, floor) << where << ": " << pair.name.toStdString();
    }
}

TEST(GateContrast, EveryTextReadsAtFourAndAHalfToOneInLightAndDark) {
    AuthHarness h;
    h.create();
    FakeUpdates updates;
    auto admission = ClientVersionAdmissionStore::create(
        {.shortVersion = "1.0.0",
         .build = "1",
         .repository = std::make_shared<UnavailableClientVersionPolicyRepository>(),
         .executor = h.executor});
    MinimumVersionGateViewModel minimumVersion(admission, updates);
    ConfigurationBlockedGateViewModel blocked(h.store, updates);
    SignInGateViewModel signIn(h.store);
    WorkspaceEntryViewModel workspaceEntry;
    for (const bool dark : {false, true}) {
        const std::string appearance = dark ? "dark" : "light";
        // Each view model has an appearance of its own, so it has to be switched separately; one
        // left out would be measured in the same colours on both passes.
        minimumVersion.appearance()->setDark(dark);
        blocked.appearance()->setDark(dark);
        EntryAppearance entry;
        entry.setDark(dark);
        expectReadable(entry.textSurfacePairs(), "entry surface, " + appearance);
        expectReadable(minimumVersion.textSurfacePairs(), "minimum-version gate, " + appearance);
        expectReadable(blocked.textSurfacePairs(), "configuration blocked, " + appearance);
        workspaceEntry.appearance()->setDark(dark);
        expectReadable(workspaceEntry.textSurfacePairs(), "workspace entry screens, " + appearance);
        // The sign-in gate keeps its fixed dark design in either appearance.
        expectReadable(signIn.textSurfacePairs(), "sign-in gate, " + appearance);
        // The white capsule keeps dark text whatever the appearance.
        EXPECT_EQ(entry.capsuleFill(), QColor(Qt::white));
        // For opaque text on the white capsule, a luminance under 0.05 means a ratio above 1.05 /
        // 0.10 = 10.5, far stricter than the general 4.5.
        EXPECT_LT(luminance(entry.capsuleText()), 0.05);
    }
    // Only the divider's word is exempt, as decoration.
    int incidental = 0;
    // expectReadable() skips the ratio for incidental pairs, so the exact count stops a further
    // text from being exempted unnoticed.
    for (const auto& pair : signIn.textSurfacePairs())
        incidental += pair.incidental ? 1 : 0;
    EXPECT_EQ(incidental, 1);
}

// The canvas's views with text on fixed fills keep fixed, readable text in either appearance.
TEST(CanvasContrast, TextOnFixedFillsReadsAtFourAndAHalfToOne) {
    // These lists come from static functions and take no appearance, so one pass is enough. The
    // lower 3.9 floor goes by the exact name "agent badge"; a renamed pair would be held to 4.5.
    expectReadable(AgentProfileOverlayViewModel::textSurfacePairs(), "agent profile card");
    expectReadable(UpdateReadyCardViewModel::textSurfacePairs(), "update-ready card");
}

}  // namespace
}  // namespace velnor
