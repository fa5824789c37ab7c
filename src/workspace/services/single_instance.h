#pragma once

#include <sys/types.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QWindow;

namespace velnor {

class AppPaths;

// Whether a live process of this user is the running instance over a folder: an exclusive flock
// on a file in it, held for the life of the process that took it. The kernel lets go of it when
// that process ends however it ends (a crash, kill -9), so unlike a socket nobody answers on (a
// stopped or busy instance, a full accept queue), it is never mistaken for one left behind. The
// file is opened close-on-exec, so no child process carries the lock past its parent.
class InstanceLock final {
  public:
    enum class State {
        taken,          // this object holds it
        heldElsewhere,  // a live process holds it
        unavailable,    // the file cannot be had (no private folder, or the system refused)
    };

    // Tries once, without waiting. With an empty path the lock is unavailable for `problem`.
    explicit InstanceLock(const QString& path, QString problem = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    // Why it is unavailable, naming the file or its folder.
    const QString& problem() const { return problem_; }
    // Held elsewhere by an instance that said it is quitting (markQuitting).
    bool holderIsQuitting() const { return holderIsQuitting_; }
    // Held elsewhere by an instance that has said nothing yet: it has not begun to listen (one
    // whose listen() failed says so, and is not starting).
    bool holderIsStarting() const { return holderIsStarting_; }
    // Held elsewhere by an instance that said it could not listen (markDeaf).
    bool holderIsDeaf() const { return holderIsDeaf_; }
    // Says in the file, while it is held, that its holder listens: a later launch that cannot
    // reach its socket then knows that looking again will not help (it listens elsewhere, or
    // its socket was taken away).
    void markListening();
    // Says in the file, while it is held, that its holder could not listen and never will: a
    // later launch then says at once that it does not answer instead of looking for it.
    void markDeaf();
    // Says in the file, while it is held, that its holder is quitting and no longer takes
    // hand-overs: a later launch then waits for the lock instead of giving up on the holder.
    void markQuitting();

  private:
    int fd_ = -1;
    State state_ = State::unavailable;
    QString problem_;
    bool holderIsQuitting_ = false;
    bool holderIsStarting_ = false;
    bool holderIsDeaf_ = false;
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

    // Where an instance lock is, or why there is none (its folder cannot be had).
    struct LockPlace {
        QString path;
        QString problem;
        bool operator==(const LockPlace&) const = default;
    };

    // The lock is the file lockPathFor(serverName), unless `lockPlaces` name others.
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    // `readPeerUid` stands in for the kernel's answer in tests.
    SingleInstance(QString serverName, PeerUidReader readPeerUid, QObject* parent = nullptr);
    SingleInstance(QString serverName, std::vector<LockPlace> lockPlaces, PeerUidReader readPeerUid,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // An instance lock's file beside the socket `serverName`.
    static QString lockPathFor(const QString& serverName);
    // The locks of a launch whose socket is `serverName` and whose folders are `paths`: one
    // beside the socket and one in each folder the application writes (the data folder, the
    // config folder that holds the workspace's record, the cache folder), so two launches that
    // would write one file, whatever their environments, meet at a lock. A folder that cannot
    // be had gives a place with its problem and no path.
    static std::vector<LockPlace> lockPlacesFor(const QString& serverName, const AppPaths& paths);
    // The same for this environment's folders; a single place with the problem when there are
    // none (no home folder).
    static std::vector<LockPlace> defaultLockPlaces(const QString& serverName);

    // Takes every instance lock for the life of this object, or none: `taken` when all are
    // taken, else `heldElsewhere` when a live process holds one (the first such ends the try),
    // else `unavailable`. Only their
    // holder replaces a socket left at the path; whoever finds one held elsewhere must not start
    // a second instance, and neither may whoever cannot have one.
    InstanceLock::State claim();
    // Why a lock is unavailable, after a claim that found one so.
    const QString& lockProblem() const { return lockProblem_; }
    // After a claim that found locks held elsewhere: whether every holder said it is quitting.
    bool holdersAreQuitting() const { return holdersQuitting_; }
    // After a claim that found locks held elsewhere: whether every holder has not begun to
    // listen yet (it said neither that it listens, nor that it cannot, nor that it quits).
    bool holdersAreStarting() const { return holdersStarting_; }
    // After a claim that found locks held elsewhere: whether every holder said it could not
    // listen, so no hand-over to it can ever be taken.
    bool holdersAreDeaf() const { return holdersDeaf_; }
    // Stops taking hand-overs, once this process quits: the socket is closed, so no later launch
    // hands its link to a process whose event loop has stopped, and the locks say the holder is
    // quitting, so such a launch waits for them instead.
    void stopAnswering();

    // How a hand-over ended: taken; nobody listens at the socket (no socket, or one nobody
    // listens on: a crash left it, or the holder has not begun to listen yet), told at once; or
    // it failed otherwise (no answer within the time, another user's listener, a write cut off).
    enum class HandOver { taken, nobodyListens, failed };
    HandOver handOver(const QStringList& urls, int timeoutMs = 2000) const;
    // Hands `urls` (none for a plain second launch) to a running instance of this user. False
    // when none answers within `timeoutMs`, or when the listener belongs to another user: then
    // nothing is sent.
    bool forwardToRunningInstance(const QStringList& urls, int timeoutMs = 2000) const {
        return handOver(urls, timeoutMs) == HandOver::taken;
    }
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

    bool locked() const;

    QString serverName_;
    std::vector<LockPlace> lockPlaces_;
    PeerUidReader readPeerUid_;
    QLocalServer* server_ = nullptr;
    std::vector<std::unique_ptr<InstanceLock>> locks_;
    QString lockProblem_;
    bool holdersQuitting_ = false;
    bool holdersStarting_ = false;
    bool holdersDeaf_ = false;
    std::deque<QPointer<QLocalSocket>> open_;  // oldest first
};

// The "velnor:" URLs among a process's command-line arguments.
QStringList velnorUrlsFromArguments(const QStringList& arguments);

// Shows `window` (restoring it when minimized), raises it and asks for focus: what a second
// launch asks of the running instance.
void bringWindowForward(QWindow& window);

}  // namespace velnor
