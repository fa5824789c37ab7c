#include "core/services/providers/common/provider_key_lookup.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/services/providers/kimi/kimi_agent_provider.h"
#include "core/services/providers/anthropic/anthropic_provider.h"
#include "core/services/providers/openai/openai_provider.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

const EnvironmentPolicy kDevelopment{{RuntimeDataMode::Kind::localDevelopment, "dev"}, false};
const EnvironmentPolicy kProduction{{RuntimeDataMode::Kind::production, "prod"}, true};

class ProviderKeyLookupTest : public ::testing::Test {
  protected:
    void writeKey(const std::string& content, mode_t mode) {
        std::ofstream(dir / "openai-api-key") << content;
        ::chmod((dir / "openai-api-key").c_str(), mode);
    }
    ProviderKeyLookup lookup(Environment env, bool allowFiles, EnvironmentPolicy policy,
                             ProviderKeyLookup::KeychainReader keychain = nullptr) {
        return ProviderKeyLookup{std::move(env), std::move(keychain), allowFiles, policy,
                                 dir.path()};
    }
    testing::TempDir dir;
};

TEST_F(ProviderKeyLookupTest, EnvironmentThenKeychainThenPrivateFile) {
    writeKey("sk-file\n", 0600);
    EXPECT_EQ(lookup({{"OPENAI_API_KEY", " sk-env "}}, true, kDevelopment)
                  .key("OPENAI_API_KEY", "openai-api-key"),
              "sk-env");
    EXPECT_EQ(lookup({{"OPENAI_API_KEY", "   "}}, true, kDevelopment)
                  .key("OPENAI_API_KEY", "openai-api-key"),
              "sk-file");
    auto keychain = [](std::string_view account) -> std::optional<std::string> {
        if (account == "openai-api-key")
            return "sk-keychain";
        return std::nullopt;
    };
    EXPECT_EQ(lookup({}, true, kDevelopment, keychain).key("OPENAI_API_KEY", "openai-api-key"),
              "sk-keychain");
    auto store = std::make_shared<InMemoryKeychainStore>();
    store->writeString(ProviderKeyLookup::keychainService, "openai-api-key", "sk-stored\n");
    EXPECT_EQ(lookup({}, false, kProduction, ProviderKeyLookup::keychainReader(store))
                  .key("OPENAI_API_KEY", "openai-api-key"),
              "sk-stored");
    EXPECT_EQ(lookup({}, false, kDevelopment).key("OPENAI_API_KEY", "openai-api-key"),
              std::nullopt);
}

TEST_F(ProviderKeyLookupTest, KeyFileOnlyPrivateAndOnlyInDevelopmentModes) {
    writeKey("sk-file", 0644);
    EXPECT_EQ(lookup({}, true, kDevelopment).key("OPENAI_API_KEY", "openai-api-key"), std::nullopt);
    writeKey("sk-file", 0600);
    EXPECT_EQ(lookup({}, true, kProduction).key("OPENAI_API_KEY", "openai-api-key"), std::nullopt);
    writeKey("\n", 0600);
    EXPECT_EQ(lookup({}, true, kDevelopment).key("OPENAI_API_KEY", "openai-api-key"), std::nullopt);
    writeKey("\xFF\xFEkey", 0600);
    EXPECT_EQ(lookup({}, true, kDevelopment).key("OPENAI_API_KEY", "openai-api-key"), std::nullopt);
    // A symbolic link is not followed.
    std::ofstream(dir / "real") << "sk-linked";
    ::chmod((dir / "real").c_str(), 0600);
    std::filesystem::remove(dir / "openai-api-key");
    std::filesystem::create_symlink(dir / "real", dir / "openai-api-key");
    EXPECT_EQ(lookup({}, true, kDevelopment).key("OPENAI_API_KEY", "openai-api-key"), std::nullopt);
    // Nor is a FIFO nobody writes to waited on.
    std::filesystem::remove(dir / "openai-api-key");
    ASSERT_EQ(::mkfifo((dir / "openai-api-key").c_str(), 0600), 0);
    testing::BlockingCallGuard guard;
    EXPECT_EQ(lookup({}, true, kDevelopment).key("OPENAI_API_KEY", "openai-api-key"), std::nullopt);
}

