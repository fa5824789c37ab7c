// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "tests/support/log_capture.h"

#include "workspace/services/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "core/platform/storage/app_paths.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/sign_in_services.h"

extern char** environ;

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
    QString own;  // stands in for ~/.cache/velnor, the fallback under the user's home

    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        own = scratch.filePath("home/.cache/velnor");
    }
};

TEST_F(SocketFolder, UsesAPrivateRuntimeFolderAndOtherwiseOneUnderHome) {
    const QString runtime = makeFolder(scratch.filePath("run"), 0700);
    EXPECT_EQ(SingleInstance::privateSocketFolder(runtime, own), runtime);
    EXPECT_FALSE(QFile::exists(own));

    const QString open = makeFolder(scratch.filePath("open"), 0755);
    const QString link = scratch.filePath("link");
    ASSERT_TRUE(QFile::link(runtime, link));
    for (const QString& unfit : {QString(), open, link, QStringLiteral("relative/run")}) {
        SCOPED_TRACE(unfit.toStdString());
        EXPECT_EQ(SingleInstance::privateSocketFolder(unfit, own), own);
        EXPECT_EQ(modeOf(own), 0700u);
        EXPECT_EQ(modeOf(scratch.filePath("home/.cache")), 0700u) << "made parents are private";
    }
    // The same folder every time: a second launch finds the first one's socket.
    EXPECT_EQ(
        QDir(scratch.filePath("home/.cache")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList{"velnor"});
}

// A folder of ours that others may enter is closed; a symlink, a file in the way or a folder of
// someone else's is never used, and nothing is made elsewhere instead.
TEST_F(SocketFolder, TightensItsOwnFolderAndNeverUsesOneItDoesNotHold) {
    ASSERT_TRUE(QDir().mkpath(scratch.filePath("home/.cache")));
    makeFolder(own, 0755);
    EXPECT_EQ(SingleInstance::privateSocketFolder(QString(), own), own);
    EXPECT_EQ(modeOf(own), 0700u);

    const QString elsewhere = makeFolder(scratch.filePath("elsewhere"), 0755);
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, own));
    EXPECT_EQ(SingleInstance::privateSocketFolder(QString(), own), QString());
    EXPECT_EQ(modeOf(elsewhere), 0755u);

    QFile file(scratch.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(SingleInstance::privateSocketFolder(QString(), scratch.filePath("file/velnor")),
              QString());
}

TEST_F(SocketFolder, NeverUsesAFolderOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    const uid_t stranger = 4242;
    const QString runtime = makeFolder(scratch.filePath("run"), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), stranger, stranger), 0);
    ASSERT_TRUE(QDir().mkpath(scratch.filePath("home/.cache")));
    makeFolder(own, 0700);
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), stranger, stranger), 0);
    EXPECT_EQ(SingleInstance::privateSocketFolder(runtime, own), QString());
    EXPECT_EQ(ownerOf(own), stranger);
}

TEST(SingleInstanceLinks, OnlyLinksThatArriveWholeAreHandedOver) {
    const QString longest = "velnor://x/" + QString(SingleInstance::maximumLinkBytes - 11, 'a');
    const struct {
        QStringList links;
        bool taken;
    } cases[] = {
        {{}, true},
        {{"velnor://auth/callback?code=1", "velnor://b"}, true},
        {{longest}, true},
        {{longest + "a"}, false},
        {{"velnor://a\nvelnor://b"}, false},  // would arrive as two links
        {{"velnor://a\rb"}, false},
        {{QStringLiteral("velnor://a") + QChar(0x01)}, false},
        {{QStringLiteral("velnor://a") + QChar(0x85)}, false},  // C1 next line
        {{"velnor://ok", QStringLiteral("velnor://a") + QChar(0x7f)}, false},
        {QStringList(5, longest), false},  // each fits, together not
        {QStringList(SingleInstance::maximumLinksPerConnection, "velnor://a"), true},
        {QStringList(SingleInstance::maximumLinksPerConnection + 1, "velnor://a"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.links.join(' ').left(60).toStdString());
        EXPECT_EQ(!SingleInstance::refusalOf(c.links).has_value(), c.taken);
    }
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

    // What an older or foreign sender may still write: a link with a control character is
    // dropped whole, the next one still arrives.
    QLocalSocket raw;
    raw.connectToServer(path);
    ASSERT_TRUE(raw.waitForConnected(5000));
    raw.write("velnor://bad\x01link\nvelnor://c\n");
    ASSERT_TRUE(raw.waitForBytesWritten(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return links.count() == 2; }));
    EXPECT_EQ(links.at(1).at(0).toString(), "velnor://c");
}

