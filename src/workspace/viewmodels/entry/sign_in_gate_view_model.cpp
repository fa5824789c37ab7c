/*
 * Keeps the sign-in form's local state and merges it with the sign-in store's phase into what the
 * gate displays. Typed text and the name prompt live here, while progress and failures are read
 * from the store on demand, so every store change is passed on as signals that make QML read
 * again. There are two ways through: the Google button calls the store directly, while the e-mail
 * field only compares its text with the product word, opens the name prompt and then enters the
 * demo through the store. The store may arrive late, so methods that use it must allow for null
 * until attach() has run. When the phase becomes signedIn, the form is emptied for its next
 * showing.
 */
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"

#include <utility>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

namespace {

using Kind = AuthPhase::Kind;

// Components are fractions from 0 to 1, so 0.067 is about 17 of 255. The casts are explicit
// because fromRgbF takes floats in Qt 6.
QColor rgb(double red, double green, double blue) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue));
}

}  // namespace

SignInGateViewModel::SignInGateViewModel(std::shared_ptr<AuthStore> auth, QObject* parent)
    : QObject(parent) {
    // Uses auth_ unchecked: the bridge is attached only after attach() has set it. reset() runs
    // before the signals, so QML reads the emptied form, and feedbackChanged also covers the
    // feedback line that reset() clears without a signal.
    bridge_.on(AuthStoreAspect::phase, [this] {
        // Once signed in the gate is gone; shown again, it starts afresh.
        if (auth_->phase().kind == Kind::signedIn)
            reset();
        emit storeChanged();
        emit feedbackChanged();
    });
    // The browser flow changes both the e-mail button's title and the signing-in line, hence two
    // signals.
    bridge_.on(AuthStoreAspect::browserFlow, this, &SignInGateViewModel::storeChanged,
               &SignInGateViewModel::feedbackChanged);
    // Comes after the handlers are registered, so they are in place before the bridge observes a
    // store. A null store is accepted and leaves the gate waiting.
    attach(std::move(auth));
}

void SignInGateViewModel::attach(std::shared_ptr<AuthStore> auth) {
    // Only the first non-null store is taken; later calls change nothing.
    if (auth_ || !auth)
        return;
    auth_ = std::move(auth);
    bridge_.attach(*auth_);
    // Sent even though the store itself has not changed: having one at all can enable the Google
    // button and bring in the store's own feedback.
    emit storeChanged();
    emit feedbackChanged();
}

SignInGateViewModel::~SignInGateViewModel() = default;

QString SignInGateViewModel::title() const {
    return isNamePrompt_ ? tr("What should we call you?") : tr("Welcome to Velnor");
}

QString SignInGateViewModel::subtitle() const {
    return isNamePrompt_ ? tr("Velnor uses your name for your profile circle and your agents.")
                         : tr("AI-Native Operating System");
}

QString SignInGateViewModel::logoAccessibleName() const {
    return tr("Velnor");
}

QString SignInGateViewModel::googleButtonTitle() const {
    return tr("Continue with Google");
}

bool SignInGateViewModel::isSigningIn() const {
    return auth_ && auth_->phase().kind == Kind::signingIn;
}

bool SignInGateViewModel::googleEnabled() const {
    // Needs a store, unlike emailContinueEnabled(), which stays true without one because the name
    // prompt opens without it.
    return auth_ && !isSigningIn();
}

QString SignInGateViewModel::dividerText() const {
    return tr("OR");
}

void SignInGateViewModel::setEmail(const QString& email) {
    // Stops a two-way binding from echoing the same text back and clearing the feedback for no
    // change.
    if (email == email_)
        return;
    email_ = email;
    emit emailChanged();
    // Editing withdraws the gate's own complaint about the previous text. A failure reported by
    // the store stays visible, because resolvedFeedback() ranks it higher.
    setFeedback(std::nullopt);
}

QString SignInGateViewModel::emailPlaceholder() const {
    return tr("Type \"Velnor\" to Enter");
}

