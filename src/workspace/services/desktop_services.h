#pragma once

// The desktop seams of the core on Linux: URL opening and the clipboard through Qt, and the file
// pickers and the agent-tool approval prompt through the window's prompts (DesktopPrompting),
// which the main window shows as modal dialogs.
//
// The pickers and the prompt are asked from workers: the worker waits on its own thread (its stop
// token ends the wait and withdraws the question) while the main thread keeps its event loop; no
// nested event loop runs. Asked on the main thread itself, they answer "no" at once instead of
// blocking the window.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/services/desktop/platform_services.h"

namespace velnor {

class DesktopPrompting;
class MainExecutor;
class ToolApprovalPolicy;

// Opens web and mail links with the desktop's handlers. Other schemes (local files, other
// applications' links) are refused: the URLs come from message content.
// Opens web and mail links with the desktop's opener (xdg-open), and says when it could not: a
// machine without a browser makes xdg-open give up after it was started, which the caller of
// open() can no longer be told.
class QtURLOpener final : public URLOpening {
  public:
    using FailureHandler = std::function<void(const std::string& url)>;

    // `onFailure` runs on the main thread when the opener gave up on a link it was handed;
    // `program` is the opener run (tests give a stand-in).
    explicit QtURLOpener(FailureHandler onFailure = {},
                         std::string program = std::string(defaultProgram));
    static constexpr std::string_view defaultProgram = "xdg-open";

    bool open(const std::string& url) override;
    static bool isOpenable(const std::string& url);

  private:
    void start(const std::string& url);

    FailureHandler onFailure_;
    std::string program_;
    // Failures reach onFailure_ only while this opener exists.
    QObject receiver_;
};

// The desktop clipboard; from a worker, the call hops to the main thread.
class QtPasteboard final : public PasteboardAccessing {
  public:
    explicit QtPasteboard(MainExecutor& executor) : executor_(executor) {}
    bool copy(const std::string& text) override;
    std::optional<std::string> read() override;

  private:
    MainExecutor& executor_;
};

class DesktopServices final : public FilePicking, public ToolApprovalPresenting {
  public:
    DesktopServices(MainExecutor& executor, ToolApprovalPolicy& approvalMode,
                    DesktopPrompting& prompts);

    std::vector<std::string> chooseAttachments(bool allowsMultipleSelection,
                                               std::stop_token stop) override;
    std::optional<std::string> chooseFolder(std::stop_token stop) override;
    // By the approval mode: full access approves everything, "approve for me" approves schedule
    // creation, anything else asks the user.
    bool confirmAgentTool(const std::string& name, const std::string& arguments,
                          std::stop_token stop) override;

  private:
    struct Reply;
    std::shared_ptr<Reply> ask(int kind, std::string message, bool multiple, std::stop_token stop);

    MainExecutor& executor_;
    QPointer<ToolApprovalPolicy> approvalMode_;
    QPointer<DesktopPrompting> prompts_;
};

}  // namespace velnor
