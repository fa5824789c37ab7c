#pragma once

#include <QObject>
#include <functional>

namespace velnor {

class ShellViewModel;

// The workspace menu's shortcuts for the whole application, whatever has keyboard focus (the
// composer included): a key press reaches the shell first while the workspace is on screen.
class WorkspaceKeyCommands final : public QObject {
  public:
    // `shell` is asked at each key press: the shell is built again when the window shows
    // another workspace's store.
    WorkspaceKeyCommands(std::function<ShellViewModel&()> shell,
                         std::function<bool()> workspaceShown, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<ShellViewModel&()> shell_;
    std::function<bool()> workspaceShown_;
};

}  // namespace velnor