// Without a folder given, the key file is looked for in the user's own application-support
// folder, as the XDG rules of the environment place it.
TEST_F(ProviderKeyLookupTest, WithoutAFolderTheUsersOwnIsLookedUp) {
    const auto folder = dir / "data" / "Velnor";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "openai-api-key") << "sk-user\n";
    ::chmod((folder / "openai-api-key").c_str(), 0600);
    const Environment env{{"XDG_DATA_HOME", (dir / "data").string()},
                          {"XDG_CONFIG_HOME", (dir / "config").string()}};
    EXPECT_EQ(ProviderKeyLookup::userApplicationSupportDirectory(env), folder);
    ProviderKeyLookup keys{env, nullptr, true, kDevelopment, std::nullopt};
    EXPECT_EQ(keys.key("OPENAI_API_KEY", "openai-api-key"), "sk-user");
    keys.policy = kProduction;
    EXPECT_EQ(keys.key("OPENAI_API_KEY", "openai-api-key"), std::nullopt);
}

// The Moonshot provider's own lookup: the variable, else the private key file of the user's
// folder; the same file rule as the factory's, without the keychain and in every mode.
TEST_F(ProviderKeyLookupTest, TheMoonshotKeyFromTheEnvironmentElseItsFile) {
    const auto folder = dir / "data" / "Velnor";
    std::filesystem::create_directories(folder);
    const auto writeMoonshotKey = [&](const std::string& content, mode_t mode) {
        std::ofstream(folder / "moonshot-api-key") << content;
        ::chmod((folder / "moonshot-api-key").c_str(), mode);
    };
    const Environment home{{"XDG_DATA_HOME", (dir / "data").string()},
                           {"XDG_CONFIG_HOME", (dir / "config").string()}};
    const auto with = [&](std::optional<std::string> variable) {
        auto env = home;
        if (variable)
            env["MOONSHOT_API_KEY"] = *variable;
        return env;
    };
    writeMoonshotKey("mk-file\n", 0600);
    EXPECT_EQ(KimiAgentProvider::resolveKey(with("\u00A0mk-env\n"), std::nullopt), "mk-env");
    EXPECT_EQ(KimiAgentProvider::resolveKey(with(" \n"), std::nullopt), "mk-file");
    EXPECT_EQ(KimiAgentProvider::resolveKey(with(std::nullopt), std::nullopt), "mk-file");
    EXPECT_EQ(KimiAgentProvider::resolveKey({}, folder), "mk-file");
    writeMoonshotKey("\n", 0600);
    EXPECT_EQ(KimiAgentProvider::resolveKey(with(std::nullopt), std::nullopt), std::nullopt);
    writeMoonshotKey("mk-file", 0644);
    EXPECT_EQ(KimiAgentProvider::resolveKey(with(std::nullopt), std::nullopt), std::nullopt);
}

// Sets (or, given nothing, unsets) an environment variable for one scope.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            previous_ = old;
        set(value);
    }
    ~ScopedVariable() { set(previous_); }
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The providers' own key lookup: the process environment, else the private key file in the
// user's application-support folder (…/Velnor below the data home), where client keys are allowed.
TEST_F(ProviderKeyLookupTest, ProvidersResolveTheirKeysFromTheProcess) {
    ScopedVariable dataHome("XDG_DATA_HOME", dir.path().string());
    std::filesystem::create_directories(dir / "Velnor");
    const struct {
        const char* variable;
        const char* file;
        std::optional<std::string> (*resolve)(const EnvironmentPolicy&);
    } providers[] = {
        {"ANTHROPIC_API_KEY", "anthropic-api-key", &AnthropicProvider::resolveKey},
        {"OPENAI_API_KEY", "openai-api-key", &OpenAIProvider::resolveKey},
    };
    for (const auto& p : providers) {
        SCOPED_TRACE(p.variable);
        const auto file = dir / "Velnor" / p.file;
        ScopedVariable variable(p.variable, " sk-env \n");
        std::ofstream(file) << "  sk-file\n";
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(p.resolve(kDevelopment), "sk-env");
        variable.set(" ");
        EXPECT_EQ(p.resolve(kDevelopment), "sk-file");
        EXPECT_EQ(p.resolve(kProduction), std::nullopt);
        ::chmod(file.c_str(), 0644);
        EXPECT_EQ(p.resolve(kDevelopment), std::nullopt);
        std::filesystem::remove(file);
        EXPECT_EQ(p.resolve(kDevelopment), std::nullopt);
    }
}

}  // namespace
}  // namespace velnor
