#include <gtest/gtest.h>

#undef signals
#include <libsecret/secret.h>

#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "workspace/services/secret_service_keychain_store.h"

namespace velnor {
namespace {

// Points this process at another session bus; libsecret's cached connection is dropped so the
// next call connects afresh.
class SessionBus {
  public:
    explicit SessionBus(const std::string& address) {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            previous_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        secret_service_disconnect();
    }
    ~SessionBus() {
        secret_service_disconnect();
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

TEST(SecretServiceKeychainStore, TellsAnAbsentItemFromAStoredOne) {
    PrivateSecretService service;
    ASSERT_FALSE(service.address().empty()) << "dbus-daemon did not start";
    SessionBus bus(service.address());
    SecretServiceKeychainStore keychain;
    // Until the keyring owns its name, the bus answers that no Secret Service exists.
    const bool ready = QTest::qWaitFor(
        [&] {
            try {
                keychain.read("app.velnor.test", "probe");
                return true;
            } catch (const KeychainError&) {
                secret_service_disconnect();
                return false;
            }
        },
        10000);
    ASSERT_TRUE(ready) << "gnome-keyring-daemon did not answer";

    EXPECT_EQ(keychain.readString("app.velnor.test", "session"), std::nullopt);
    keychain.writeString("app.velnor.test", "session", "first");
    keychain.writeString("app.velnor.test", "session", "second");
    keychain.writeString("app.velnor.test", "other", "kept");
    keychain.writeString("app.velnor.other", "session", "kept too");
    EXPECT_EQ(keychain.readString("app.velnor.test", "session"), "second");

    const std::string binary("a\0b\xff", 4);
    keychain.writeString("app.velnor.test", "binary", binary);
    EXPECT_EQ(keychain.readString("app.velnor.test", "binary"), binary);

    keychain.remove("app.velnor.test", "session");
    EXPECT_EQ(keychain.readString("app.velnor.test", "session"), std::nullopt);
    EXPECT_NO_THROW(keychain.remove("app.velnor.test", "session"));
    EXPECT_EQ(keychain.readString("app.velnor.test", "other"), "kept");
    EXPECT_EQ(keychain.readString("app.velnor.other", "session"), "kept too");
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
    EXPECT_THROW(keychain.writeString("app.velnor.test", "item", "secret"), KeychainError);
    EXPECT_THROW(keychain.remove("app.velnor.test", "item"), KeychainError);
    // Nothing was written anywhere in the home folder in its place.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace velnor