QString SignInGateViewModel::emailAccessibleName() const {
    return tr("Type Velnor to enter the local demo");
}

QString SignInGateViewModel::emailContinueTitle() const {
    return auth_ && auth_->isBrowserFlowActive() ? tr("Sending link...") : tr("Continue");
}

bool SignInGateViewModel::emailContinueEnabled() const {
    return !isSigningIn();
}

double SignInGateViewModel::emailContinueOpacity() const {
    return isSigningIn() ? 0.6 : 1.0;
}

void SignInGateViewModel::setFirstName(const QString& name) {
    if (name == firstName_)
        return;
    firstName_ = name;
    emit namesChanged();
}

void SignInGateViewModel::setLastName(const QString& name) {
    if (name == lastName_)
        return;
    lastName_ = name;
    emit namesChanged();
}

QString SignInGateViewModel::firstNamePrompt() const {
    return QStringLiteral("First name");
}

QString SignInGateViewModel::lastNamePrompt() const {
    return QStringLiteral("Last name");
}

QString SignInGateViewModel::nameContinueTitle() const {
    return tr("Continue");
}

bool SignInGateViewModel::canEnterDemo() const {
    // A name of only spaces counts as empty. The check trims a copy, so the field keeps what was
    // typed.
    return !firstName_.trimmed().isEmpty();
}

double SignInGateViewModel::nameContinueBackgroundOpacity() const {
    return canEnterDemo() ? 1.0 : 0.4;
}

std::optional<SignInGateViewModel::Feedback> SignInGateViewModel::resolvedFeedback() const {
    if (!auth_)
        return feedback_;
    // The store's state comes first; the gate's own line shows again once the phase moves on.
    const AuthPhase& phase = auth_->phase();
    // A failed phase hides the gate's own line without erasing it; feedback_ is still there when
    // the phase changes.
    if (phase.kind == Kind::failed)
        return Feedback{true, toQString(phase.message)};
    // signingIn without an active browser flow is reported as a session check, so the text depends
    // on both store aspects.
    if (phase.kind == Kind::signingIn)
        return Feedback{false, auth_->isBrowserFlowActive()
                                   ? QStringLiteral("Redirecting to Google...")
                                   : QStringLiteral("Checking session...")};
    return feedback_;
}

void SignInGateViewModel::setFeedback(std::optional<Feedback> feedback) {
    // Equality compares the text and the error flag, so submitting the same wrong word twice
    // signals only once.
    if (feedback == feedback_)
        return;
    feedback_ = std::move(feedback);
    emit feedbackChanged();
}

QString SignInGateViewModel::feedbackText() const {
    const auto feedback = resolvedFeedback();
    return feedback ? feedback->text : QString();
}

bool SignInGateViewModel::feedbackIsError() const {
    const auto feedback = resolvedFeedback();
    return feedback && feedback->isError;
}

QColor SignInGateViewModel::feedbackColor() const {
    // Without feedback this gives the subtitle colour, so the property always has a usable value.
    return feedbackIsError() ? errorColor() : subtitleColor();
}

QColor SignInGateViewModel::pageColor() const {
    return rgb(0.067, 0.067, 0.067);
}
QColor SignInGateViewModel::titleColor() const {
    return rgb(1, 1, 1);
}
QColor SignInGateViewModel::subtitleColor() const {
    return rgb(0.533, 0.533, 0.533);
}
QColor SignInGateViewModel::dividerLineColor() const {
    return rgb(0.145, 0.145, 0.145);
}
QColor SignInGateViewModel::dividerTextColor() const {
    return rgb(0.467, 0.467, 0.467);
}
QColor SignInGateViewModel::fieldColor() const {
    return rgb(0.141, 0.141, 0.141);
}
QColor SignInGateViewModel::fieldTextColor() const {
    return rgb(0.957, 0.957, 0.957);
}
QColor SignInGateViewModel::googleMarkColor() const {
    return rgb(0.6, 0.6, 0.6);
}
QColor SignInGateViewModel::placeholderColor() const {
    return rgb(0.6, 0.6, 0.6);
}
QColor SignInGateViewModel::errorColor() const {
    return rgb(1.0, 0.4, 0.502);
}
QColor SignInGateViewModel::lightButtonColor() const {
    return rgb(1, 1, 1);
}
QColor SignInGateViewModel::lightButtonTextColor() const {
    return rgb(0, 0, 0);
}
QColor SignInGateViewModel::focusRingColor() const {
    return rgb(0.561, 0.784, 0.902);
}

