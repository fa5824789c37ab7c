#include "workspace/app/workspace_key_commands.h"

#include <QKeyEvent>
#include <QWindow>

#include "workspace/viewmodels/shell/shell_view_model.h"

namespace velnor {

WorkspaceKeyCommands::WorkspaceKeyCommands(std::function<ShellViewModel&()> shell, QObject* parent)
    : QObject(parent), shell_(std::move(shell)) {}

bool WorkspaceKeyCommands::eventFilter(QObject* watched, QEvent* event) {
    // Each key press is seen once, at its window; the items it then travels through are skipped.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched))
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false;
    return shell_().handleShortcut(key->key(), key->modifiers());
}

}  // namespace velnor
