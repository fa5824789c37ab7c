// Before any Qt header: Qt defines `emit` as a macro, and the log facade has a function of that
// name.
#include "core/foundation/log.h"

#include "workspace/services/single_instance.h"

#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWindow>

namespace velnor {
namespace {

constexpr auto socketFileName = "velnor-instance";
constexpr auto workspaceLockFileName = "velnor-instance.lock";

// A real folder (no symlink), owned by this user, that no one else may enter or list.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Makes the absolute `folder` and its missing parents, each 0700 when made.
bool makeFolders(const QString& folder) {
    QString current;
    for (const QString& part :
         QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(current).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// What a holder writes in its lock once it listens, once its listen() failed (it will never
// listen), and once it quits; a lock with none of them is held by an instance that has not begun
// to listen yet.
constexpr char kListening[] = "listening\n";
constexpr char kDeaf[] = "deaf\n";
constexpr char kQuitting[] = "quitting\n";

// Whether `word` is what the file `fd` starts with.
template <std::size_t N>
bool says(int fd, const char (&word)[N]) {
    char read[N - 1] = {};
    return ::pread(fd, read, sizeof read, 0) == static_cast<ssize_t>(sizeof read) &&
           std::memcmp(read, word, sizeof read) == 0;
}

}  // namespace

InstanceLock::InstanceLock(const QString& path, QString problem) : problem_(std::move(problem)) {
    if (path.isEmpty()) {
        if (problem_.isEmpty())
            problem_ = QStringLiteral("no folder for the lock");
        return;
    }
    // `error` 0: the step says all.
    const auto fail = [&](const QString& step, int error) {
        problem_ = QStringLiteral("the lock %1 %2").arg(path, step);
        if (error != 0)
            problem_ += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
        log::error("app", "single instance: {}", problem_.toStdString());
    };
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                 0600);
    if (fd_ < 0) {
        const int error = errno;
        fail(error == ELOOP ? QStringLiteral("is a symbolic link and cannot be opened")
                            : QStringLiteral("cannot be opened"),
             error);
        return;
    }
    // Only a file of ours is our lock: one another user put here (while the folder was open to
    // them) and holds would keep Velnor from starting as long as they like.
    struct stat info {};
    const bool looked = ::fstat(fd_, &info) == 0;
    const int lookError = errno;
    // A second name of the file (a hard link someone made to a file of ours) would have that
    // file emptied and written over as the lock is.
    if (!looked || !S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != ::geteuid()) {
        if (!looked)
            fail(QStringLiteral("cannot be looked at"), lookError);
        else if (!S_ISREG(info.st_mode))
            fail(QStringLiteral("is not a regular file; remove it"), 0);
        else if (info.st_nlink != 1)
            fail(QStringLiteral("has other names (hard links); remove it"), 0);
        else
            fail(QStringLiteral("belongs to another user (uid %1); remove it").arg(info.st_uid), 0);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    int taken;
    do
        taken = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken == 0) {
        state_ = State::taken;
        // A holder that ended while quitting left its word behind: it is no longer true.
        if (::ftruncate(fd_, 0) != 0)
            log::warning("app", "single instance: the lock {} keeps an old word: {}",
                         path.toStdString(), std::strerror(errno));
        return;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) {
        state_ = State::heldElsewhere;
        holderIsQuitting_ = says(fd_, kQuitting);
        holderIsDeaf_ = !holderIsQuitting_ && says(fd_, kDeaf);
        holderIsStarting_ = !holderIsQuitting_ && !holderIsDeaf_ && !says(fd_, kListening);
    } else {
        fail(QStringLiteral("cannot be taken"), error);
    }
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);  // the lock goes with the descriptor
}

void InstanceLock::markListening() {
    // Written over nothing: the lock was emptied when it was taken.
    if (fd_ >= 0 && ::pwrite(fd_, kListening, sizeof kListening - 1, 0) !=
                        static_cast<ssize_t>(sizeof kListening - 1))
        log::warning("app",
                     "single instance: cannot say in the lock that this instance listens: {}",
                     std::strerror(errno));
}

void InstanceLock::markDeaf() {
    if (fd_ >= 0 &&
        ::pwrite(fd_, kDeaf, sizeof kDeaf - 1, 0) != static_cast<ssize_t>(sizeof kDeaf - 1))
        log::warning("app",
                     "single instance: cannot say in the lock that this instance cannot listen: {}",
                     std::strerror(errno));
}

void InstanceLock::markQuitting() {
    if (fd_ < 0)
        return;
    // Over "listening": the word is read from the start, so what is left behind it is not read.
    if (::pwrite(fd_, kQuitting, sizeof kQuitting - 1, 0) !=
        static_cast<ssize_t>(sizeof kQuitting - 1))
        log::warning("app", "single instance: cannot say in the lock that this instance quits: {}",
                     std::strerror(errno));
}

std::optional<uid_t> SingleInstance::peerUidOf(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0 || ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET,
                                             SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

QString SingleInstance::privateSocketFolder(const QString& runtimeFolder,
                                            const QString& ownFolder) {
    // The runtime folder only counts as an absolute path to a private folder of ours: the
    // desktop's convention says to ignore it otherwise.
    if (QDir::isAbsolutePath(runtimeFolder) && isPrivateFolder(runtimeFolder))
        return QDir::cleanPath(runtimeFolder);
    if (!runtimeFolder.isEmpty())
        log::warning("app", "single instance: the runtime folder is not private; using our own");
    if (!QDir::isAbsolutePath(ownFolder) || !makeFolders(ownFolder))
        return {};
    const QString own = QDir::cleanPath(ownFolder);
    const QByteArray encoded = QFile::encodeName(own);
    struct stat info {};
    // A real folder of ours that others may enter (made by an older build, or by hand) is ours
    // to close; a symlink or another user's folder is never used.
    if (::lstat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::chmod(encoded.constData(), 0700);
    if (isPrivateFolder(own))
        return own;
    log::error("app", "single instance: {} is not a private folder of ours", own.toStdString());
    return {};
}

QString SingleInstance::ownFallbackFolder() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return {};
        cache = QDir(home).filePath(QStringLiteral(".cache"));
    }
    return QDir(cache).filePath(QStringLiteral("velnor"));
}

std::optional<QString> SingleInstance::refusalOf(const QStringList& links) {
    if (links.size() > maximumLinksPerConnection)
        return QStringLiteral("%1 links are more than the %2 one launch hands over")
            .arg(links.size())
            .arg(maximumLinksPerConnection);
    qint64 total = 1;
    for (const QString& link : links) {
        const qint64 bytes = link.toUtf8().size();
        if (bytes > maximumLinkBytes)
            return QStringLiteral("a link of %1 bytes is longer than the %2 taken")
                .arg(bytes)
                .arg(maximumLinkBytes);
        for (const QChar c : link)
            if (c.category() == QChar::Other_Control)
                return QStringLiteral("a link holds the control character U+%1")
                    .arg(c.unicode(), 4, 16, QLatin1Char('0'));
        total += bytes + 1;
    }
    if (total > maximumMessageBytes)
        return QStringLiteral("the links are longer together than the %1 bytes taken")
            .arg(maximumMessageBytes);
    return std::nullopt;
}

QString SingleInstance::defaultServerName() {
    // Worked out on each call, from the environment as it is: a launch asks once.
    const QString folder =
        privateSocketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), ownFallbackFolder());
    if (folder.isEmpty()) {
        log::error("app", "single instance: no private folder for the socket");
        return QString();
    }
    return QDir(folder).filePath(QLatin1String(socketFileName));
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : SingleInstance(std::move(serverName), &SingleInstance::peerUidOf, parent) {}