// A fake wait: each call runs `during` (the running instance may end meanwhile) and is counted.
struct CountedSleeper final : Sleeper {
    std::function<void()> during = [] {};
    int sleeps = 0;
    void sleep(std::chrono::milliseconds, std::stop_token) override {
        ++sleeps;
        during();
    }
};

// A process of this user holding the instance lock, as a first instance does: a child of this
// test, so the kernel says when it has stopped and takes the lock back when it is killed. It may
// listen on the socket (with room for one waiting connection), and may stop itself as
// `kill -STOP` stops an instance. Between fork and its end it makes only system calls.
class LockHolder {
  public:
    LockHolder(const QString& socketPath, bool listens, bool stops) {
        const QByteArray lock = QFile::encodeName(SingleInstance::lockPathFor(socketPath));
        const QByteArray socketName = QFile::encodeName(socketPath);
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            if (listens) {
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::memcpy(address.sun_path, socketName.constData(),
                            std::min<std::size_t>(socketName.size(), sizeof address.sun_path - 1));
                const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                    ::listen(listener, 0) != 0)
                    ::_exit(2);
            }
            (void)!::write(ready[1], "r", 1);
            if (stops)
                ::raise(SIGSTOP);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the holder never took the lock";
        ::close(ready[0]);
        if (stops) {
            int status = 0;
            EXPECT_EQ(::waitpid(pid_, &status, WUNTRACED), pid_);
            EXPECT_TRUE(WIFSTOPPED(status));
        }
    }
    ~LockHolder() { end(); }

    // As a crash or kill -9 ends it.
    void end() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// Connections nobody accepts, until the socket's queue takes no more (what 51 connections do to a
// stopped instance).
std::vector<int> fillQueue(const QString& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, name.constData(),
                std::min<std::size_t>(name.size(), sizeof address.sun_path - 1));
    std::vector<int> held;
    for (int n = 0; n < 1000; ++n) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            EXPECT_EQ(errno, EAGAIN) << std::strerror(errno);
            ::close(fd);
            return held;
        }
        held.push_back(fd);
    }
    ADD_FAILURE() << "the queue never filled";
    return held;
}

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A first instance that does not answer (stopped, hung, its queue full) still holds the lock: a
// second launch says so and ends without becoming an instance, its socket left in place. Only
// once the first one has ended does a launch take over, replacing the socket it left.
TEST_F(SingleInstanceFixture, ALaunchNeverStartsBesideALiveInstanceThatDoesNotAnswer) {
    struct Case {
        const char* name;
        bool listens, stops, fills;
    };
    for (const auto& c : {Case{"holds the lock, not yet listening", false, false, false},
                          Case{"stopped, its queue full", true, true, true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        LockHolder first(path, c.listens, c.stops);
        const auto queued = c.fills ? fillQueue(path) : std::vector<int>{};
        const ino_t socket = inodeOf(path);
        // A second name keeps the old socket's inode in use, so a new socket cannot be given its
        // number and pass for the old one.
        const QString kept = path + QStringLiteral(".kept");
        QFile::remove(kept);
        if (socket != 0) {
            ASSERT_EQ(
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0)
                << std::strerror(errno);
        }

        CountedSleeper sleeper;
        const auto second = SignInServices::handOverToRunningInstance(
            {"velnor", "velnor://auth/callback?code=1"}, path, 0,
            {{SingleInstance::lockPathFor(path), {}}}, sleeper);
        EXPECT_EQ(second.exitCode, 1);
        // One that has not begun to listen is looked for a bounded time; one that listens and
        // does not answer is not waited for.
        EXPECT_EQ(sleeper.sleeps,
                  c.listens ? 0 : SignInServices::kAnswerWait / SignInServices::kAnswerPoll);
        EXPECT_FALSE(second.instance);
        EXPECT_EQ(inodeOf(path), socket) << "the first instance's socket is left to it";
        EXPECT_EQ(SingleInstance(path).claim(), InstanceLock::State::heldElsewhere);

        for (const int fd : queued)
            ::close(fd);
        first.end();
        auto next = SignInServices::handOverToRunningInstance({"velnor"}, path, 0);
        ASSERT_EQ(next.exitCode, std::nullopt);
        ASSERT_TRUE(next.instance);
        ASSERT_TRUE(next.instance->listen());
        EXPECT_NE(inodeOf(path), 0u);
        if (c.listens) {
            EXPECT_NE(inodeOf(path), socket) << "the socket left behind was replaced";
        }
        QSignalSpy activations(next.instance.get(), &SingleInstance::activationRequested);
        EXPECT_TRUE(SingleInstance(path).forwardToRunningInstance({}));
        EXPECT_TRUE(activations.wait(5000));
        QFile::remove(kept);
    }
}

// Connections that say nothing are not all kept: past the cap the oldest go, so a thousand idle
// ones neither use up the instance's descriptors nor keep a later launch's link out.
TEST_F(SingleInstanceFixture, IdleConnectionsBeyondTheCapCloseTheOldest) {
    reported = ::geteuid();
    SingleInstance running(path, readReported);
    ASSERT_TRUE(running.listen());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    const std::size_t count = SingleInstance::maximumOpenConnections + 20;
    for (std::size_t n = 0; n < count; ++n) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path);
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
        QCoreApplication::processEvents();  // the instance takes it
    }
    const auto closed = [&] {
        return std::ranges::count_if(idle, [](const auto& socket) {
            return socket->state() == QLocalSocket::UnconnectedState;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed() == 20; })) << closed();
    EXPECT_EQ(idle.back()->state(), QLocalSocket::ConnectedState) << "the newest are kept";

    QSignalSpy links(&running, &SingleInstance::urlReceived);
    EXPECT_TRUE(SingleInstance(path).forwardToRunningInstance({"velnor://a"}));
    ASSERT_TRUE(links.wait(5000));
    EXPECT_EQ(links.at(0).at(0).toString(), "velnor://a");
}

