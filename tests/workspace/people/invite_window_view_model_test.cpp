// The invite window over the real workspace and composer stores: a composer per opening, text
// handed over at its separators, the admin confirmation, what a batch's receipts do to the
// window, and a submission that ends after its window was closed and another opened.

// The stores first: their headers name things `emit`, which Qt defines away.
#include "tests/workspace/people/people_fixture.h"

#include "workspace/viewmodels/people/invite_window_view_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <future>

namespace velnor::testing_people {
namespace {

using State = InvitationReceipt::State;

// Drives the invite window's view model over the stores, with the repository's create call
// standing at the far end. A test opens the overlay through the workspace, types with setDraft and
// sends; the receipts come back through the executor and show in the chips, the toast and the
// overlay flag. Results are therefore read after the executor has been run, not right after send.
// Entries in answers have to be set before the send, because they are looked up when the create
// call runs.
struct InviteWindow : PeopleFixture {
    InviteWindowViewModel window{teamAccess};
    // Receipts by address: everything is queued unless listed here.
    std::map<std::string, State> answers;
    RecordedBatches batches;

    InviteWindow() {
        // A test that assigns onCreate again replaces the recording as well as the answers, so
        // batches stays empty there.
        repository->onCreate = [this](const std::vector<InvitationInput>& inputs) {
            batches.add(inputs);
            std::vector<InvitationReceipt> receipts;
            // One receipt per input, numbered by position: two addresses give 0 with "r0" and 1
            // with "r1".
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                const auto it = answers.find(inputs[i].email);
                receipts.push_back({static_cast<std::int64_t>(i), "r" + std::to_string(i),
                                    it == answers.end() ? State::queued : it->second});
            }
            return receipts;
        };
        // Loads the store once with the fixture's capabilities. A test that changes them
        // afterwards has to load again before it opens the window.
        load();
    }
    void open() { workspace->setOverlayPresented(WorkspaceOverlay::invite, true); }
    // Works in two steps: first until sending() turns false, then until the executor has no work
    // left, so that follow-ups such as the toast are in place. A failed ASSERT leaves this helper,
    // not the test that called it.
    void sendAndSettle() {
        window.send();
        ASSERT_TRUE(executor.runUntil([&] { return !window.sending(); }));
        executor.runUntilIdle();
    }
    QStringList chipTexts() const {
        QStringList out;
        for (const auto& chip : window.chipRows())
            out.push_back(chip.text);
        return out;
    }
};

TEST_F(InviteWindow, EachOpeningHasAComposerOfItsOwn) {
    EXPECT_FALSE(window.presented());
    EXPECT_FALSE(window.ready());
    open();
    ASSERT_TRUE(window.ready());
    EXPECT_EQ(window.composer()->capabilities(), capabilities);
    // The order of this list is the index that checkedRole and chooseRole use: 0 is Member, 1 is
    // Admin.
    EXPECT_EQ(window.roleChoices(), (QStringList{"Member", "Admin", "Guest"}));
    EXPECT_EQ(window.checkedRole(), 0);
    // The trailing space is the separator that makes the address a chip. Without it the text would
    // stay in the draft and there would be no row.
    window.setDraft(QStringLiteral("ann@example.com "));
    EXPECT_EQ(window.chipRows().size(), 1u);

    // A click on the dimming layer closes without a reset; the next opening starts empty anyway.
    const auto first = window.composer();
    // The composer was fetched before this call, since the window is no longer ready afterwards
    // and its old chips could not be reached through it.
    window.dismiss();
    EXPECT_FALSE(window.presented());
    EXPECT_FALSE(window.ready());
    EXPECT_EQ(first->chips().size(), 1u);
    open();
    EXPECT_NE(window.composer(), first);
    EXPECT_TRUE(window.chipRows().empty());

    // The close button also empties the composer it closes.
    window.setDraft(QStringLiteral("bo@example.com,"));
    const auto second = window.composer();
    // The comma had already made bo a chip, so an empty list afterwards shows a reset and not a
    // composer that never held anything.
    window.close();
    EXPECT_FALSE(teamAccess->isInvitePresented());
    EXPECT_TRUE(second->chips().empty());
}

TEST_F(InviteWindow, WithoutARosterStoreTheWindowCannotSend) {
    // Detached before the opening, so the composer starts without a roster store. A complete
    // address is then not enough for canSend, though it is in the other tests, and Member is the
    // one role left.
    workspace->setPeopleAccess(nullptr);
    open();
    ASSERT_TRUE(window.ready());
    EXPECT_TRUE(window.forbidden());
    window.setDraft(QStringLiteral("ann@example.com"));
    EXPECT_FALSE(window.canSend());
    EXPECT_EQ(window.roleChoices(), QStringList{"Member"});
}

TEST_F(InviteWindow, TextBecomesChipsAtItsSeparators) {
    open();
    // Checks the model's signals and indexes at each change until the test ends, and aborts at the
    // first inconsistency. The expectations below compare end states and would miss a wrong
    // signal.
    QAbstractItemModelTester tester(window.chips(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case {
        const char* what;
        QString typed;
        QStringList chips;
        QString draft;
    };
    const std::vector<Case> cases = {
        {"an address alone waits for Return", "ann@example.com", {}, "ann@example.com"},
        {"a tab alone is no separator", "ann@example.com\t", {}, "ann@example.com\t"},
        {"a comma and a line break", "a@x.io, b@x.io\nc@x.io", {"a@x.io", "b@x.io", "c@x.io"}, ""},
        {"a line separator", QStringLiteral("a@x.io\u2028b@x.io"), {"a@x.io", "b@x.io"}, ""},
        {"next line", QStringLiteral("a@x.io\u0085b@x.io"), {"a@x.io", "b@x.io"}, ""},
        {"capitals are the same address", "Ann@X.io; ann@x.io;", {"ann@x.io"}, ""},
        {"only a space stays", " ", {}, " "},
        {"the text after a leading space is a chip at once", " b", {"b"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows use the same addresses, so chips left from one row would spoil the list
        // expected of the next.
        window.composer()->reset();
        window.setDraft(c.typed);
        EXPECT_EQ(chipTexts(), c.chips);
        EXPECT_EQ(window.draft(), c.draft);
    }

    // Return hands over what is left; a word without an at sign is a problem chip, once.
    window.composer()->reset();
    window.setDraft(QStringLiteral("bob"));
    window.commitDraft();
    window.setDraft(QStringLiteral("bob"));
    window.commitDraft();
    ASSERT_EQ(window.chipRows().size(), 1u);
    // A copy of the row, so its id and texts stay readable while the list changes underneath.
    const auto bob = window.chipRows()[0];
    EXPECT_TRUE(bob.problem);
    EXPECT_EQ(bob.toolTip, QStringLiteral("That doesn't look like an email address."));
    EXPECT_EQ(bob.accessibleName, QStringLiteral("bob, That doesn't look like an email address."));
    EXPECT_EQ(bob.removeAccessibleName, QStringLiteral("Remove bob"));
    window.removeChip(bob.id);
    EXPECT_TRUE(window.chipRows().empty());
}

TEST_F(InviteWindow, TheBatchLimitShowsAndGoesWithTheChips) {
    // The limit has to reach the store before the opening, because the composer takes its
    // capabilities from there when it is made.
    capabilities.maximumBatchSize = 2;
    load();
    open();
    // Three addresses against a limit of 2: the first two in typed order become chips, and the
    // line explains the missing third.
    window.setDraft(QStringLiteral("a@x.io b@x.io c@x.io "));
    EXPECT_EQ(chipTexts(), (QStringList{"a@x.io", "b@x.io"}));
    EXPECT_EQ(window.batchLimitLine(), QStringLiteral("You can invite up to 2 people at a time."));
    window.removeChip(window.chipRows()[0].id);
    EXPECT_TRUE(window.batchLimitLine().isEmpty());
}

TEST_F(InviteWindow, TheSendTitleCountsWhatWouldBeSent) {
    open();
    EXPECT_EQ(window.sendTitle(), QStringLiteral("Send invite"));
    EXPECT_FALSE(window.canSend());
    window.setDraft(QStringLiteral("ann@example.com"));
    EXPECT_TRUE(window.canSend()) << "an address still typed counts";
    EXPECT_EQ(window.sendTitle(), QStringLiteral("Send invite"));
    // The lone ann above was still draft text, which this call replaces instead of adding to, so
    // the count is 3 and not 4.
    window.setDraft(QStringLiteral("ann@example.com bo@example.com cy@example.com"));
    EXPECT_EQ(window.sendTitle(), QStringLiteral("Send 3 invites"));
}

TEST_F(InviteWindow, AdminsAreInvitedOnlyAfterTheirConfirmation) {
    open();
    window.chooseRole(1);
    EXPECT_EQ(window.roleTitle(), QStringLiteral("Admin"));
    EXPECT_EQ(window.roleSymbol(), QStringLiteral("checkmark.shield"));
    EXPECT_EQ(window.roleAccessibleName(), QStringLiteral("Invite as Admin"));
    window.setDraft(QStringLiteral("ann@example.com "));
    window.send();
    ASSERT_TRUE(window.confirmingAdmin());
    EXPECT_EQ(window.adminConfirmationTitle(), QStringLiteral("Invite this person as an admin?"));
    window.cancelAdmin();
    // Runs any pending work first; a batch sent by mistake could otherwise arrive after the check
    // and go unnoticed.
    executor.runUntilIdle();
    EXPECT_TRUE(batches.get().empty());
    EXPECT_EQ(chipTexts(), QStringList{"ann@example.com"}) << "cancel leaves the chips";
    EXPECT_EQ(window.roleTitle(), QStringLiteral("Admin"));

    // The cancelled ann is still a chip, so these two make three, and the question changes to its
    // plural form.
    window.setDraft(QStringLiteral("bo@example.com cy@example.com "));
    window.send();
    EXPECT_EQ(window.adminConfirmationTitle(), QStringLiteral("Invite 3 people as admins?"));
    window.confirmAdmin();
    ASSERT_TRUE(executor.runUntil([&] { return !batches.get().empty(); }));
    executor.runUntilIdle();
    const auto sent = batches.get();
    // All three addresses travel in one create call, and the role is carried by the inputs
    // themselves.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 3u);
    EXPECT_EQ(sent[0][0].role, WorkspaceRole::admin);
}

TEST_F(InviteWindow, AnAcceptedBatchClosesTheWindowAndADuplicateKeepsItOpen) {
    open();
    window.setDraft(QStringLiteral("ann@example.com bo@example.com "));
    sendAndSettle();
    EXPECT_FALSE(teamAccess->isInvitePresented());
    EXPECT_EQ(workspace->toastMessage(), "2 invitations queued");

    answers["cy@example.com"] = State::duplicate;
    answers["di@example.com"] = State::alreadyPending;
    open();
    window.setDraft(QStringLiteral("ann@example.com cy@example.com di@example.com "));
    sendAndSettle();
    EXPECT_TRUE(teamAccess->isInvitePresented());
    EXPECT_TRUE(window.showsReceipts());
    // Three receipts, one failure: an address that is already pending counts with the queued ones,
    // so ann and di make 2. Its chip gets a tool tip but is not marked as a problem, while cy is.
    EXPECT_EQ(window.queuedLine(), QStringLiteral("2 invitations queued for delivery"));
    EXPECT_EQ(window.failedLines(),
              QStringList{"cy@example.com — Duplicate address in this batch"});
    EXPECT_EQ(window.sendTitle(), QStringLiteral("Send more invites"));
    const auto cy = window.chipRows()[1];
    EXPECT_TRUE(cy.problem);
    EXPECT_EQ(cy.toolTip, QStringLiteral("Duplicate address in this batch"));
    EXPECT_EQ(window.chipRows()[2].toolTip,
              QStringLiteral("Already invited — resend from the pending list"));
    EXPECT_FALSE(window.chipRows()[2].problem);
}

TEST_F(InviteWindow, AFailedBatchSaysWhyAndKeepsTheChips) {
    // Throws in place of returning receipts. The window must then keep both itself and its chips,
    // so the user can try again without retyping.
    repository->onCreate = [](const auto&) -> std::vector<InvitationReceipt> {
        throw InviteError(InviteError::Code::seatLimitReached);
    };
    open();
    window.setDraft(QStringLiteral("ann@example.com "));
    sendAndSettle();
    EXPECT_EQ(window.errorText().toStdString(),
              InviteError(InviteError::Code::seatLimitReached).neutralMessage());
    EXPECT_TRUE(teamAccess->isInvitePresented());
    EXPECT_EQ(chipTexts(), QStringList{"ann@example.com"});
}

TEST_F(InviteWindow, ALateSubmissionClosesOnlyTheWindowThatSentIt) {
    std::promise<void> release;
    // Shared because a plain future cannot be copied into the lambda, and the lambda has to be
    // copyable itself if its holder copies it.
    auto released = release.get_future().share();
    repository->onCreate = [released](const std::vector<InvitationInput>& inputs) {
        // Holds the create call back until release is set. If an assertion ends the test early,
        // the promise's destructor makes the future ready, so the wait still ends.
        released.wait();
        std::vector<InvitationReceipt> receipts;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            receipts.push_back({static_cast<std::int64_t>(i), "r", State::queued});
        return receipts;
    };
    open();
    window.setDraft(QStringLiteral("ann@example.com "));
    window.send();
    ASSERT_TRUE(window.sending());
    const auto sending = window.composer();

    // Closed while it sends, and opened again with an address of its own.
    window.dismiss();
    open();
    window.setDraft(QStringLiteral("bo@example.com "));
    release.set_value();
    // Waits on the composer that sent the batch, since the window now shows another one whose
    // state says nothing about this submission.
    ASSERT_TRUE(executor.runUntil([&] { return !sending->isSubmitting(); }));
    executor.runUntilIdle();

    EXPECT_EQ(workspace->toastMessage(), "Invitation queued") << "its receipts are recorded";
    EXPECT_TRUE(teamAccess->isInvitePresented()) << "the new window stays open";
    EXPECT_EQ(chipTexts(), QStringList{"bo@example.com"}) << "and keeps its composer";
}

}  // namespace
}  // namespace velnor::testing_people
