#pragma once

// What the core needs of the desktop, as small seams gathered in one bundle. The application
// builds the desktop bundle once at launch; whoever has none injected uses
// `PlatformServices::noop()`, whose parts do nothing and answer no.
//
// URLs travel as their absolute text.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace velnor {

class URLOpening {
  public:
    virtual ~URLOpening() = default;
    // Opens the URL with the system; true when it was opened.
    virtual bool open(const std::string& url) = 0;
};

class PasteboardAccessing {
  public:
    virtual ~PasteboardAccessing() = default;
    // Replaces the pasteboard's contents with `text` as plain text; true on success.
    virtual bool copy(const std::string& text) = 0;
    // The pasteboard's plain text, or nothing when it holds none.
    virtual std::optional<std::string> read() = 0;
};

// Blocking: implementations show their panels on the main thread and wait for the answer, so
// call these from a worker.
class FilePicking {
  public:
    virtual ~FilePicking() = default;
    // Files the user chose to attach; empty when the user cancels.
    virtual std::vector<std::string> chooseAttachments(bool allowsMultipleSelection,
                                                       std::stop_token stop) = 0;
    // The folder the user chose; nothing when the user cancels.
    virtual std::optional<std::string> chooseFolder(std::stop_token stop) = 0;
};

// Blocking, like FilePicking.
class ToolApprovalPresenting {
  public:
    virtual ~ToolApprovalPresenting() = default;
    // Whether the agent may run the tool `name` with `arguments`; true to allow.
    virtual bool confirmAgentTool(const std::string& name, const std::string& arguments,
                                  std::stop_token stop) = 0;
};

class AppUpdating {
  public:
    virtual ~AppUpdating() = default;
    virtual bool isSupported() const = 0;
    // Starts a user-visible check for updates and returns at once.
    virtual void checkForUpdates() = 0;
};

// Runs a web authentication session: opens `url` and calls `completion` (on the main thread)
// with the callback URL of scheme `callbackScheme` that ended it, or nothing.
using WebAuthCompletion = std::function<void(std::optional<std::string> callbackURL)>;
using WebAuthSession = std::function<void(const std::string& url, const std::string& callbackScheme,
                                          WebAuthCompletion completion)>;

class NoopURLOpener final : public URLOpening {
  public:
    bool open(const std::string&) override { return false; }
};

class NoopPasteboard final : public PasteboardAccessing {
  public:
    bool copy(const std::string&) override { return false; }
    std::optional<std::string> read() override { return std::nullopt; }
};

// Refuses every tool call.
class NoopToolApproval final : public ToolApprovalPresenting {
  public:
    bool confirmAgentTool(const std::string&, const std::string&, std::stop_token) override {
        return false;
    }
};

struct PlatformServices {
    std::shared_ptr<URLOpening> urlOpener;
    std::shared_ptr<PasteboardAccessing> pasteboard;
    std::shared_ptr<FilePicking> filePicker;  // null where no picker exists
    std::shared_ptr<ToolApprovalPresenting> toolApproval;
    std::optional<WebAuthSession> webAuth;  // absent where none can be run
    std::shared_ptr<AppUpdating> updater;   // null where updating is not offered

    // Openers and pasteboards that answer false, no picker, every tool call refused, no web
    // authentication and no updater. Built once, immutable.
    static const PlatformServices& noop();
};

}  // namespace velnor
