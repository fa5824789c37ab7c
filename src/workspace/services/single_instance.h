#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace velnor {

// One running application per user session. The first process listens on a local socket only its
// user may open; a later `velnor <url>` hands its URLs to it and exits, which is how the browser's
// "velnor://" callback reaches the window that started the sign-in.
class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    // A forwarded message larger than this is dropped: a few URLs are all it ever carries.
    static constexpr qint64 maximumMessageBytes = 64 * 1024;

    // The socket name of this user's instance.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `urls` to a running instance. False when none answers within `timeoutMs`.
    bool forwardToRunningInstance(const QStringList& urls, int timeoutMs = 2000) const;
    // Becomes the running instance, replacing a socket left behind by a crashed one. False, and
    // the running instance keeps its socket, when another instance answers on it.
    bool listen();

  signals:
    // A "velnor:" URL another process handed over.
    void urlReceived(const QString& url);

  private:
    void acceptConnections();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

// The "velnor:" URLs among a process's command-line arguments.
QStringList velnorUrlsFromArguments(const QStringList& arguments);

}  // namespace velnor