SingleInstance::SingleInstance(QString serverName, PeerUidReader readPeerUid, QObject* parent)
    : SingleInstance(serverName, {LockPlace{lockPathFor(serverName), {}}}, std::move(readPeerUid),
                     parent) {}

SingleInstance::SingleInstance(QString serverName, std::vector<LockPlace> lockPlaces,
                               PeerUidReader readPeerUid, QObject* parent)
    : QObject(parent),
      serverName_(std::move(serverName)),
      lockPlaces_(std::move(lockPlaces)),
      readPeerUid_(std::move(readPeerUid)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPathFor(const QString& serverName) {
    return serverName.isEmpty() ? QString() : serverName + QStringLiteral(".lock");
}

std::vector<SingleInstance::LockPlace> SingleInstance::lockPlacesFor(const QString& serverName,
                                                                     const AppPaths& paths) {
    std::vector<LockPlace> places;
    // One file may be named by several spellings of its folder (a doubled slash, a "." or a
    // symbolic link on the way): opened twice, its second flock would fail against the first and
    // the launch would take itself for another instance. A file is told by its folder's device
    // and inode and its name; a folder that cannot be looked at, by its cleaned path.
    std::vector<QString> seen;
    const auto identityOf = [](const QString& path) {
        const QFileInfo file(path);
        struct stat folder {};
        if (::stat(QFile::encodeName(file.path()).constData(), &folder) != 0)
            return QStringLiteral("path:") + QDir::cleanPath(path);
        return QStringLiteral("file:%1:%2/%3")
            .arg(static_cast<qulonglong>(folder.st_dev))
            .arg(static_cast<qulonglong>(folder.st_ino))
            .arg(file.fileName());
    };
    const auto add = [&](LockPlace place) {
        const QString identity = place.path.isEmpty() ? QStringLiteral("problem:") + place.problem
                                                      : identityOf(place.path);
        if (std::find(seen.begin(), seen.end(), identity) != seen.end())
            return;
        seen.push_back(identity);
        places.push_back(std::move(place));
    };
    // The socket's folder, unless there is no socket to share.
    if (!serverName.isEmpty())
        add({lockPathFor(serverName), {}});
    for (const auto& folder :
         {paths.applicationSupportFolder(), paths.configFolder(), paths.cacheFolder()}) {
        if (folder.empty())
            continue;  // no such folder, so nothing is written there
        try {
            createPrivateDirectories(folder);
            add({QFile::decodeName(
                     QByteArray::fromStdString((folder / workspaceLockFileName).string())),
                 {}});
        } catch (const FileError& e) {
            // Without a cache folder of its own the application keeps no cache, so a refused one
            // holds no file to guard; and another user can have it refused (a "velnor" of theirs
            // in a shared sticky cache folder), which must not keep Velnor from starting.
            if (folder == paths.cacheFolder()) {
                log::warning("app", "single instance: no lock in the cache folder: {} {}",
                             e.path().string(), e.detail());
                continue;
            }
            add({{},
                 QStringLiteral("%1 %2").arg(
                     QFile::decodeName(QByteArray::fromStdString(e.path().string())),
                     QString::fromStdString(e.detail()))});
        }
    }
    return places;
}

std::vector<SingleInstance::LockPlace> SingleInstance::defaultLockPlaces(
    const QString& serverName) {
    try {
        return lockPlacesFor(serverName, AppPaths::fromEnvironment());
    } catch (const FileError& e) {
        return {{{}, QStringLiteral("no home folder: %1").arg(QString::fromStdString(e.detail()))}};
    }
}

bool SingleInstance::locked() const {
    return !locks_.empty() && std::all_of(locks_.begin(), locks_.end(), [](const auto& lock) {
        return lock->state() == InstanceLock::State::taken;
    });
}

InstanceLock::State SingleInstance::claim() {
    if (locked())
        return InstanceLock::State::taken;
    locks_.clear();
    // In one order, stopping at the first lock a live process holds: two launches at once then
    // never each hold one lock the other needs, so one of them wins.
    for (const auto& place : lockPlaces_) {
        locks_.push_back(std::make_unique<InstanceLock>(place.path, place.problem));
        if (locks_.back()->state() == InstanceLock::State::heldElsewhere)
            break;
    }
    if (locked())
        return InstanceLock::State::taken;
    bool held = false;
    holdersQuitting_ = true;
    holdersStarting_ = true;
    holdersDeaf_ = true;
    lockProblem_.clear();
    for (const auto& lock : locks_) {
        if (lock->state() == InstanceLock::State::heldElsewhere) {
            held = true;
            holdersQuitting_ = holdersQuitting_ && lock->holderIsQuitting();
            holdersStarting_ = holdersStarting_ && lock->holderIsStarting();
            holdersDeaf_ = holdersDeaf_ && lock->holderIsDeaf();
        } else if (lock->state() == InstanceLock::State::unavailable && lockProblem_.isEmpty()) {
            lockProblem_ = lock->problem();
        }
    }
    holdersQuitting_ = held && holdersQuitting_;
    holdersStarting_ = held && holdersStarting_;
    holdersDeaf_ = held && holdersDeaf_;
    if (lockPlaces_.empty())
        lockProblem_ = QStringLiteral("no place for a lock");
    // All or none: the locks taken go again.
    locks_.clear();
    return held ? InstanceLock::State::heldElsewhere : InstanceLock::State::unavailable;
}

void SingleInstance::stopAnswering() {
    // The word first: a launch that finds no socket then always finds it.
    if (locked())
        for (auto& lock : locks_)
            lock->markQuitting();
    if (server_) {
        server_->close();
        log::info("app", "single instance: quitting; later launches wait for this one to end");
    }
}

bool SingleInstance::isOwnUser(const QLocalSocket& socket) const {
    const std::optional<uid_t> uid = readPeerUid_(socket.socketDescriptor());
    return uid && *uid == ::geteuid();
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& urls, int timeoutMs) const {
    if (serverName_.isEmpty())
        return HandOver::failed;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) {
        // The system says these at once; a full queue or a stopped listener runs out the time.
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError ||
                       error == QLocalSocket::ConnectionRefusedError
                   ? HandOver::nobodyListens
                   : HandOver::failed;
    }
    if (!isOwnUser(socket)) {
        log::error("app", "single instance: the socket's listener is another user's; sent nothing");
        socket.abort();
        return HandOver::failed;
    }
    // One link a line; a lone empty line asks only for the window.
    const QByteArray message =
        urls.isEmpty() ? QByteArray("\n") : urls.join(QLatin1Char('\n')).toUtf8() + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOver::failed;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return HandOver::taken;
}

