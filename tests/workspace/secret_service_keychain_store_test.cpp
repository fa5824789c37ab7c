#include <gtest/gtest.h>

#undef signals
#include <libsecret/secret.h>

#include <cstdlib>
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
