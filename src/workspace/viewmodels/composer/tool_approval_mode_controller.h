#pragma once

// The approval mode the user picked in the composer, held for the running application. The
// composer writes it; the approval prompt reads it at every confirmation. Every launch starts in
// "ask for approval": the mode is never stored. The composition root owns the one instance and
// hands it to the views that need it, so it is no QML-creatable type.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include "workspace/services/tool_approval_policy.h"

namespace velnor {

// Declared, not included: the runtime header's free function `detail` would clash, in the QML type
// registrations, with the `detail` namespace other view models' headers bring in.
enum class AgentToolApprovalMode;

class ToolApprovalModeController : public ToolApprovalPolicy {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the one approval-mode controller.")
    Q_PROPERTY(QString mode READ modeName WRITE setModeName NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(QString compactTitle READ compactTitle NOTIFY modeChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY modeChanged)
    // The chip's symbol: a raised hand, a checked shield, or a shield with a warning sign.
    Q_PROPERTY(QString symbol READ symbol NOTIFY modeChanged)
    Q_PROPERTY(QStringList modes READ modes CONSTANT)

  public:
    explicit ToolApprovalModeController(QObject* parent = nullptr);

    AgentToolApprovalMode mode() const { return mode_; }
    // Notifies only when the mode really changes.
    void setMode(AgentToolApprovalMode mode);

    QString modeName() const;
    // Unknown names are ignored.
    void setModeName(const QString& name);
    QString title() const;
    QString compactTitle() const;
    QString detail() const;
    QString symbol() const;
    // The raw values of every mode, in menu order.
    QStringList modes() const;

    Q_INVOKABLE QString titleOf(const QString& mode) const;
    Q_INVOKABLE QString detailOf(const QString& mode) const;
    // Whether a call of this tool is put to the user in the current mode.
    Q_INVOKABLE bool requiresConfirmation(const QString& toolName) const override;
    Q_INVOKABLE QString confirmationMessage(const QString& toolName,
                                            const QString& arguments) const override;

  signals:
    void modeChanged();

  private:
    AgentToolApprovalMode mode_;
};

}  // namespace velnor
