#pragma once

// The form that names a new workspace and asks its host to create it. It owns the typed name and
// the create attempt with its idempotency key: a retry of the same attempt re-sends the same key,
// and a real change of the name starts a new attempt with a new key. It never calls the backend;
// it hands a finished submission to `onCreate` and learns how the request went only through the
// host's `setPending` and `setFailure`.
//
// Keyboard: the name field takes the focus when the form appears and again when a new failure is
// announced; Return in the field submits; Tab reaches the create button, the recovery button and
// "Cancel". The form has no Escape of its own: that is its host's exit.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/tenancy/create_workspace_input.h"
#include "core/tenancy/workspace_access_error.h"
#include "core/tenancy/workspace_access_presentation.h"
#include "core/tenancy/workspace_create_attempt.h"

namespace velnor {

class WorkspaceCreateFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace entry view model provides the create form.")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString namePlaceholder READ namePlaceholder CONSTANT)
    Q_PROPERTY(QString nameAccessibleName READ namePlaceholder CONSTANT)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)
    Q_PROPERTY(bool isPending READ isPending NOTIFY formChanged)
    Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY formChanged)
    Q_PROPERTY(double submitOpacity READ submitOpacity NOTIFY formChanged)
    Q_PROPERTY(QString submitAccessibleName READ submitAccessibleName CONSTANT)
    Q_PROPERTY(QString submitAccessibleValue READ submitAccessibleValue NOTIFY formChanged)
    Q_PROPERTY(QString submitHint READ submitHint NOTIFY formChanged)
    Q_PROPERTY(bool hasCancel READ hasCancel NOTIFY formChanged)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)
    Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY formChanged)
    Q_PROPERTY(QString cancelHint READ cancelHint NOTIFY formChanged)
    Q_PROPERTY(bool failureVisible READ failureVisible NOTIFY formChanged)
    Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY formChanged)
    Q_PROPERTY(QString failureSymbol READ failureSymbol NOTIFY formChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY formChanged)
    Q_PROPERTY(QString failureReference READ failureReference NOTIFY formChanged)
    Q_PROPERTY(QString failureAnnouncement READ failureAnnouncement NOTIFY formChanged)
    Q_PROPERTY(QString recoveryTitle READ recoveryTitle NOTIFY formChanged)
    // What assistive technology was last told ("Creating workspace…", a failure's announcement).
    Q_PROPERTY(QString announcement READ announcement NOTIFY announced)

  public:
    using CreateAction = std::function<void(const CreateWorkspaceInput&, const std::string&)>;
    using KeyMaker = WorkspaceCreateAttempt::KeyFunction;

    // `onCancel` empty: the form has no "Cancel". `makeKey`: the idempotency keys (tests pin it).
    WorkspaceCreateFormViewModel(CreateAction onCreate, std::function<void()> onCancel,
                                 KeyMaker makeKey = WorkspaceIdempotencyKey::make,
                                 QObject* parent = nullptr);

    // Host inputs. Changes after the first value run the form's reactions (announcements, the
    // outcome of the attempt); the first value is taken as it is.
    void setCreateAvailable(bool available);
    void setPending(bool pending);
    void setFailure(const std::optional<WorkspaceAccessError>& failure);
    // The form as it is when it comes up anew: empty name, a fresh attempt, nothing remembered,
    // the host's current values taken as they are.
    void reset(bool pending, const std::optional<WorkspaceAccessError>& failure);

    QString heading() const;
    QString subtitle() const;
    QString name() const { return name_; }
    void setName(const QString& name);
    QString namePlaceholder() const;
    bool canSubmit() const;
    bool isPending() const { return pending_; }
    QString submitTitle() const;
    double submitOpacity() const { return canSubmit() ? 1.0 : 0.5; }
    QString submitAccessibleName() const;
    QString submitAccessibleValue() const;
    QString submitHint() const;
    bool hasCancel() const { return static_cast<bool>(onCancel_); }
    QString cancelTitle() const;
    bool cancelEnabled() const { return hasCancel() && !pending_; }
    QString cancelHint() const;
    bool failureVisible() const { return visibleFailure().has_value(); }
    QString failureTitle() const;
    QString failureSymbol() const;
    QString failureMessage() const;
    QString failureReference() const;
    QString failureAnnouncement() const;
    // Empty: no recovery button.
    QString recoveryTitle() const;
    QString announcement() const { return announcement_; }

    const WorkspaceCreateAttempt& attempt() const { return attempt_; }

    Q_INVOKABLE void submit();
    Q_INVOKABLE void performRecovery();
    Q_INVOKABLE void cancel();

  signals:
    void formChanged();
    void announced();
    // The name field should take the keyboard focus.
    void focusNameRequested();

  private:
    std::optional<WorkspaceAccessError> visibleFailure() const;
    std::optional<WorkspaceAccessPresentation> presentation() const;
    std::string trimmedName() const;
    bool trimmedNameInRange() const;
    void announce(const QString& text);

    CreateAction onCreate_;
    std::function<void()> onCancel_;
    KeyMaker makeKey_;
    bool createAvailable_ = true;
    bool pending_ = false;
    std::optional<WorkspaceAccessError> failure_;
    QString name_;
    WorkspaceCreateAttempt attempt_{""};
    std::optional<std::string> failedSubmissionName_;
    std::optional<WorkspaceAccessError> announcedFailure_;
    QString announcement_;
};

}  // namespace velnor