// The lock is the instance's alone while it lives, also against another descriptor of this same
// process; the close-on-exec descriptor ends with it. Without a private folder there is none.
TEST_F(SingleInstanceFixture, TheLockIsHeldOnceAndLetGoWithItsHolder) {
    {
        InstanceLock first(SingleInstance::lockPathFor(path));
        EXPECT_EQ(first.state(), InstanceLock::State::taken);
        EXPECT_EQ(InstanceLock(SingleInstance::lockPathFor(path)).state(),
                  InstanceLock::State::heldElsewhere);
    }
    EXPECT_EQ(InstanceLock(SingleInstance::lockPathFor(path)).state(), InstanceLock::State::taken);
    EXPECT_EQ(InstanceLock(folder.filePath("missing/velnor-instance.lock")).state(),
              InstanceLock::State::unavailable);
    EXPECT_EQ(InstanceLock(QString()).state(), InstanceLock::State::unavailable);
}

// A program the instance starts (a link opened, Relaunch after an update) does not inherit the
// lock: once the holder is gone, a new launch takes it though that program still runs.
TEST_F(SingleInstanceFixture, AProgramTheHolderStartedDoesNotKeepTheLock) {
    const QString lockPath = SingleInstance::lockPathFor(path);
    auto holder = std::make_unique<InstanceLock>(lockPath);
    ASSERT_EQ(holder->state(), InstanceLock::State::taken);
    pid_t child = -1;
    char program[] = "/bin/sleep";
    char seconds[] = "60";
    char* argv[] = {program, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
    holder.reset();  // the holder ends; the program it started lives on
    EXPECT_EQ(InstanceLock(lockPath).state(), InstanceLock::State::taken);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// The environment a launch reads its folders from, set for the life of this object and put
// back after: the road `main` takes reads the process's own environment.
class LaunchEnvironment {
  public:
    explicit LaunchEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name.c_str());
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ~LaunchEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    LaunchEnvironment(const LaunchEnvironment&) = delete;
    LaunchEnvironment& operator=(const LaunchEnvironment&) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The folders of one launch under `root`: a home, and the XDG folders each launch may name.
std::map<std::string, std::optional<std::string>> launchFolders(const QString& root,
                                                                const QString& runtime,
                                                                const QString& data,
                                                                const QString& config,
                                                                const QString& cache = {}) {
    const auto optional = [&](const QString& name) -> std::optional<std::string> {
        if (name.isEmpty())
            return std::nullopt;
        const QString folder = root + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder.toStdString();
    };
    return {{"HOME", (root + "/home").toStdString()},
            {"XDG_RUNTIME_DIR", optional(runtime)},
            {"XDG_DATA_HOME", optional(data)},
            {"XDG_CONFIG_HOME", optional(config)},
            {"XDG_CACHE_HOME", optional(cache)}};
}

// Launches as `main` launches, through the environment, that would share a file meet at a lock
// wherever their runtime folders are: one that shares the data folder, or only the config folder
// where the workspace's record is, never runs beside the first; one that shares nothing does.
TEST_F(SingleInstanceFixture, LaunchesThatWouldShareAFileNeverRunSideBySide) {
    const QString root = folder.path();
    struct Second {
        const char* name;
        QString runtime, data, config, cache;
        bool runsBeside;
        int exitCode = 1;  // when it does not run beside
    };
    const Second seconds[] = {
        {"another runtime folder", "run-2", "data", "config", "", false},
        {"no runtime folder (the socket under the home folder)", "", "data", "config", "", false},
        {"another runtime and data folder, the same config folder", "run-2", "data-2", "config",
         "cache-2", false},
        {"another runtime and config folder, the same data folder", "run-2", "data", "config-2",
         "cache-2", false},
        {"only the cache folder shared", "run-2", "data-2", "config-2", "", false},
        // The socket shared, so the lock beside it: the first instance takes the hand-over.
        {"only the runtime folder shared", "run", "data-2", "config-2", "cache-2", false, 0},
        {"nothing shared", "run-2", "data-2", "config-2", "cache-2", true},
    };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.name);
        SignInServices::Launch first;
        {
            LaunchEnvironment environment(launchFolders(root, "run", "data", "config"));
            first = SignInServices::handOverToRunningInstance({"velnor"});
            ASSERT_TRUE(first.instance);
            ASSERT_TRUE(first.instance->listen());
        }
        LaunchEnvironment environment(
            launchFolders(root, second.runtime, second.data, second.config, second.cache));
        auto beside = SignInServices::handOverToRunningInstance({"velnor"});
        EXPECT_EQ(beside.instance != nullptr, second.runsBeside);
        EXPECT_EQ(beside.exitCode,
                  second.runsBeside ? std::nullopt : std::optional(second.exitCode));
        beside.instance.reset();
        first.instance.reset();
        // Once the first has ended, the same launch is the instance.
        EXPECT_TRUE(SignInServices::handOverToRunningInstance({"velnor"}).instance);
    }
}

