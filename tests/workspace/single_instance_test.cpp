#include "workspace/services/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace velnor {
namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

uid_t ownerOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_uid;
}

QString makeFolder(const QString& path, mode_t mode) {
    EXPECT_EQ(::mkdir(QFile::encodeName(path).constData(), mode), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
}

struct SocketFolder : ::testing::Test {
    QTemporaryDir scratch;
    QString base;       // stands in for the shared temporary folder
    QString ownFolder;  // the folder we make there when the runtime folder will not do

    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        base = makeFolder(scratch.filePath("tmp"), 01777);
        ownFolder = QDir(base).filePath(QStringLiteral("velnor-%1").arg(::geteuid()));
    }
};

TEST_F(SocketFolder, UsesAPrivateRuntimeFolderAndOtherwiseMakesItsOwn) {
    const QString runtime = makeFolder(scratch.filePath("run"), 0700);
    EXPECT_EQ(SingleInstance::privateSocketFolder(runtime, base), runtime);
    EXPECT_FALSE(QFile::exists(ownFolder));

    const QString open = makeFolder(scratch.filePath("open"), 0755);
    const QString link = scratch.filePath("link");
    ASSERT_TRUE(QFile::link(runtime, link));
    for (const QString& unfit : {QString(), open, link, QStringLiteral("relative/run")}) {
        SCOPED_TRACE(unfit.toStdString());
        EXPECT_EQ(SingleInstance::privateSocketFolder(unfit, base), ownFolder);
        EXPECT_EQ(modeOf(ownFolder), 0700u);
    }
}

// Whoever makes the folder's name first must not get our links: a folder of someone else's, a
// symlink, or one that others may enter is never used.
TEST_F(SocketFolder, NeverUsesAFolderItDoesNotHoldAlone) {
    const QString elsewhere = makeFolder(scratch.filePath("elsewhere"), 0700);
    const std::function<void()> squats[] = {
        [&] { makeFolder(ownFolder, 0755); },
        [&] { ASSERT_TRUE(QFile::link(elsewhere, ownFolder)); },
    };
    for (const auto& squat : squats) {
        QDir(ownFolder).removeRecursively();
        QFile::remove(ownFolder);
        squat();
        const QString chosen = SingleInstance::privateSocketFolder(QString(), base);
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_NE(chosen, ownFolder);
        EXPECT_NE(chosen, elsewhere);
        EXPECT_TRUE(chosen.startsWith(base + '/'));
        EXPECT_EQ(modeOf(chosen), 0700u);
    }
}

TEST_F(SocketFolder, NeverUsesAFolderOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    const uid_t stranger = 4242;
    const QString runtime = makeFolder(scratch.filePath("run"), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), stranger, stranger), 0);
    makeFolder(ownFolder, 0700);
    ASSERT_EQ(::chown(QFile::encodeName(ownFolder).constData(), stranger, stranger), 0);

    const QString chosen = SingleInstance::privateSocketFolder(runtime, base);
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_NE(chosen, runtime);
    EXPECT_NE(chosen, ownFolder);
    EXPECT_EQ(ownerOf(chosen), ::geteuid());
}

TEST(SingleInstancePeer, TheKernelNamesThePeersUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(SingleInstance::peerUidOf(pair[0]), ::geteuid());
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(SingleInstance::peerUidOf(-1), std::nullopt);
}

// A listener and its peers, where the user ID each side reports for the other can be changed.
struct SingleInstanceFixture : ::testing::Test {
    QTemporaryDir folder;
    QString path = folder.filePath("velnor-instance");
    std::optional<uid_t> reported = ::geteuid() + 1;  // another user, until a test says otherwise
    SingleInstance::PeerUidReader readReported = [this](qintptr) { return reported; };
};

// Whoever squats the socket name must receive nothing, sign-in codes least of all; the new launch
// then takes the name back and serves this user's later launches itself.
TEST_F(SingleInstanceFixture, NeverHandsLinksToAnotherUsersListener) {
    QLocalServer squatter;
    ASSERT_TRUE(squatter.listen(path));
    QByteArray received;
    QObject::connect(&squatter, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = squatter.nextPendingConnection())
            QObject::connect(socket, &QLocalSocket::readyRead,
                             [&received, socket] { received += socket->readAll(); });
    });

    SingleInstance launch(path, readReported);
    EXPECT_FALSE(launch.forwardToRunningInstance({"velnor://auth/callback?code=secret"}));
    ASSERT_TRUE(launch.listen());

    reported = ::geteuid();
    QSignalSpy links(&launch, &SingleInstance::urlReceived);
    EXPECT_TRUE(SingleInstance(path).forwardToRunningInstance({"velnor://auth/callback?code=2"}));
    ASSERT_TRUE(links.wait(5000));
    EXPECT_EQ(links.at(0).at(0).toString(), "velnor://auth/callback?code=2");
    QTest::qWait(50);  // let a stray byte to the squatter arrive, if any was sent
    EXPECT_TRUE(received.isEmpty()) << received.toStdString();
}

TEST_F(SingleInstanceFixture, RefusesLinksFromAnotherUser) {
    SingleInstance running(path, readReported);
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&running, &SingleInstance::urlReceived);
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    // The sender sees its own user at the other end, so it sends; the listener refuses it.
    QLocalSocket stranger;
    stranger.connectToServer(path);
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("velnor://auth/callback?code=forged\n");
    ASSERT_TRUE(stranger.waitForBytesWritten(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }))
        << "the listener drops a stranger's connection";
    EXPECT_EQ(links.count(), 0);
    EXPECT_EQ(activations.count(), 0);

    reported = ::geteuid();
    EXPECT_TRUE(SingleInstance(path).forwardToRunningInstance({"velnor://auth/callback?code=1"}));
    ASSERT_TRUE(links.wait(5000));
    EXPECT_EQ(links.count(), 1);
}

// A plain second launch brings the running window forward; one with links does as well, once per
// link, and the links reach sign-in.
TEST_F(SingleInstanceFixture, ASecondLaunchAsksForTheWindowWithItsLinks) {
    reported = ::geteuid();
    SingleInstance running(path, readReported);
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&running, &SingleInstance::urlReceived);
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    ASSERT_TRUE(SingleInstance(path).forwardToRunningInstance({}));
    ASSERT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.at(0).at(0).toString(), QString());
    EXPECT_EQ(links.count(), 0);

    ASSERT_TRUE(SingleInstance(path).forwardToRunningInstance(
        velnorUrlsFromArguments({"velnor", "--verbose", "velnor://a", "https://b"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.count() == 2; }));
    EXPECT_EQ(activations.at(1).at(0).toString(), "velnor://a");
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), "velnor://a");
}

TEST(SingleInstanceWindow, ComesForwardFromMinimized) {
    QWindow window;
    window.resize(200, 100);
    window.showMinimized();
    bringWindowForward(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
}

}  // namespace
}  // namespace velnor