// Built from the colour getters, so palette changes carry over by themselves; a text moved to
// another surface needs its pair changed here.
std::vector<TextSurfacePair> SignInGateViewModel::textSurfacePairs() const {
    return {
        {QStringLiteral("title on the page"), titleColor(), pageColor()},
        {QStringLiteral("subtitle and status on the page"), subtitleColor(), pageColor()},
        {QStringLiteral("error on the page"), errorColor(), pageColor()},
        {QStringLiteral("Google button title"), lightButtonTextColor(), lightButtonColor()},
        {QStringLiteral("typed text in a field"), fieldTextColor(), fieldColor()},
        {QStringLiteral("placeholder in a field"), placeholderColor(), fieldColor()},
        {QStringLiteral("e-mail Continue title"), titleColor(), fieldColor()},
        {QStringLiteral("name Continue title"), lightButtonTextColor(), lightButtonColor()},
        // The divider's word is decoration, hidden from assistive technology; the gate keeps its
        // fixed design there.
        {QStringLiteral("divider word on the page"), dividerTextColor(), pageColor(), true},
    };
}

void SignInGateViewModel::signInWithGoogle() {
    // Also guarantees that auth_ is set for the call below, and ignores a second press while a
    // sign-in is running.
    if (!googleEnabled())
        return;
    // Cleared before the store is called, so an old complaint about the e-mail text does not
    // reappear if the attempt ends without a failure.
    setFeedback(std::nullopt);
    auth_->continueWithGoogle();
}

void SignInGateViewModel::submitEmail() {
    // Also while a Google sign-in is pending: the demo ends it.
    if (isNamePrompt_)
        return;
    // Surrounding spaces and letter case are ignored: " VELNOR " opens the prompt, "velnor1" gets
    // the error line. The field's text itself is not altered.
    if (email_.trimmed().compare(QStringLiteral("velnor"), Qt::CaseInsensitive) == 0) {
        setFeedback(std::nullopt);
        isNamePrompt_ = true;
        emit formChanged();
        return;
    }
    setFeedback(
        Feedback{true, QStringLiteral("Type \"Velnor\" to enter, or continue with Google.")});
}

void SignInGateViewModel::submitName() {
    // Return in a field can arrive while the button is disabled, so its condition is repeated
    // here. Without a store the submission is dropped and the prompt stays up with the names
    // intact.
    if (!isNamePrompt_ || !canEnterDemo() || !auth_)
        return;
    // As typed: the store trims. Entering the demo ends a pending Google sign-in there.
    auth_->enterDemoWorkspace(firstName_.toStdString(), lastName_.toStdString());
}

// Each flag is taken before its field is cleared, and signals go out only after everything is
// empty, so a listener never sees a half-cleared form. Fields that were already empty send
// nothing.
void SignInGateViewModel::reset() {
    const bool formMoved = isNamePrompt_;
    isNamePrompt_ = false;
    const bool namesMoved = !firstName_.isEmpty() || !lastName_.isEmpty();
    firstName_.clear();
    lastName_.clear();
    const bool emailMoved = !email_.isEmpty();
    email_.clear();
    // Bypasses setFeedback() and sends no signal; the caller must emit feedbackChanged, as the
    // phase handler does.
    feedback_.reset();
    if (formMoved)
        emit formChanged();
    if (namesMoved)
        emit namesChanged();
    if (emailMoved)
        emit emailChanged();
}

}  // namespace velnor
