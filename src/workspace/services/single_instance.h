#pragma once

#include <sys/types.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QWindow;

namespace velnor {

// Whether a live process of this user is the running instance: an exclusive flock on a file
// beside the instance's socket, held for the life of the process that took it. The kernel lets go
// of it when that process ends however it ends (a crash, kill -9), so unlike a socket nobody
// answers on (a stopped or busy instance, a full accept queue), it is never mistaken for one left
// behind. The file is opened close-on-exec, so no child process carries the lock past its parent.
class InstanceLock final {
  public:
    enum class State {
        taken,          // this object holds it
        heldElsewhere,  // a live process holds it
        unavailable,    // the file cannot be had (no private folder, or the system refused)
    };

    // Tries once, without waiting.
    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }

  private:
    int fd_ = -1;
    State state_ = State::unavailable;
};

// One running application per user session. The first process listens on a local socket in a
// folder only its user may enter; a later launch hands its links (or none) to it and exits, which
// is how the browser's "velnor://" callback reaches the window that started the sign-in and how a
// second launch brings the existing window forward instead of opening another one.
//
// Both ends check who is at the other end: the listener serves only processes of its own user, and
// a new launch hands nothing to a listener of another user (the links carry sign-in codes).
class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    // A forwarded message larger than this is dropped: a few URLs are all it ever carries.
    static constexpr qint64 maximumMessageBytes = 64 * 1024;
    // The longest link taken; a sign-in callback is a few hundred bytes.
    static constexpr qint64 maximumLinkBytes = 16 * 1024;
    // Connections held open at once; a further one closes the oldest. A launch says what it has
    // to say at once, so only connections that say nothing are closed, and a thousand of them do
    // not use up the descriptors the rest of the application needs to save its work.
    static constexpr std::size_t maximumOpenConnections = 32;
    // The most links one launch hands over: a connection that sends more is closed, and all it
    // sends together stays within maximumMessageBytes.
    static constexpr qsizetype maximumLinksPerConnection = 16;

    // Why `links` cannot be handed over whole, or nothing when they can: a link longer than
    // maximumLinkBytes, one holding a control character (a line feed would split it in two), or
    // more than one message holds (in bytes, or more than maximumLinksPerConnection links). The
    // launcher asks before it sends; the listener applies the same rule to each link it reads.
    static std::optional<QString> refusalOf(const QStringList& links);

    // The user ID of the process at the other end of a connected local socket; nothing when the
    // system cannot tell, which counts as a stranger.
    using PeerUidReader = std::function<std::optional<uid_t>(qintptr socketDescriptor)>;
    // The kernel's answer (SO_PEERCRED).
    static std::optional<uid_t> peerUidOf(qintptr socketDescriptor);

    // A folder for the socket that only this user may enter: `runtimeFolder` ($XDG_RUNTIME_DIR)
    // when it is a real folder of ours with mode 0700, else `ownFolder`, a folder under the
    // user's home (never a shared temporary folder, where another user could take the name
    // first), made 0700 with its missing parents and tightened to 0700 when it is ours. Empty
    // when neither is a private folder of ours.
    static QString privateSocketFolder(const QString& runtimeFolder, const QString& ownFolder);
    // The fallback of this user: $XDG_CACHE_HOME/velnor, else ~/.cache/velnor; empty without an
    // absolute home.
    static QString ownFallbackFolder();
    // The socket path of this user's instance; empty when no private folder can be had.
    static QString defaultServerName();

    // The lock is the file lockPathFor(serverName), unless `lockPath` names another.
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    // `readPeerUid` stands in for the kernel's answer in tests.
    SingleInstance(QString serverName, PeerUidReader readPeerUid, QObject* parent = nullptr);
    SingleInstance(QString serverName, QString lockPath, PeerUidReader readPeerUid,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // An instance lock's file beside the socket `serverName`.
    static QString lockPathFor(const QString& serverName);
    // The instance lock of the workspace kept in `applicationSupportFolder`, in that folder (made
    // private when missing, refused when another user holds it), so every launch on one workspace
    // meets at one lock whatever runtime folder its environment names. Empty when the folder
    // cannot be had.
    static QString workspaceLockPath(const std::filesystem::path& applicationSupportFolder);
    // The same for this environment's workspace ($XDG_DATA_HOME/Velnor).
    static QString defaultLockPath();

    // Takes the instance lock for the life of this object. Only its holder replaces a socket
    // left at the path; whoever finds it held elsewhere must not start a second instance.
    InstanceLock::State claim();

    // Hands `urls` (none for a plain second launch) to a running instance of this user. False
    // when none answers within `timeoutMs`, or when the listener belongs to another user: then
    // nothing is sent.
    bool forwardToRunningInstance(const QStringList& urls, int timeoutMs = 2000) const;
    // Becomes the running instance. Holding the instance lock, it replaces whatever socket is at
    // the path: no live instance answers there. Without the lock (it could not be had), a socket
    // on which an instance of this user answers is left to it (false), and one left behind by a
    // crash or held by another user is replaced.
    bool listen();

  signals:
    // A "velnor:" URL another process of this user handed over.
    void urlReceived(const QString& url);
    // Another launch asked for the window, with the link it carried (empty when it had none).
    void activationRequested(const QString& link);

  private:
    // True when the process on the other end of `socket` runs as this user.
    bool isOwnUser(const QLocalSocket& socket) const;
    void acceptConnections();

    QString serverName_;
    QString lockPath_;
    PeerUidReader readPeerUid_;
    QLocalServer* server_ = nullptr;
    std::unique_ptr<InstanceLock> lock_;
    std::deque<QPointer<QLocalSocket>> open_;  // oldest first
};

// The "velnor:" URLs among a process's command-line arguments.
QStringList velnorUrlsFromArguments(const QStringList& arguments);

// Shows `window` (restoring it when minimized), raises it and asks for focus: what a second
// launch asks of the running instance.
void bringWindowForward(QWindow& window);

}  // namespace velnor