// Two launches close together, as `main` launches them: the first takes its locks some time
// before it listens, and the second, in between, hands its sign-in link over once it does (the
// link reaches the first's sign-in), starts itself when the first ends or quits meanwhile, and
// gives up only after a bounded look, the first's workspace left to it.
TEST_F(SingleInstanceFixture, ALaunchJustAfterAnotherHandsItsLinkOverOnceThatOneListens) {
    enum class Meanwhile { listens, neverListens, ends, quitsAndEnds };
    const struct {
        const char* name;
        Meanwhile meanwhile;
        std::optional<int> exitCode;  // none: the second launch is the instance
        int sleeps;
    } cases[] = {
        {"the first listens after two looks", Meanwhile::listens, 0, 2},
        {"the first never listens", Meanwhile::neverListens, 1,
         SignInServices::kAnswerWait / SignInServices::kAnswerPoll},
        {"the first ends meanwhile", Meanwhile::ends, std::nullopt, 2},
        {"the first quits meanwhile, then ends", Meanwhile::quitsAndEnds, std::nullopt, 4},
    };
    const QString link = "velnor://auth/callback?code=1";
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchEnvironment environment(
            launchFolders(folder.path() + "/" + QString::number(made++), "run", "data", "config"));
        auto first = SignInServices::handOverToRunningInstance({"velnor"});
        ASSERT_TRUE(first.instance);
        std::optional<SignInServices> running;  // the first, once it listens
        CountedSleeper sleeper;
        sleeper.during = [&] {
            if (sleeper.sleeps != 2)
                return;
            if (c.meanwhile == Meanwhile::listens)
                running.emplace(QStringList{"velnor"}, std::move(first.instance));
            else if (c.meanwhile == Meanwhile::ends)
                first.instance.reset();
            else if (c.meanwhile == Meanwhile::quitsAndEnds)
                first.instance->stopAnswering();
        };
        if (c.meanwhile == Meanwhile::quitsAndEnds) {
            sleeper.during = [&, quit = sleeper.during] {
                quit();
                if (sleeper.sleeps == 4)
                    first.instance.reset();
            };
        }
        auto second = SignInServices::handOverToRunningInstance({"velnor", link}, sleeper);
        EXPECT_EQ(second.exitCode, c.exitCode);
        EXPECT_EQ(second.instance != nullptr, !c.exitCode.has_value());
        EXPECT_EQ(sleeper.sleeps, c.sleeps);
        if (c.meanwhile == Meanwhile::listens) {
            ASSERT_TRUE(running);
            EXPECT_TRUE(QTest::qWaitFor([&] { return running->links().queuedCount() == 1; }))
                << "the link never reached the first instance";
        }
        if (c.meanwhile == Meanwhile::neverListens) {
            EXPECT_EQ(SingleInstance(SingleInstance::defaultServerName()).claim(),
                      InstanceLock::State::heldElsewhere)
                << "the first keeps its locks";
        }
    }

    // One that says it listens, in another runtime folder, is not looked for again.
    const QString root = folder.path() + "/elsewhere";
    std::optional<SignInServices> running;
    {
        LaunchEnvironment environment(launchFolders(root, "run", "data", "config"));
        auto first = SignInServices::handOverToRunningInstance({"velnor"});
        ASSERT_TRUE(first.instance);
        running.emplace(QStringList{"velnor"}, std::move(first.instance));
    }
    LaunchEnvironment environment(launchFolders(root, "run-2", "data", "config"));
    CountedSleeper sleeper;
    EXPECT_EQ(SignInServices::handOverToRunningInstance({"velnor", link}, sleeper).exitCode, 1);
    EXPECT_EQ(sleeper.sleeps, 0);
}

