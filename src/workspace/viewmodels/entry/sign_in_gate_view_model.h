#pragma once

// The sign-in gate: Google sign-in, or the local demo entered by typing the product word "Velnor"
// and then a first name. The gate keeps only its form (the e-mail text, the name fields, its own
// feedback line and whether the name prompt is up); everything about signing in lives in the
// sign-in store, which it observes. It is drawn in a fixed dark design of its own that does not
// follow the appearance.
//
// Keyboard: the e-mail field has the focus when the gate appears, and the first-name field once
// the name prompt replaces the e-mail form (the field that had the focus is gone). Tab walks the
// Google button, the e-mail field and its Continue button, or the two name fields and their
// Continue button; Return in a field submits its form, Return and Space press the focused button.
// Nothing here can be dismissed: Escape does nothing.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "core/stores/auth_store.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/entry/entry_appearance.h"

namespace velnor {

class SignInGateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the sign-in gate's view model.")
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY formChanged)
    Q_PROPERTY(bool isNamePrompt READ isNamePrompt NOTIFY formChanged)
    // The logo's resource, drawn as a template image (its alpha, in white).
    Q_PROPERTY(QString logoResourceName READ logoResourceName CONSTANT)
    Q_PROPERTY(QString logoAccessibleName READ logoAccessibleName CONSTANT)

    Q_PROPERTY(QString googleButtonTitle READ googleButtonTitle CONSTANT)
    Q_PROPERTY(bool googleEnabled READ googleEnabled NOTIFY storeChanged)
    Q_PROPERTY(QString dividerText READ dividerText CONSTANT)

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString emailPlaceholder READ emailPlaceholder CONSTANT)
    Q_PROPERTY(bool emailShowsPlaceholder READ emailShowsPlaceholder NOTIFY emailChanged)
    Q_PROPERTY(QString emailAccessibleName READ emailAccessibleName CONSTANT)
    Q_PROPERTY(QString emailContinueTitle READ emailContinueTitle NOTIFY storeChanged)
    Q_PROPERTY(bool emailContinueEnabled READ emailContinueEnabled NOTIFY storeChanged)
    Q_PROPERTY(double emailContinueOpacity READ emailContinueOpacity NOTIFY storeChanged)

    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY namesChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY namesChanged)
    Q_PROPERTY(QString firstNamePrompt READ firstNamePrompt CONSTANT)
    Q_PROPERTY(QString lastNamePrompt READ lastNamePrompt CONSTANT)
    Q_PROPERTY(QString nameContinueTitle READ nameContinueTitle CONSTANT)
    Q_PROPERTY(bool nameContinueEnabled READ canEnterDemo NOTIFY namesChanged)
    Q_PROPERTY(
        double nameContinueBackgroundOpacity READ nameContinueBackgroundOpacity NOTIFY namesChanged)

    Q_PROPERTY(bool hasFeedback READ hasFeedback NOTIFY feedbackChanged)
    Q_PROPERTY(QString feedbackText READ feedbackText NOTIFY feedbackChanged)
    Q_PROPERTY(bool feedbackIsError READ feedbackIsError NOTIFY feedbackChanged)
    Q_PROPERTY(QColor feedbackColor READ feedbackColor NOTIFY feedbackChanged)

    // The fixed dark palette, the same in either appearance.
    Q_PROPERTY(QColor pageColor READ pageColor CONSTANT)
    Q_PROPERTY(QColor titleColor READ titleColor CONSTANT)
    Q_PROPERTY(QColor subtitleColor READ subtitleColor CONSTANT)
    Q_PROPERTY(QColor dividerLineColor READ dividerLineColor CONSTANT)
    Q_PROPERTY(QColor dividerTextColor READ dividerTextColor CONSTANT)
    Q_PROPERTY(QColor fieldColor READ fieldColor CONSTANT)
    Q_PROPERTY(QColor fieldTextColor READ fieldTextColor CONSTANT)
    Q_PROPERTY(QColor placeholderColor READ placeholderColor CONSTANT)
    Q_PROPERTY(QColor errorColor READ errorColor CONSTANT)
    Q_PROPERTY(QColor lightButtonColor READ lightButtonColor CONSTANT)
    Q_PROPERTY(QColor lightButtonTextColor READ lightButtonTextColor CONSTANT)
    Q_PROPERTY(QColor googleMarkColor READ googleMarkColor CONSTANT)
    Q_PROPERTY(QColor focusRingColor READ focusRingColor CONSTANT)

  public:
    // `auth` is null while this build waits for its version check; attach hands it over.
    explicit SignInGateViewModel(std::shared_ptr<AuthStore> auth, QObject* parent = nullptr);
    void attach(std::shared_ptr<AuthStore> auth);
    ~SignInGateViewModel() override;

    QString title() const;
    QString subtitle() const;
    bool isNamePrompt() const { return isNamePrompt_; }
    QString logoResourceName() const { return QStringLiteral("velnor-v-logo"); }
    // The letter G of Google sign-in is drawn in this grey.
    QColor googleMarkColor() const;
    QString logoAccessibleName() const;

    QString googleButtonTitle() const;
    bool googleEnabled() const;
    QString dividerText() const;

    QString email() const { return email_; }
    void setEmail(const QString& email);
    QString emailPlaceholder() const;
    bool emailShowsPlaceholder() const { return email_.isEmpty(); }
    QString emailAccessibleName() const;
    QString emailContinueTitle() const;
    bool emailContinueEnabled() const;
    double emailContinueOpacity() const;

    QString firstName() const { return firstName_; }
    void setFirstName(const QString& name);
    QString lastName() const { return lastName_; }
    void setLastName(const QString& name);
    QString firstNamePrompt() const;
    QString lastNamePrompt() const;
    QString nameContinueTitle() const;
    // The first name, trimmed, is not empty. The last name is never required.
    bool canEnterDemo() const;
    double nameContinueBackgroundOpacity() const;

    bool hasFeedback() const { return resolvedFeedback().has_value(); }
    QString feedbackText() const;
    bool feedbackIsError() const;
    QColor feedbackColor() const;

    QColor pageColor() const;
    QColor titleColor() const;
    QColor subtitleColor() const;
    QColor dividerLineColor() const;
    QColor dividerTextColor() const;
    QColor fieldColor() const;
    QColor fieldTextColor() const;
    QColor placeholderColor() const;
    QColor errorColor() const;
    QColor lightButtonColor() const;
    QColor lightButtonTextColor() const;
    QColor focusRingColor() const;

    // Every text of the gate over the surface it is drawn on (the same in either appearance).
    std::vector<TextSurfacePair> textSurfacePairs() const;

    // The Google button.
    Q_INVOKABLE void signInWithGoogle();
    // Return in the e-mail field and its Continue button: the product word opens the name prompt.
    Q_INVOKABLE void submitEmail();
    // Return in a name field and the name prompt's Continue button: enters the local demo.
    Q_INVOKABLE void submitName();

  signals:
    void formChanged();
    void storeChanged();
    void emailChanged();
    void namesChanged();
    void feedbackChanged();

  private:
    struct Feedback {
        bool isError = false;
        QString text;
        bool operator==(const Feedback&) const = default;
    };

    std::optional<Feedback> resolvedFeedback() const;
    void setFeedback(std::optional<Feedback> feedback);
    bool isSigningIn() const;
    // Back to the empty e-mail form, as when the gate is first shown.
    void reset();

    std::shared_ptr<AuthStore> auth_;
    StoreBridge<AuthStoreAspect> bridge_;
    QString email_;
    std::optional<Feedback> feedback_;
    bool isNamePrompt_ = false;
    QString firstName_;
    QString lastName_;
};

}  // namespace velnor
