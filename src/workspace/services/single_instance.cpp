// Before any Qt header: Qt defines `emit` as a macro, and the log facade has a function of that
// name.
#include "core/foundation/log.h"

#include "workspace/services/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWindow>

namespace velnor {
namespace {

constexpr auto socketFileName = "velnor-instance";

// A real folder (no symlink), owned by this user, that no one else may enter or list.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// A new folder of ours under `base` that nobody else can have made or be using.
QString freshPrivateFolder(const QString& base) {
    QByteArray pattern =
        QFile::encodeName(QDir(base).filePath(QStringLiteral("velnor-%1-XXXXXX").arg(::geteuid())));
    if (::mkdtemp(pattern.data()) == nullptr)  // mkdtemp makes it 0700
        return {};
    const QString path = QFile::decodeName(pattern);
    return isPrivateFolder(path) ? path : QString();
}

}  // namespace

std::optional<uid_t> SingleInstance::peerUidOf(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0 || ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET,
                                             SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

QString SingleInstance::privateSocketFolder(const QString& runtimeFolder,
                                            const QString& temporaryBase) {
    // The runtime folder only counts as an absolute path to a private folder of ours: the
    // desktop's convention says to ignore it otherwise.
    if (QDir::isAbsolutePath(runtimeFolder) && isPrivateFolder(runtimeFolder))
        return QDir::cleanPath(runtimeFolder);
    if (!runtimeFolder.isEmpty())
        log::warning("app", "single instance: the runtime folder is not private; using our own");

    const QString own = QDir(temporaryBase).filePath(QStringLiteral("velnor-%1").arg(::geteuid()));
    const QByteArray encoded = QFile::encodeName(own);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return freshPrivateFolder(temporaryBase);
    if (isPrivateFolder(own))
        return own;
    // Someone made the name first (another user, a symlink) or opened it up: what is in there
    // cannot be trusted. A folder of our own keeps the links private, though later launches will
    // not find this instance.
    log::error("app", "single instance: the socket folder is not ours alone; using a fresh one");
    return freshPrivateFolder(temporaryBase);
}

QString SingleInstance::defaultServerName() {
    // Once per process: a fresh folder made when the usual one is taken must serve both the
    // attempt to forward and the listener.
    static const QString name = [] {
        const QString folder =
            privateSocketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
        if (folder.isEmpty()) {
            log::error("app", "single instance: no private folder for the socket");
            return QString();
        }
        return QDir(folder).filePath(QLatin1String(socketFileName));
    }();
    return name;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : SingleInstance(std::move(serverName), &SingleInstance::peerUidOf, parent) {}

SingleInstance::SingleInstance(QString serverName, PeerUidReader readPeerUid, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)), readPeerUid_(std::move(readPeerUid)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isOwnUser(const QLocalSocket& socket) const {
    const std::optional<uid_t> uid = readPeerUid_(socket.socketDescriptor());
    return uid && *uid == ::geteuid();
}

bool SingleInstance::forwardToRunningInstance(const QStringList& urls, int timeoutMs) const {
    if (serverName_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!isOwnUser(socket)) {
        log::error("app", "single instance: the socket's listener is another user's; sent nothing");
        socket.abort();
        return false;
    }
    // One link a line; a lone empty line asks only for the window.
    const QByteArray message =
        urls.isEmpty() ? QByteArray("\n") : urls.join(QLatin1Char('\n')).toUtf8() + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
    if (serverName_.isEmpty()) {
        log::error("app",
                   "single instance: no private socket path; links from the browser and "
                   "later launches cannot reach this window");
        return false;
    }
    // A socket that answers for this user belongs to a running instance. Listening would replace
    // it (the socket is made aside and renamed into place) and send the browser's callbacks here,
    // away from the window that started the sign-in.
    bool foreign = false;
    {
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
    if (foreign || !server_->listen(serverName_)) {
        // A socket file without a listener is left over from a crash.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) {
            log::error("app", "single instance: cannot listen for forwarded links");
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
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
        auto buffer = std::make_shared<QByteArray>();
        const auto drain = [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > maximumMessageBytes) {
                log::warning("app", "single instance: oversized message dropped");
                buffer->clear();
                socket->abort();
                return;
            }
            qsizetype newline;
            while ((newline = buffer->indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(buffer->left(newline));
                buffer->remove(0, newline + 1);
                if (line.isEmpty()) {
                    emit activationRequested(QString());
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