bool SingleInstance::listen() {
    // Holding the lock, whatever is at the path was left by an instance that has ended: no probe,
    // whose timeout a stopped instance or a full queue would pass for an ended one.
    const bool locked = this->locked();
    // A holder that will never listen says so, or later launches would look for it in vain.
    const auto deaf = [&] {
        if (locked)
            for (auto& lock : locks_)
                lock->markDeaf();
        return false;
    };
    if (serverName_.isEmpty()) {
        log::error("app",
                   "single instance: no private socket path; links from the browser and "
                   "later launches cannot reach this window");
        return deaf();
    }
    // Without it, a socket that answers for this user belongs to a running instance. Listening
    // would replace it (the socket is made aside and renamed into place) and send the browser's
    // callbacks here, away from the window that started the sign-in.
    bool foreign = false;
    if (!locked) {
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(500)) {
            if (isOwnUser(probe)) {
                log::warning("app", "single instance: another instance is running; links go there");
                return false;
            }
            // The folder is ours, so the name is too: take it back.
            log::error("app",
                       "single instance: another user's listener held the socket; "
                       "replacing it");
            foreign = true;
            probe.abort();
        }
    }
    server_ = new QLocalServer(this);
    // Only this user may open the socket; every connection is checked again all the same.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (locked || foreign || !server_->listen(serverName_)) {
        // A socket file without a listener is left over from a crash.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) {
            log::error("app", "single instance: cannot listen for forwarded links: {}",
                       server_->errorString().toStdString());
            return deaf();
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    // From now on a launch that cannot reach this socket is not kept waiting for it.
    if (locked)
        for (auto& lock : locks_)
            lock->markListening();
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isOwnUser(*socket)) {
            log::warning("app", "single instance: refused a connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        std::erase_if(open_, [](const QPointer<QLocalSocket>& held) { return held.isNull(); });
        open_.emplace_back(socket);
        while (open_.size() > maximumOpenConnections) {
            if (QLocalSocket* oldest = open_.front())
                oldest->abort();
            open_.pop_front();
        }
        // What one connection hands over is bounded as one launch's message is: its bytes all
        // told, and its links counted, so no stream of short lines is taken without end.
        struct Received {
            QByteArray buffer;
            qint64 bytes = 0;
            qsizetype links = 0;
        };
        auto received = std::make_shared<Received>();
        const auto drain = [this, socket, received] {
            const QByteArray arrived = socket->readAll();
            received->bytes += arrived.size();
            received->buffer.append(arrived);
            if (received->bytes > maximumMessageBytes) {
                log::warning("app", "single instance: oversized message dropped");
                received->buffer.clear();
                socket->abort();
                return;
            }
            qsizetype newline;
            while ((newline = received->buffer.indexOf('\n')) >= 0) {
                if (++received->links > std::max<qsizetype>(maximumLinksPerConnection, 1)) {
                    log::warning("app",
                                 "single instance: more than {} links on one connection; "
                                 "closed it",
                                 maximumLinksPerConnection);
                    received->buffer.clear();
                    socket->abort();
                    return;
                }
                const QString line = QString::fromUtf8(received->buffer.left(newline));
                received->buffer.remove(0, newline + 1);
                if (line.isEmpty()) {
                    emit activationRequested(QString());
                } else if (const auto refusal = refusalOf({line})) {
                    log::warning("app", "single instance: link refused: {}",
                                 refusal->toStdString());
                } else if (line.startsWith(QLatin1String("velnor:"))) {
                    emit urlReceived(line);
                    emit activationRequested(line);
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, drain);
        drain();
    }
}

QStringList velnorUrlsFromArguments(const QStringList& arguments) {
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1String("velnor:")))
            urls.push_back(arguments[i]);
    return urls;
}

void bringWindowForward(QWindow& window) {
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.requestActivate();
}

}  // namespace velnor
