#include "workspace/services/desktop_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <condition_variable>
#include <mutex>

#include "core/platform/concurrency/main_executor.h"
#include "workspace/services/desktop_prompting.h"
#include "workspace/services/tool_approval_policy.h"

namespace velnor {

bool QtURLOpener::isOpenable(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !parsed.path().isEmpty();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !parsed.host().isEmpty();
}

QtURLOpener::QtURLOpener(FailureHandler onFailure, std::string program)
    : onFailure_(std::move(onFailure)), program_(std::move(program)) {}

bool QtURLOpener::open(const std::string& url) {
    if (!isOpenable(url))
        return false;
    // The opener is watched from the main thread's event loop.
    if (QThread::currentThread() != receiver_.thread()) {
        QMetaObject::invokeMethod(&receiver_, [this, url] { start(url); }, Qt::QueuedConnection);
        return true;
    }
    start(url);
    return true;
}

void QtURLOpener::start(const std::string& url) {
    QString program = QStandardPaths::findExecutable(QString::fromStdString(program_));
    if (program.isEmpty() && program_ == defaultProgram) {
        // No desktop opener installed: Qt's own way, whose failure it reports at once.
        if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url))) && onFailure_)
            onFailure_(url);
        return;
    }
    if (program.isEmpty())
        program = QString::fromStdString(program_);  // fails to start, and is reported
    // Not parented and deleted only once it has ended: a running opener (xdg-open can stay with
    // the browser it started) must never be killed with its QProcess when Velnor quits.
    auto* process = new QProcess();
    process->setProgram(program);
    process->setArguments({QString::fromStdString(url)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto failed = [this, url] {
        qWarning("desktop: the desktop's opener could not open a link");
        if (onFailure_)
            onFailure_(url);
    };
    QObject::connect(process, &QProcess::finished, &receiver_,
                     [failed](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, &receiver_,
                     [failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             failed();
                     });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    process->start();
}

bool QtPasteboard::copy(const std::string& text) {
    try {
        return executor_.run([&] {
            auto* clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                return false;
            clipboard->clear();
            clipboard->setText(QString::fromStdString(text));
            return clipboard->text() == QString::fromStdString(text);
        });
    } catch (const CancelledError&) {
        return false;
    }
}

std::optional<std::string> QtPasteboard::read() {
    try {
        return executor_.run([]() -> std::optional<std::string> {
            auto* clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                return std::nullopt;
            const QString text = clipboard->text();
            if (text.isNull())
                return std::nullopt;
            return text.toStdString();
        });
    } catch (const CancelledError&) {
        return std::nullopt;
    }
}

struct DesktopServices::Reply {
    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<std::pair<bool, std::vector<std::string>>> answer;
};

DesktopServices::DesktopServices(MainExecutor& executor, ToolApprovalPolicy& approvalMode,
                                 DesktopPrompting& prompts)
    : executor_(executor), approvalMode_(&approvalMode), prompts_(&prompts) {}

std::shared_ptr<DesktopServices::Reply> DesktopServices::ask(int kind, std::string message,
                                                             bool multiple, std::stop_token stop) {
    auto reply = std::make_shared<Reply>();
    const auto settle = [reply](bool accepted, std::vector<std::string> paths) {
        std::lock_guard lock(reply->mutex);
        if (!reply->answer)
            reply->answer.emplace(accepted, std::move(paths));
        reply->answered.notify_all();
    };
    if (executor_.isCurrent()) {
        // The window's own thread cannot wait for the window.
        settle(false, {});
        return reply;
    }
    std::uint64_t ticket = 0;
    try {
        ticket = executor_.run(stop, [&]() -> std::uint64_t {
            if (!prompts_)
                return 0;
            return prompts_->ask({static_cast<DesktopPrompting::Kind>(kind),
                                  QString::fromStdString(message), multiple, settle});
        });
    } catch (const CancelledError&) {
        settle(false, {});
        return reply;
    }
    if (ticket == 0) {
        settle(false, {});
        return reply;
    }
    std::unique_lock lock(reply->mutex);
    if (!reply->answered.wait(lock, stop, [&] { return reply->answer.has_value(); })) {
        lock.unlock();
        // The asker gave up: the question leaves the window, answered "no".
        executor_.post([prompts = prompts_, ticket] {
            if (prompts)
                prompts->withdraw(ticket);
        });
        settle(false, {});
    }
    return reply;
}

std::vector<std::string> DesktopServices::chooseAttachments(bool allowsMultipleSelection,
                                                            std::stop_token stop) {
    auto reply = ask(static_cast<int>(DesktopPrompting::Kind::attachments), {},
                     allowsMultipleSelection, stop);
    std::lock_guard lock(reply->mutex);
    if (!reply->answer->first)
        return {};
    auto paths = std::move(reply->answer->second);
    if (!allowsMultipleSelection && paths.size() > 1)
        paths.resize(1);
    return paths;
}

std::optional<std::string> DesktopServices::chooseFolder(std::stop_token stop) {
    auto reply = ask(static_cast<int>(DesktopPrompting::Kind::folder), {}, false, stop);
    std::lock_guard lock(reply->mutex);
    if (!reply->answer->first || reply->answer->second.empty())
        return std::nullopt;
    return reply->answer->second.front();
}

bool DesktopServices::confirmAgentTool(const std::string& name, const std::string& arguments,
                                       std::stop_token stop) {
    std::optional<bool> asks;
    std::string message;
    try {
        executor_.run(stop, [&] {
            if (!approvalMode_)
                return;
            const QString tool = QString::fromStdString(name);
            asks = approvalMode_->requiresConfirmation(tool);
            message = approvalMode_->confirmationMessage(tool, QString::fromStdString(arguments))
                          .toStdString();
        });
    } catch (const CancelledError&) {
        return false;
    }
    if (!asks)
        return false;
    if (!*asks)
        return true;
    auto reply = ask(static_cast<int>(DesktopPrompting::Kind::approval), message, false, stop);
    std::lock_guard lock(reply->mutex);
    return reply->answer->first;
}

}  // namespace velnor
