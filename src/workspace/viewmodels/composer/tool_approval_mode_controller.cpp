/*
 * Keeps one approval mode and answers from it with names, display text and the decision whether a
 * tool call needs confirming. Views address modes by their raw-value strings, which are converted
 * to the enum on the way in and back on the way out. The texts and decisions themselves come from
 * free functions and policy classes of the runtime.
 */
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"

#include "core/services/runtime/agent_tool_approval.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

ToolApprovalModeController::ToolApprovalModeController(QObject* parent)
    : ToolApprovalPolicy(parent), mode_(AgentToolApprovalMode::askForApproval) {}

void ToolApprovalModeController::setMode(AgentToolApprovalMode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged();
}

QString ToolApprovalModeController::modeName() const {
    return toQString(rawValue(mode_));
}

void ToolApprovalModeController::setModeName(const QString& name) {
    if (auto mode = agentToolApprovalModeFromRawValue(name.toStdString()))
        setMode(*mode);
}

QString ToolApprovalModeController::title() const {
    // The qualifier is needed: inside the class, a plain title would find the member function,
    // which takes no argument, and hide the free one. The same holds for compactTitle and detail.
    return toQString(velnor::title(mode_));
}
QString ToolApprovalModeController::compactTitle() const {
    return toQString(velnor::compactTitle(mode_));
}
QString ToolApprovalModeController::detail() const {
    return toQString(velnor::detail(mode_));
}

QString ToolApprovalModeController::symbol() const {
    switch (mode_) {
        case AgentToolApprovalMode::fullAccess:
            return QStringLiteral("exclamationmark.shield");
        case AgentToolApprovalMode::approveForMe:
            return QStringLiteral("checkmark.shield");
        case AgentToolApprovalMode::askForApproval:
            // Leaves the switch for the shared return, which also gives every path a value without
            // a default case.
            break;
    }
    return QStringLiteral("hand.raised");
}

QStringList ToolApprovalModeController::modes() const {
    QStringList names;
    for (auto mode : allAgentToolApprovalModes)
        names << toQString(rawValue(mode));
    return names;
}

// Describes the mode passed in, not the current one; an unknown name gives an empty string.
QString ToolApprovalModeController::titleOf(const QString& mode) const {
    auto m = agentToolApprovalModeFromRawValue(mode.toStdString());
    return m ? toQString(velnor::title(*m)) : QString();
}

QString ToolApprovalModeController::detailOf(const QString& mode) const {
    auto m = agentToolApprovalModeFromRawValue(mode.toStdString());
    return m ? toQString(velnor::detail(*m)) : QString();
}

// The mode is read at each call, so a change counts from the next question on. Any decision other
// than requireConfirmation answers false.
bool ToolApprovalModeController::requiresConfirmation(const QString& toolName) const {
    return AgentToolApprovalPolicy::decision(mode_, toolName.toStdString()) ==
           AgentToolApprovalDecision::requireConfirmation;
}

QString ToolApprovalModeController::confirmationMessage(const QString& toolName,
                                                        const QString& arguments) const {
    return QString::fromStdString(AgentToolConfirmation::confirmationMessage(
        toolName.toStdString(), arguments.toStdString()));
}

}  // namespace velnor