// The locks a launch takes: beside its socket, and in each folder it writes.
TEST_F(SingleInstanceFixture, ALaunchLocksEveryFolderItWrites) {
    const std::filesystem::path root = folder.path().toStdString();
    const AppPaths paths(root / "data/Velnor", root / "config/velnor", root / "cache/velnor");
    const auto places = SingleInstance::lockPlacesFor(path, paths);
    std::vector<QString> locks;
    for (const auto& place : places) {
        EXPECT_TRUE(place.problem.isEmpty()) << place.problem.toStdString();
        locks.push_back(place.path);
    }
    const QString base = folder.path();
    EXPECT_EQ(locks, (std::vector<QString>{SingleInstance::lockPathFor(path),
                                           base + "/data/Velnor/velnor-instance.lock",
                                           base + "/config/velnor/velnor-instance.lock",
                                           base + "/cache/velnor/velnor-instance.lock"}));
    // The socket under the cache folder shares its lock; no cache folder, no lock there.
    const auto fallback = SingleInstance::lockPlacesFor(
        QString::fromStdString((root / "cache/velnor/velnor-instance").string()),
        AppPaths(root / "data/Velnor", root / "config/velnor"));
    EXPECT_EQ(fallback.size(), 3u);
}

// A cache folder that cannot be had (here one below a folder anyone may write to; as well one
// another user made in a shared sticky folder) keeps no cache, so it needs no lock: the launch
// goes on with the others, and leaves that folder as it is.
TEST_F(SingleInstanceFixture, ACacheFolderThatCannotBeHadIsNoReasonNotToStart) {
    const QString home = folder.path() + "/open-cache";
    LaunchEnvironment environment(launchFolders(home, "run", "data", "config", "cache"));
    const QByteArray cache = QFile::encodeName(home + "/cache");
    ASSERT_EQ(::chmod(cache.constData(), 0777), 0);
    const QString server = SingleInstance::defaultServerName();
    for (const auto& place : SingleInstance::defaultLockPlaces(server)) {
        EXPECT_TRUE(place.problem.isEmpty()) << place.problem.toStdString();
        EXPECT_FALSE(place.path.startsWith(home + "/cache")) << place.path.toStdString();
    }
    testing::LogCapture log;
    auto launch = SignInServices::handOverToRunningInstance({"velnor"});
    EXPECT_TRUE(launch.instance) << log.text();
    EXPECT_EQ(launch.exitCode, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(home + "/cache/velnor"));
    struct stat info {};
    ASSERT_EQ(::stat(cache.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0777u);
}

// One lock file reached by two spellings of its folder is one lock: opened twice, its second
// lock would fail against the first and the launch would take itself for a second one. Here the
// socket falls back to the cache folder, whose lock the cache folder's spelling names again.
TEST_F(SingleInstanceFixture, ALockNamedTwiceIsTakenOnce) {
    const QString root = folder.path();
    int made = 0;
    for (const char* cache : {"/cache", "./cache", "cache/"}) {
        SCOPED_TRACE(cache);
        const QString home = root + "/" + QString::number(made++);
        LaunchEnvironment environment(launchFolders(home, "", "data", "config", cache));
        const QString server = SingleInstance::defaultServerName();
        ASSERT_FALSE(server.isEmpty());
        EXPECT_EQ(SingleInstance::defaultLockPlaces(server).size(), 3u);
        testing::LogCapture log;
        auto launch = SignInServices::handOverToRunningInstance({"velnor"});
        ASSERT_TRUE(launch.instance) << log.text();
        EXPECT_EQ(launch.exitCode, std::nullopt);
        EXPECT_EQ(launch.instance->claim(), InstanceLock::State::taken);
    }
}

// Without a lock to be had nothing would keep a second copy off the workspace, so the launch
// does not start, and says why: the lock file a symbolic link or closed to this user, or its
// folder one another user made.
TEST_F(SingleInstanceFixture, ALaunchWithoutAUsableLockDoesNotStart) {
    const QString root = folder.path();
    enum class Spoiled { unusable, stillUsable, cannotBeMadeHere };
    struct Case {
        const char* name;
        std::function<Spoiled(const QString& lock)> spoil;
        const char* why;
    };
    const bool asRoot = ::geteuid() == 0;
    const Case cases[] = {
        {"the lock a symbolic link",
         [](const QString& lock) {
             EXPECT_TRUE(QFile::link(QFileInfo(lock).absolutePath() + "/elsewhere", lock));
             return Spoiled::unusable;
         },
         "is a symbolic link"},
        {"the lock closed to this user",
         [asRoot](const QString& lock) {
             QFile file(lock);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.setPermissions({}));
             // Root opens a file whatever its mode: there the lock is still had.
             return asRoot ? Spoiled::stillUsable : Spoiled::unusable;
         },
         "cannot be opened: Permission denied"},
        {"its folder another user's",
         [asRoot](const QString& lock) {
             if (!asRoot)
                 return Spoiled::cannotBeMadeHere;  // handing a folder over needs root
             const QByteArray folder = QFile::encodeName(QFileInfo(lock).absolutePath());
             EXPECT_EQ(::chmod(folder.constData(), 0777), 0);
             EXPECT_EQ(::chown(folder.constData(), 65534, 65534), 0);
             return Spoiled::unusable;
         },
         "belongs to another user (uid 65534)"},
        // Another user put a lock of theirs in the folder (while it was open to them) and holds
        // it: it is never taken for this user's own.
        {"the lock another user's file",
         [asRoot](const QString& lock) {
             if (!asRoot)
                 return Spoiled::cannotBeMadeHere;
             QFile file(lock);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             EXPECT_EQ(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
             return Spoiled::unusable;
         },
         "belongs to another user (uid 65534)"},
        {"the lock a FIFO",
         [](const QString& lock) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
             return Spoiled::unusable;
         },
         "is not a regular file"},
        // A second name of a file of this user's: taking it as the lock would empty the file.
        {"the lock a hard link to another file",
         [](const QString& lock) {
             const QString other = QFileInfo(lock).absolutePath() + "/thesis.txt";
             QFile file(other);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("chapter one\n") > 0);
             file.close();
             EXPECT_EQ(
                 ::link(QFile::encodeName(other).constData(), QFile::encodeName(lock).constData()),
                 0);
             return Spoiled::unusable;
         },
         "has other names (hard links)"},
    };
    int made = 0;
    if (!asRoot)
        std::fputs("a folder of another user's needs root to make: that case is left out\n",
                   stderr);
    for (const auto& c : cases) {
        for (const char* spoiled : {"data/Velnor", "config/velnor"}) {
            SCOPED_TRACE(std::string(c.name) + " in " + spoiled);
            const QString home = root + "/" + QString::number(made++);
            LaunchEnvironment environment(launchFolders(home, "run", "data", "config"));
            ASSERT_TRUE(QDir().mkpath(home + "/" + spoiled));
            const QString lock = home + "/" + spoiled + "/velnor-instance.lock";
            const Spoiled spoiled = c.spoil(lock);
            if (spoiled == Spoiled::cannotBeMadeHere)
                continue;
            testing::LogCapture log;
            const auto launch = SignInServices::handOverToRunningInstance({"velnor"});
            if (spoiled == Spoiled::stillUsable) {
                EXPECT_TRUE(launch.instance) << log.text();
                continue;
            }
            EXPECT_FALSE(launch.instance);
            EXPECT_EQ(launch.exitCode, 1);
            EXPECT_NE(log.text().find(c.why), std::string::npos) << log.text();
        }
    }
}

