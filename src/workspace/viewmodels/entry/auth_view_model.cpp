/*
 * Turns the auth store's phase into the text and flags a sign-in view binds to, and passes the
 * user's actions back to the store. The answers are computed from the store on each read, so the
 * signals only tell the view to read again. The store may arrive later through attach(); until
 * then the getters that depend on it answer empty or false. Each action on the store first checks
 * the condition behind its control, so a late press does nothing.
 */
#include "workspace/viewmodels/entry/auth_view_model.h"

#include <utility>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using Kind = AuthPhase::Kind;

}  // namespace

AuthViewModel::AuthViewModel(std::shared_ptr<AuthStore> store, QObject* parent) : QObject(parent) {
    // A new phase can alter the name, the text and the availability flags; the browser flow
    // affects only the text and whether the demo is enabled.
    bridge_.on(AuthStoreAspect::phase, this, &AuthViewModel::phaseChanged,
               &AuthViewModel::messageChanged, &AuthViewModel::availabilityChanged);
    bridge_.on(AuthStoreAspect::browserFlow, this, &AuthViewModel::messageChanged,
               &AuthViewModel::availabilityChanged);
    attach(std::move(store));
}

void AuthViewModel::attach(std::shared_ptr<AuthStore> store) {
    // The first store given is kept for good. Null is allowed and ignored, so the constructor can
    // run without one.
    if (store_ || !store)
        return;
    store_ = std::move(store);
    bridge_.attach(*store_);
    // Until now the getters answered for no store, so the view has to read everything again
    // although the store itself did not change.
    emit phaseChanged();
    emit messageChanged();
    emit availabilityChanged();
}

AuthViewModel::~AuthViewModel() = default;

QString AuthViewModel::phase() const {
    if (!store_)
        return {};
    switch (store_->phase().kind) {
        case Kind::signedOut:
            return QStringLiteral("signedOut");
        case Kind::signingIn:
            return QStringLiteral("signingIn");
        case Kind::signedIn:
            return QStringLiteral("signedIn");
        case Kind::failed:
            return QStringLiteral("failed");
        case Kind::blocked:
            return QStringLiteral("blocked");
    }
    return {};
}

QString AuthViewModel::message() const {
    if (!store_)
        return {};
    const AuthPhase& phase = store_->phase();
    switch (phase.kind) {
        case Kind::signedOut:
            // Without a configuration, signedOut also covers a demo entered with no name; only
            // enteredUnnamedDemo_ tells that from not having started.
            if (store_->configuration())
                return tr("Sign in to continue.");
            return enteredUnnamedDemo_ ? tr("Working locally, without an account.")
                                       : tr("Sign-in isn't set up on this build. The local demo "
                                            "works without an account.");
        case Kind::signingIn:
            // One phase covers two waits: for the user in the browser, and for a saved session.
            return store_->isBrowserFlowActive()
                       ? tr("Finish signing in with Google in your browser.")
                       : tr("Checking for your saved session…");
        case Kind::signedIn: {
            const auto& identity = phase.identity;
            QString name = identity ? toQString(identity->displayName) : QString();
            // A display name of blanks alone counts as missing, and the email stands in for it.
            if (name.trimmed().isEmpty() && identity)
                name = toQString(identity->email);
            return store_->isLocalDemoIdentity() ? tr("Signed in as %1 (local demo).").arg(name)
                                                 : tr("Signed in as %1.").arg(name);
        }
        case Kind::failed:
            return toQString(phase.message);
        case Kind::blocked:
            return tr("Sign-in isn't available on this build. Support code: %1")
                .arg(toQString(phase.supportCode));
    }
    return {};
}

bool AuthViewModel::messageIsError() const {
    if (!store_)
        return false;
    const Kind kind = store_->phase().kind;
    return kind == Kind::failed || kind == Kind::blocked;
}

bool AuthViewModel::busy() const {
    if (!store_)
        return false;
    return store_->phase().kind == Kind::signingIn;
}

bool AuthViewModel::signedIn() const {
    if (!store_)
        return false;
    return store_->phase().kind == Kind::signedIn;
}

bool AuthViewModel::signInAvailable() const {
    if (!store_)
        return false;
    return store_->configuration().has_value();
}

bool AuthViewModel::signInEnabled() const {
    if (!store_)
        return false;
    const Kind kind = store_->phase().kind;
    // A failed attempt can be tried again; while signingIn or signedIn a second start is refused.
    return signInAvailable() && (kind == Kind::signedOut || kind == Kind::failed);
}

bool AuthViewModel::localDemoAvailable() const {
    if (!store_)
        return false;
    const Kind kind = store_->phase().kind;
    return kind != Kind::signedIn && kind != Kind::blocked;
}

bool AuthViewModel::localDemoEnabled() const {
    if (!store_)
        return false;
    // While a saved session is being restored it may come back any moment; a browser sign-in, on
    // the other hand, can hang for minutes, and the demo ends it.
    const bool restoring =
        store_->phase().kind == Kind::signingIn && !store_->isBrowserFlowActive();
    // In signingIn the demo stays available in both cases, but it is enabled only while the
    // browser flow is active.
    return localDemoAvailable() && !restoring;
}

bool AuthViewModel::signOutAvailable() const {
    return signedIn();
}

void AuthViewModel::setDemoName(const QString& name) {
    // Stops a two-way binding from signalling back and forth over the same text.
    if (name == demoName_)
        return;
    demoName_ = name;
    emit demoNameChanged();
}

void AuthViewModel::signIn() {
    if (!signInEnabled())
        return;
    // Cleared before the call, so a message read while the store changes phase no longer speaks of
    // the demo.
    enteredUnnamedDemo_ = false;
    store_->continueWithGoogle();
}

void AuthViewModel::enterLocalDemo() {
    if (!localDemoEnabled())
        return;
    // Noted beforehand, because entering the demo can change the configuration.
    const bool hadConfiguration = store_->configuration().has_value();
    const QString name = demoName_.trimmed();
    if (name.isEmpty()) {
        store_->enterDemoWorkspace();
        // The message depends on this flag, so it is announced only when the flag turns true;
        // entering unnamed again changes nothing.
        if (!std::exchange(enteredUnnamedDemo_, true))
            emit messageChanged();
    } else {
        // Splits at the first whitespace. "A  B C" splits at 1 into "A" and "B C"; a single word
        // leaves the second part empty. As name is trimmed, the first part is never empty.
        qsizetype split = 0;
        while (split < name.size() && !name.at(split).isSpace())
            ++split;
        store_->enterDemoWorkspace(name.left(split).toStdString(),
                                   name.mid(split).trimmed().toStdString());
    }
    // Neither watched aspect stands for the configuration, so a change is found by comparing and
    // announced by hand.
    if (store_->configuration().has_value() != hadConfiguration)
        announceConfigurationChange();
}

void AuthViewModel::signOut() {
    if (!signOutAvailable())
        return;
    enteredUnnamedDemo_ = false;
    // Read before signOut(), which ends the identity it asks about.
    const bool leavingDemo = store_->isLocalDemoIdentity();
    store_->signOut();
    // The demo set the configuration aside; leaving it offers this build's sign-in again.
    if (leavingDemo)
        store_->retryConfigurationResolution();
}

// phaseChanged is not needed: phase() does not read the configuration, while message() and
// signInAvailable() do.
void AuthViewModel::announceConfigurationChange() {
    emit messageChanged();
    emit availabilityChanged();
}

}  // namespace velnor
