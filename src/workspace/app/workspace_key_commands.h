#pragma once

#include <QObject>
#include <functional>

namespace velnor {

class ShellViewModel;

// The workspace menu's shortcuts for the whole application, whatever has keyboard focus (the
// composer included) and whichever screen the window shows (the gates too, where they act on the
// launch's workspace store): a key press reaches the shell first.
class WorkspaceKeyCommands final : public QObject {
  public:
    // `shell` is asked at each key press: the shell is built again when the window shows
    // another workspace's store.
    explicit WorkspaceKeyCommands(std::function<ShellViewModel&()> shell,
                                  QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<ShellViewModel&()> shell_;
};

}  // namespace velnor