// Once an instance quits its event loop stops: it takes no more hand-overs (its socket is
// closed), and a launch meanwhile waits for it to end and becomes the instance, with a window of
// its own, instead of being told it is already running.
TEST_F(SingleInstanceFixture, ALaunchWhileTheInstanceQuitsWaitsForItAndStarts) {
    reported = ::geteuid();
    const std::vector<SingleInstance::LockPlace> locks = {{SingleInstance::lockPathFor(path), {}},
                                                          {folder.filePath("data.lock"), {}}};
    auto running = SignInServices::handOverToRunningInstance({"velnor"}, path, 0, locks);
    ASSERT_TRUE(running.instance);
    ASSERT_TRUE(running.instance->listen());
    running.instance->stopAnswering();
    EXPECT_FALSE(SingleInstance(path).forwardToRunningInstance({}))
        << "a quitting instance took a hand-over";

    CountedSleeper sleeper;
    sleeper.during = [&] {
        if (sleeper.sleeps == 3)
            running.instance.reset();  // it has ended
    };
    auto next = SignInServices::handOverToRunningInstance({"velnor", "velnor://a"}, path, 0, locks,
                                                          sleeper);
    ASSERT_TRUE(next.instance);
    EXPECT_EQ(sleeper.sleeps, 3);
    ASSERT_TRUE(next.instance->listen());
    QSignalSpy activations(next.instance.get(), &SingleInstance::activationRequested);
    EXPECT_TRUE(SingleInstance(path).forwardToRunningInstance({}));
    EXPECT_TRUE(activations.wait(5000));
    // The word the ended holder left is not the new holder's: a launch now hands over at once.
    CountedSleeper third;
    EXPECT_EQ(
        SignInServices::handOverToRunningInstance({"velnor"}, path, 2000, locks, third).exitCode,
        0);
    EXPECT_EQ(third.sleeps, 0);

    // One that never ends is waited for a bounded time, then named.
    next.instance->stopAnswering();
    CountedSleeper patient;
    const auto given =
        SignInServices::handOverToRunningInstance({"velnor"}, path, 0, locks, patient);
    EXPECT_FALSE(given.instance);
    EXPECT_EQ(given.exitCode, 1);
    EXPECT_EQ(patient.sleeps, SignInServices::kQuitWait / SignInServices::kQuitPoll);

    // A holder that does not listen and is not quitting is looked for as one that has just
    // started, not waited for as one that quits. (Every instance clears the word of one that
    // ended quitting when it takes the lock; this holder is bare.)
    next.instance.reset();
    QFile::remove(SingleInstance::lockPathFor(path));
    LockHolder hung(path, false, false);
    CountedSleeper looked;
    EXPECT_EQ(SignInServices::handOverToRunningInstance(
                  {"velnor"}, path, 0, {{SingleInstance::lockPathFor(path), {}}}, looked)
                  .exitCode,
              1);
    EXPECT_EQ(looked.sleeps, SignInServices::kAnswerWait / SignInServices::kAnswerPoll);
}

