#pragma once

// The questions the desktop puts to the user on behalf of work running elsewhere: whether an agent
// may run a tool, and which files or folder to pick. A worker asks through DesktopServices and
// waits on its own thread; the main thread keeps running its event loop, shows one question at a
// time through this view model, and hands the answer back. Questions wait in order.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workspace/services/desktop_prompting.h"

namespace velnor {

class DesktopPromptsViewModel : public DesktopPrompting {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the desktop prompts.")
    Q_PROPERTY(Asked kind READ asked NOTIFY currentChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(QString acceptText READ acceptText NOTIFY currentChanged)
    Q_PROPERTY(bool multipleSelection READ multipleSelection NOTIFY currentChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY currentChanged)

  public:
    // What is asked now, as QML tells them apart.
    enum class Asked { Nothing, Approval, Attachments, Folder };
    Q_ENUM(Asked)

    explicit DesktopPromptsViewModel(QObject* parent = nullptr);
    // Questions still waiting are answered "no": the application is going away.
    ~DesktopPromptsViewModel() override;

    // Queues a question; answered later by the view (or refused when withdrawn or destroyed).
    // Returns its ticket for withdraw().
    std::uint64_t ask(Question question) override;
    // The asker stopped waiting: the question goes, answered "no".
    void withdraw(std::uint64_t ticket) override;

    Asked asked() const;
    // "" (nothing asked), "approval", "attachments" or "folder", for the log and tests.
    QString kind() const;
    QString title() const;
    QString message() const;
    QString acceptText() const;
    bool multipleSelection() const;
    int pendingCount() const { return static_cast<int>(questions_.size()); }

    // Answers the question in front: approval Approve/Cancel, or a picker's chosen URLs (empty:
    // cancelled). Only local files count.
    Q_INVOKABLE void approve();
    Q_INVOKABLE void refuse();
    Q_INVOKABLE void choose(const QList<QUrl>& urls);
    Q_INVOKABLE void cancel() { refuse(); }
    // The picker in front could not be made (`reason` goes to the log): the question is answered
    // "no", as a cancel.
    Q_INVOKABLE void pickerFailed(const QString& reason);

  signals:
    void currentChanged();

  private:
    void answerFront(bool accepted, std::vector<std::string> paths);

    struct Entry {
        std::uint64_t ticket;
        Question question;
    };
    std::deque<Entry> questions_;
    std::uint64_t nextTicket_ = 1;
};

}  // namespace velnor
