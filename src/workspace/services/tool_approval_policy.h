#pragma once

#include <QObject>
#include <QString>

namespace velnor {

// Whether an agent's tool call is put to the user, and in which words. The composer's approval
// mode implements it.
class ToolApprovalPolicy : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    virtual bool requiresConfirmation(const QString& toolName) const = 0;
    virtual QString confirmationMessage(const QString& toolName,
                                        const QString& arguments) const = 0;
};

}  // namespace velnor