// The instance that held the lock may end while a launch hands over to it: the hand-over fails,
// and the launch, which then has the lock, starts instead of giving up without a reason.
TEST_F(SingleInstanceFixture, ALaunchStartsWhenTheInstanceEndsDuringItsHandOver) {
    const std::vector<SingleInstance::LockPlace> locks = {{SingleInstance::lockPathFor(path), {}},
                                                          {folder.filePath("data.lock"), {}}};
    auto running = SignInServices::handOverToRunningInstance({"velnor"}, path, 0, locks);
    ASSERT_TRUE(running.instance);
    ASSERT_TRUE(running.instance->listen());
    CountedSleeper sleeper;
    testing::LogCapture log;
    auto next = SignInServices::handOverToRunningInstance(
        {"velnor"}, path, 2000, locks, sleeper, [&](qintptr) -> std::optional<uid_t> {
            running.instance.reset();  // it ends while the launch is connected to it
            return std::nullopt;
        });
    EXPECT_FALSE(running.instance);
    EXPECT_EQ(next.exitCode, std::nullopt) << log.text();
    ASSERT_TRUE(next.instance);
    EXPECT_TRUE(next.instance->listen());
    EXPECT_EQ(log.text().find("no instance lock"), std::string::npos) << log.text();
}

// A launch that waited for an instance to quit may find the next one just started, not yet
// listening: it waits for that one as well and hands it its link, instead of dropping it.
TEST_F(SingleInstanceFixture, ALaunchThatWaitedForAQuitHandsItsLinkToTheNextInstance) {
    const std::vector<SingleInstance::LockPlace> locks = {{SingleInstance::lockPathFor(path), {}}};
    auto quitting = SignInServices::handOverToRunningInstance({"velnor"}, path, 0, locks);
    ASSERT_TRUE(quitting.instance);
    ASSERT_TRUE(quitting.instance->listen());
    quitting.instance->stopAnswering();
    SignInServices::Launch next;
    std::optional<SignInServices> running;
    CountedSleeper sleeper;
    sleeper.during = [&] {
        if (sleeper.sleeps == 2) {  // it ends, and another launch takes the locks
            quitting.instance.reset();
            next = SignInServices::handOverToRunningInstance({"velnor"}, path, 0, locks);
        }
        if (sleeper.sleeps == 4 && next.instance)  // which listens a little later
            running.emplace(QStringList{"velnor"}, std::move(next.instance));
    };
    const auto launch = SignInServices::handOverToRunningInstance(
        {"velnor", "velnor://auth/callback?code=1"}, path, 2000, locks, sleeper);
    EXPECT_EQ(launch.exitCode, std::optional(0)) << "the link was dropped";
    ASSERT_TRUE(running) << "looked " << sleeper.sleeps << " times";
    EXPECT_TRUE(QTest::qWaitFor([&] { return running->links().queuedCount() == 1; }));
}

