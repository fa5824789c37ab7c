/*
 * Maps the acceptance store's phase to the texts and buttons of one overlay and sends button
 * presses back to the store. A new phase, a moved gate or a changed signed-in address leads to
 * update, which builds the whole screen afresh, compares it with the one shown and emits only the
 * signals that are due. A press is decided by the store's phase, not by the button's title, so the
 * titles chosen in forPhase and the branches of the two trigger methods must be changed together.
 */
#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"

#include <QTimeZone>

#define VELNOR_CORE_HEADER "core/platform/text/date_time_format.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using Store = InvitationAcceptanceStore;

// Leaves both button titles empty. The phases shown this way have no branch in triggerPrimary or
// triggerSecondary either, so a press during them does nothing.
InvitationScreen progress(const char* identifier, QString text) {
    InvitationScreen screen;
    screen.layout = InvitationScreen::Layout::Progress;
    screen.identifier = QString::fromLatin1(identifier);
    screen.message = std::move(text);
    return screen;
}

// Fills in only what the message screens have in common; callers add the note and the buttons.
// Identifier and symbol are read as Latin-1, so they must stay plain names, while text for the
// user comes in as a translated QString.
InvitationScreen panel(const char* identifier, const char* symbol, QString title, QString message) {
    InvitationScreen screen;
    screen.layout = InvitationScreen::Layout::Message;
    screen.identifier = QString::fromLatin1(identifier);
    screen.symbol = QString::fromLatin1(symbol);
    screen.title = std::move(title);
    screen.message = std::move(message);
    return screen;
}

InvitationScreen review(const InvitationPreview& preview, const QLocale& locale) {
    InvitationScreen screen;
    screen.layout = InvitationScreen::Layout::Review;
    screen.identifier = QStringLiteral("invitation-review");
    screen.title = QObject::tr("You're invited");
    screen.workspaceName = toQString(preview.workspaceName);
    // Without a name the line stays empty, which hides it.
    if (preview.inviterDisplayName)
        screen.inviterLine =
            QObject::tr("Invited by %1").arg(toQString(*preview.inviterDisplayName));
    // Kept as the store words it, because the two uses differ: "Admin" becomes "admin" inside the
    // role line but stays "Admin" in the accessible name.
    const QString role = toQString(preview.roleLabel());
    const QString recipient = toQString(preview.recipientEmailMasked);
    screen.roleLine = QObject::tr("You'll join as %1 \u00b7 %2").arg(role.toLower(), recipient);
    // The invitation's own expiry; the hand-off's is never shown.
    if (preview.inviteExpiresAt) {
        // The abbreviated date and the short time of the user's locale ("Jan 8, 2026, 9:00 AM").
        screen.expiryLine = QObject::tr("Expires %1")
                                .arg(toQString(text::abbreviatedDateTime(
                                    *preview.inviteExpiresAt, locale.name().toStdString(),
                                    QTimeZone::systemTimeZoneId().toStdString())));
    }
    // The three values go in with a single arg call. Chained calls would take a "%2" inside a
    // workspace name for a placeholder and put the role there.
    screen.accessibleName = QObject::tr("Invitation to %1 as %2, sent to %3")
                                .arg(screen.workspaceName, role, recipient);
    screen.primaryTitle = QObject::tr("Accept invitation");
    screen.primaryIdentifier = QStringLiteral("invitation-accept");
    screen.secondaryTitle = QObject::tr("Decline");
    screen.secondaryIdentifier = QStringLiteral("invitation-decline");
    return screen;
}

// Either address may be absent: without the masked one the message falls back to a general
// sentence, and without the signed-in one the note stays empty.
InvitationScreen mismatch(const std::optional<std::string>& maskedEmail,
                          const std::optional<std::string>& signedInEmail) {
    auto screen = panel(
        "invitation-account-mismatch", "person.2.slash", QObject::tr("Different account"),
        maskedEmail ? QObject::tr("This invitation was sent to %1.").arg(toQString(*maskedEmail))
                    : QObject::tr("This invitation was sent to a different email address."));
    if (signedInEmail)
        screen.note = QObject::tr("You're signed in as %1.").arg(toQString(*signedInEmail));
    screen.primaryTitle = QObject::tr("Switch Google account");
    screen.primaryIdentifier = QStringLiteral("invitation-switch-account");
    screen.secondaryTitle = QObject::tr("Decline");
    return screen;
}

// For phases with nothing left to do, where closing is the primary action. A failed screen offers
// Close as its secondary button instead, so both trigger methods have a path to close().
InvitationScreen withClose(InvitationScreen screen) {
    screen.primaryTitle = QObject::tr("Close");
    return screen;
}

}  // namespace

