#include <gtest/gtest.h>

#undef signals
#include <libsecret/secret.h>

#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/foundation/bytes.h"
#include "core/platform/storage/loaded_library.h"
#include "tests/support/temp_dir.h"
#include "workspace/services/secret_service_keychain_store.h"

namespace velnor {
namespace {

// Drops libsecret's cached connection, so the next call connects afresh. Nothing links libsecret:
// this is the library the store loads, found by the same name.
void disconnectSecretService() {
    static const auto disconnect = [] {
        std::string why, missing;
        decltype(&secret_service_disconnect) function = nullptr;
        if (void* handle = loaded_library::open("libsecret-1.so.0", why))
            loaded_library::resolve(handle, "secret_service_disconnect", function, missing);
        return function;
    }();
    if (disconnect)
        disconnect();
    else
        ADD_FAILURE() << "libsecret-1.so.0 could not be loaded";
}

// Points this process at another session bus; libsecret's cached connection is dropped so the
// next call connects afresh.
class SessionBus {
  public:
    explicit SessionBus(const std::string& address) {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            previous_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        disconnectSecretService();
    }
    ~SessionBus() {
        disconnectSecretService();
        if (previous_)
            setenv("DBUS_SESSION_BUS_ADDRESS", previous_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

  private:
    std::optional<std::string> previous_;
};

// A private session bus with its own gnome-keyring, whose login keyring is created unlocked in a
// temporary home: the test never touches the user's keyring. The bus starts nothing on demand.
class PrivateSecretService {
  public:
    PrivateSecretService() {
        const auto runtime = dir_ / "run";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::ofstream(dir_ / "bus.conf")
            << "<busconfig><type>session</type><listen>unix:dir=" << dir_.path().string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(dir_.path().string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((dir_ / "data").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        bus_.setProcessEnvironment(env);
        bus_.start("dbus-daemon",
                   {"--nofork", "--print-address=1",
                    QString::fromStdString("--config-file=" + (dir_ / "bus.conf").string())});
        if (!bus_.waitForReadyRead(5000))
            return;
        address_ = bus_.readLine().trimmed().toStdString();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address_));
        keyring_.setProcessEnvironment(env);
        keyring_.start("gnome-keyring-daemon",
                       {"--foreground", "--unlock", "--components=secrets"});
        keyring_.write("velnor-test");  // the new login keyring's password
        keyring_.closeWriteChannel();
    }
    ~PrivateSecretService() {
        for (QProcess* process : {&keyring_, &bus_}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    const std::string& address() const { return address_; }

  private:
    testing::TempDir dir_;
    QProcess bus_;
    QProcess keyring_;
    std::string address_;
};

// Until the keyring owns its name, the bus answers that no Secret Service exists.
bool answers(SecretServiceKeychainStore& keychain) {
    return QTest::qWaitFor(
        [&] {
            try {
                keychain.read("app.velnor.test", "probe");
                return true;
            } catch (const KeychainError&) {
                disconnectSecretService();
                return false;
            }
        },
        10000);
}

TEST(SecretServiceKeychainStore, TellsAnAbsentItemFromAStoredOne) {
    PrivateSecretService service;
    ASSERT_FALSE(service.address().empty()) << "dbus-daemon did not start";
    SessionBus bus(service.address());
    SecretServiceKeychainStore keychain;
    ASSERT_TRUE(answers(keychain)) << "gnome-keyring-daemon did not answer";

    EXPECT_EQ(keychain.readString("app.velnor.test", "session"), std::nullopt);
    EXPECT_TRUE(keychain.writeString("app.velnor.test", "session", "first"));
    EXPECT_TRUE(keychain.writeString("app.velnor.test", "session", "second"));
    keychain.writeString("app.velnor.test", "other", "kept");
    keychain.writeString("app.velnor.other", "session", "kept too");
    EXPECT_EQ(keychain.readString("app.velnor.test", "session"), "second");

    const std::string binary("a\0b\xff", 4);
    keychain.writeString("app.velnor.test", "binary", binary);
    // Bytes that are not UTF-8 text read as no string; the item itself keeps them as written.
    EXPECT_EQ(keychain.readString("app.velnor.test", "binary"), std::nullopt);
    const auto stored = keychain.read("app.velnor.test", "binary");
    ASSERT_TRUE(stored);
    EXPECT_EQ(toString(stored->bytes()), binary);

    keychain.remove("app.velnor.test", "session");
    EXPECT_EQ(keychain.readString("app.velnor.test", "session"), std::nullopt);
    EXPECT_NO_THROW(keychain.remove("app.velnor.test", "session"));
    EXPECT_EQ(keychain.readString("app.velnor.test", "other"), "kept");
    EXPECT_EQ(keychain.readString("app.velnor.other", "session"), "kept too");
}

// The application reads, writes and removes items from several threads at once (the session
// restore, a sign-out, the pending sign-in); each thread's items stay its own.
TEST(SecretServiceKeychainStore, CallsFromSeveralThreadsAtOnceKeepEachItemApart) {
    PrivateSecretService service;
    ASSERT_FALSE(service.address().empty()) << "dbus-daemon did not start";
    SessionBus bus(service.address());
    SecretServiceKeychainStore keychain;
    ASSERT_TRUE(answers(keychain)) << "gnome-keyring-daemon did not answer";

    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    std::vector<std::string> failures(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                const std::string account = "account-" + std::to_string(t);
                try {
                    for (int round = 0; round < kRounds; ++round) {
                        const std::string value = account + " round " + std::to_string(round);
                        keychain.writeString("app.velnor.test", account, value);
                        if (keychain.readString("app.velnor.test", account) != value)
                            failures[t] =
                                "read back another value in round " + std::to_string(round);
                        keychain.remove("app.velnor.test", account);
                        if (keychain.readString("app.velnor.test", account))
                            failures[t] =
                                "removed item read back in round " + std::to_string(round);
                    }
                    keychain.writeString("app.velnor.test", account, account + " kept");
                } catch (const KeychainError& e) {
                    failures[t] = e.detail();
                }
            });
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], "") << "thread " << t;
        const std::string account = "account-" + std::to_string(t);
        EXPECT_EQ(keychain.readString("app.velnor.test", account), account + " kept");
    }
}

TEST(SecretServiceKeychainStore, FailsClosedWithoutASecretService) {
    testing::TempDir dir;
    SessionBus bus("unix:path=" + (dir / "no-bus").string());
    SecretServiceKeychainStore keychain;
    try {
        keychain.read("app.velnor.test", "item");
        FAIL() << "an unreachable keychain is not an absent item";
    } catch (const KeychainError& e) {
        EXPECT_EQ(e.kind(), KeychainErrorKind::unavailable);
    }
    // A write says so through its result; a remove reports nothing.
    EXPECT_FALSE(keychain.writeString("app.velnor.test", "item", "secret"));
    EXPECT_NO_THROW(keychain.remove("app.velnor.test", "item"));
    // Nothing was written anywhere in the home folder in its place.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SecretServiceKeychainStore, WithoutLibsecretFailsClosedNamingWhatIsMissing) {
    struct Case {
        const char* library;
        const char* named;
    };
    const Case cases[] = {
        {"libsecret-absent.so.0", "libsecret-absent.so.0"},
        // A library that loads but is not libsecret.
        {"libm.so.6", "secret_password_lookupv_binary_sync"},
    };
    for (const Case& c : cases) {
        SecretServiceKeychainStore keychain(c.library);
        const std::vector<std::pair<const char*, std::function<void()>>> operations = {
            {"read", [&] { keychain.read("app.velnor.test", "item"); }},
            // A second try fails the same way.
            {"read", [&] { keychain.read("app.velnor.test", "item"); }},
        };
        for (const auto& [operation, action] : operations) {
            try {
                action();
                ADD_FAILURE() << c.library << " " << operation << " did not fail";
            } catch (const KeychainError& e) {
                // The kind callers already handle for a desktop without a Secret Service.
                EXPECT_EQ(e.kind(), KeychainErrorKind::unavailable)
                    << c.library << " " << operation;
                EXPECT_TRUE(e.detail().starts_with(operation)) << e.detail();
                EXPECT_NE(e.detail().find(c.named), std::string::npos) << e.detail();
            }
        }
        EXPECT_FALSE(keychain.writeString("app.velnor.test", "item", "secret")) << c.library;
        EXPECT_NO_THROW(keychain.remove("app.velnor.test", "item")) << c.library;
    }
}

}  // namespace
}  // namespace velnor
