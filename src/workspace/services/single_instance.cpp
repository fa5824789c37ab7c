// Before any Qt header: Qt defines `emit` as a macro, and the log facade has a function of that
// name.
#include "core/foundation/log.h"

#include "workspace/services/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace velnor {

QString SingleInstance::defaultServerName() {
    return QStringLiteral("velnor-instance-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forwardToRunningInstance(const QStringList& urls, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = urls.join(QLatin1Char('\n')).toUtf8() + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
    // A socket that answers belongs to a running instance. Listening would replace it (the socket
    // is made aside and renamed into place) and send the browser's callbacks here, away from the
    // window that started the sign-in.
    {
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(500)) {
            log::warning("app", "single instance: another instance is running; links go there");
            return false;
        }
    }
    server_ = new QLocalServer(this);
    // Only this user may hand URLs to the instance.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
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
                if (line.startsWith(QLatin1String("velnor:")))
                    emit urlReceived(line);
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

}  // namespace velnor