InvitationScreen InvitationScreen::forPhase(const Store::Phase& phase,
                                            const std::optional<std::string>& signedInEmail,
                                            const QLocale& locale) {
    // One overload for each phase type. std::visit needs them all, so a phase added to the store
    // does not compile until it has a screen here. The references are good only during the call,
    // which is as long as the visitor lives.
    struct Visitor {
        const std::optional<std::string>& signedInEmail;
        const QLocale& locale;

        InvitationScreen operator()(const Store::Idle&) const { return {}; }
        InvitationScreen operator()(const Store::WaitingForAuthentication&) const {
            return panel("invitation-waiting-auth", "person.crop.circle.badge.questionmark",
                         QObject::tr("Sign in to continue"),
                         QObject::tr("Sign in with the Google account this invitation was sent "
                                     "to, and we'll pick up where you left off."));
        }
        InvitationScreen operator()(const Store::LoadingPreview&) const {
            return progress("invitation-loading", QObject::tr("Checking your invitation…"));
        }
        InvitationScreen operator()(const Store::Review& phase) const {
            return review(phase.preview, locale);
        }
        InvitationScreen operator()(const Store::AccountMismatch& phase) const {
            return mismatch(phase.maskedEmail, signedInEmail);
        }
        InvitationScreen operator()(const Store::Accepting&) const {
            return progress("invitation-accepting", QObject::tr("Joining the workspace…"));
        }
        // An empty workspace name gets a title of its own, since "Welcome to %1" would end in
        // nothing. There are no buttons: the trigger methods ignore this phase.
        InvitationScreen operator()(const Store::Accepted& phase) const {
            return panel("invitation-accepted", "checkmark.circle",
                         phase.workspaceName.empty()
                             ? QObject::tr("You're in")
                             : QObject::tr("Welcome to %1").arg(toQString(phase.workspaceName)),
                         QObject::tr("Your membership is active. Opening the workspace…"));
        }
        InvitationScreen operator()(const Store::Declining&) const {
            return progress("invitation-declining", QObject::tr("Declining…"));
        }
        InvitationScreen operator()(const Store::Declined&) const {
            return withClose(
                panel("invitation-declined", "hand.raised", QObject::tr("Invitation declined"),
                      QObject::tr("We let the workspace know. You can be invited again later.")));
        }
        InvitationScreen operator()(const Store::Unavailable&) const {
            return withClose(panel("invitation-unavailable", "envelope.badge.shield.half.filled",
                                   QObject::tr("This invitation isn't available"),
                                   QObject::tr("It may have expired or already been used. Ask "
                                               "the person who invited you to send a new one.")));
        }
        InvitationScreen operator()(const Store::Failed& phase) const {
            auto screen = panel("invitation-failed", "wifi.exclamationmark",
                                QObject::tr("Couldn't open your invitation"),
                                toQString(phase.error.neutralMessage()));
            screen.primaryTitle = QObject::tr("Try again");
            screen.secondaryTitle = QObject::tr("Close");
            return screen;
        }
    };
    return std::visit(Visitor{signedInEmail, locale}, phase);
}

InvitationAcceptanceViewModel::InvitationAcceptanceViewModel(QObject* parent) : QObject(parent) {
    // Registered once, before there is a store; attach relies on it and adds no handler itself.
    bridge_.on(InvitationAcceptanceAspect::phase, [this] { update(); });
}

InvitationAcceptanceViewModel::~InvitationAcceptanceViewModel() = default;

// `store` must not be null, as it is dereferenced at once. The bridge lets go first, while store_
// still holds the previous store, if there was one. The closing update picks up a phase the store
// already had before it was attached.
void InvitationAcceptanceViewModel::attach(std::shared_ptr<InvitationAcceptanceStore> store) {
    bridge_.detach();
    store_ = std::move(store);
    bridge_.attach(*store_);
    update();
}

void InvitationAcceptanceViewModel::setGateOpen(bool open) {
    if (gateOpen_ == open)
        return;
    gateOpen_ = open;
    update();
}

void InvitationAcceptanceViewModel::setSignedInEmail(std::optional<std::string> email) {
    // An identity without an address shows no "signed in as" line.
    if (email && email->empty())
        email.reset();
    // Compared after the reset above, so an empty address following none counts as no change and
    // builds no screen.
    if (signedInEmail_ == email)
        return;
    signedInEmail_ = std::move(email);
    update();
}

bool InvitationAcceptanceViewModel::isPresenting() const {
    return presenting_;
}

void InvitationAcceptanceViewModel::update() {
    // The screen is built even while the gate is closed, so its content is ready when the gate
    // opens. Without a store it is the blank default.
    InvitationScreen next =
        store_ ? InvitationScreen::forPhase(store_->phase(), signedInEmail_) : InvitationScreen{};
    const bool presenting = gateOpen_ && store_ && store_->isPresenting();
    // Must be worked out before the move below empties `next`.
    const bool screenMoved = !(next == screen_);
    screen_ = std::move(next);
    if (screenMoved)
        emit screenChanged();
    // Announced after the screen, so an overlay that appears already has its new content. Both
    // fields are set before their own signal, so a handler reading back gets the new value.
    if (presenting != presenting_) {
        presenting_ = presenting;
        emit presentingChanged();
    }
}

void InvitationAcceptanceViewModel::triggerPrimary() {
    // presenting_ covers the gate too, so a press that arrives while the overlay is hidden never
    // reaches the store.
    if (!store_ || !presenting_)
        return;
    // At most one branch runs, so the phase is not tested again after a store call that may have
    // changed it. Phases without a branch ignore the press.
    const auto& phase = store_->phase();
    if (std::holds_alternative<Store::Review>(phase))
        store_->accept();
    else if (std::holds_alternative<Store::AccountMismatch>(phase))
        store_->requestAccountSwitch();
    else if (std::holds_alternative<Store::Failed>(phase))
        store_->retry();
    else if (std::holds_alternative<Store::Declined>(phase) ||
             std::holds_alternative<Store::Unavailable>(phase))
        close();
}

void InvitationAcceptanceViewModel::triggerSecondary() {
    if (!store_ || !presenting_)
        return;
    const auto& phase = store_->phase();
    // Declining works from both screens: someone signed in with another account can turn the
    // invitation down without switching.
    if (std::holds_alternative<Store::Review>(phase) ||
        std::holds_alternative<Store::AccountMismatch>(phase))
        store_->decline();
    else if (std::holds_alternative<Store::Failed>(phase))
        close();
}

// Does not check store_ itself; both callers have done so.
void InvitationAcceptanceViewModel::close() {
    // The window passes no dismiss action: clearing the store ends the overlay.
    store_->clear();
}

}  // namespace velnor