// An instance that could not listen (its socket path too long for a socket address) says so in
// its locks: a later launch is told at once that it does not answer, not kept looking for it.
TEST_F(SingleInstanceFixture, ALaunchIsNotKeptWaitingByAnInstanceThatCouldNotListen) {
    const QString deep = folder.filePath(QString(110, 'd'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString unreachable = deep + "/velnor-instance";
    const std::vector<SingleInstance::LockPlace> locks = {{folder.filePath("data.lock"), {}}};
    auto first = SignInServices::handOverToRunningInstance({"velnor"}, unreachable, 0, locks);
    ASSERT_TRUE(first.instance);
    SignInServices running(QStringList{"velnor"}, std::move(first.instance));  // listen() fails
    CountedSleeper sleeper;
    ::testing::internal::CaptureStderr();
    const auto exitCode = SignInServices::handOverToRunningInstance(
                              {"velnor", "velnor://a"}, unreachable, 0, locks, sleeper)
                              .exitCode;
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, std::optional(1));
    EXPECT_EQ(sleeper.sleeps, 0);
    // Not the line for one that may be stopped or busy: this one will never answer.
    EXPECT_NE(printed.find("velnor: Velnor is running but could not listen for links (see its "
                           "log); the link was not handed over."),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("does not answer"), std::string::npos) << printed;
}

// A launch that finds a lock held goes no further: it never holds a later one meanwhile, which
// two launches at once could each take from the other.
TEST_F(SingleInstanceFixture, AClaimStopsAtTheFirstLockHeldElsewhere) {
    const QString first = folder.filePath("first.lock");
    const QString second = folder.filePath("second.lock");
    InstanceLock held(first);
    ASSERT_EQ(held.state(), InstanceLock::State::taken);
    SingleInstance launch(path, {{first, {}}, {second, {}}}, readReported);
    EXPECT_EQ(launch.claim(), InstanceLock::State::heldElsewhere);
    EXPECT_FALSE(QFile::exists(second)) << "the later lock was taken meanwhile";
}

// One connection hands over what one launch may: past maximumLinksPerConnection links it is
// closed, however short the links, and no more of them are taken or logged.
TEST_F(SingleInstanceFixture, OneConnectionHandsOverABoundedNumberOfLinks) {
    reported = ::geteuid();
    SingleInstance running(path, readReported);
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&running, &SingleInstance::urlReceived);
    QLocalSocket flood;
    flood.connectToServer(path);
    ASSERT_TRUE(flood.waitForConnected(5000));
    QByteArray lines;
    for (int n = 0; n < 5'000; ++n)  // short enough together for one message
        lines += "velnor://a\n";
    flood.write(lines);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 10'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(links.count(), SingleInstance::maximumLinksPerConnection);

    // A launch's own links, at the limit, all arrive.
    EXPECT_TRUE(SingleInstance(path).forwardToRunningInstance(
        QStringList(SingleInstance::maximumLinksPerConnection, "velnor://b")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return links.count() == 2 * SingleInstance::maximumLinksPerConnection; }));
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
