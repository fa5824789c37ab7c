#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/resource_bundle.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/auth/supabase_config.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/temp_dir.h"
#include "velnor/source_paths.h"

namespace velnor {
namespace {

namespace resolver = auth_configuration_resolver;
using Code = AuthConfigurationErrorCode;

const char* kKey = "sb_publishable_AbCdEf12_-xyz";

std::map<std::string, std::string> goodValues() {
    return {{"environment", "production"},
            {"supabaseURL", "https://abcdefgh12.supabase.co"},
            {"projectRef", "abcdefgh12"},
            {"publishableKey", kKey},
            {"expectedIssuer", "https://abcdefgh12.supabase.co/auth/v1"},
            {"expectedAudience", "authenticated"},
            {"callbackScheme", "velnor"},
            {"callbackHost", "auth"},
            {"callbackPath", "/callback"}};
}

std::string plist(const std::map<std::string, std::string>& values,
                  std::string schema = "<integer>2</integer>") {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    if (!schema.empty())
        out += "<key>schemaVersion</key>" + schema;
    for (const auto& [k, v] : values)
        out += "<key>" + k + "</key><string>" + v + "</string>";
    return out + "</dict></plist>";
}

PropertyListDict infoWithSchemes(std::vector<std::string> schemes) {
    PropertyListArray list;
    for (auto& s : schemes)
        list.emplace_back(s);
    PropertyListDict type;
    type.set("CFBundleURLSchemes", PropertyListValue(list));
    PropertyListDict info;
    info.set("CFBundleURLTypes", PropertyListValue(PropertyListArray{PropertyListValue(type)}));
    return info;
}

AuthConfigurationResult production(const std::map<std::string, std::string>& values,
                                   std::string schema = "<integer>2</integer>") {
    const auto info = infoWithSchemes({"velnor"});
    return resolver::resolveProduction(plist(values, std::move(schema)), &info);
}

TEST(AuthConfiguration, AcceptsAGoodProductionResourceAndDropsTheTrailingSlash) {
    auto values = goodValues();
    values["supabaseURL"] = "https://abcdefgh12.supabase.co/";
    const auto result = production(values);
    ASSERT_TRUE(std::holds_alternative<ValidatedAuthConfiguration>(result));
    const auto& config = std::get<ValidatedAuthConfiguration>(result);
    EXPECT_EQ(config.supabaseURL, "https://abcdefgh12.supabase.co");
    EXPECT_EQ(config.callbackURL(), "velnor://auth/callback");
    EXPECT_EQ(config.keychainService(), "app.velnor.auth.abcdefgh12");
    EXPECT_EQ(config.supabaseConfig(), (SupabaseConfig{"https://abcdefgh12.supabase.co", kKey}));
}

TEST(AuthConfiguration, EachDefectBlocksWithItsSupportCode) {
    struct Case {
        std::string key, value;
        Code code;
    };
    const std::vector<Case> cases = {
        {"environment", "", Code::malformedResource},
        {"callbackPath", "", Code::malformedResource},
        {"environment", "Production", Code::wrongEnvironment},
        {"supabaseURL", "http://abcdefgh12.supabase.co", Code::invalidEndpoint},
        {"supabaseURL", "https://abcdefgh12.supabase.co/rest", Code::invalidEndpoint},
        {"supabaseURL", "https://abcdefgh12.supabase.co:443", Code::invalidEndpoint},
        {"supabaseURL", "https://abcdefgh12.supabase.co?", Code::invalidEndpoint},
        {"supabaseURL", "https://abcdefgh12.supabase.co#", Code::invalidEndpoint},
        {"supabaseURL", "https://u@abcdefgh12.supabase.co", Code::invalidEndpoint},
        {"supabaseURL", "HTTPS://abcdefgh12.supabase.co", Code::invalidEndpoint},
        {"projectRef", "abcdefg", Code::projectMismatch},
        {"projectRef", "abcdefgH12", Code::projectMismatch},
        {"projectRef", "abcd-fgh12", Code::projectMismatch},
        {"projectRef", "zzzzzzzz12", Code::projectMismatch},
        {"expectedIssuer", "https://abcdefgh12.supabase.co/auth/v1/", Code::projectMismatch},
        {"expectedAudience", "anon", Code::invalidAudience},
        {"publishableKey", "sb_secret_abcdefgh", Code::secretKeyMaterial},
        {"publishableKey", "sb_publishable_abcdefg", Code::invalidPublishableKey},
        {"publishableKey", "sb_publishable_abcdefgh.", Code::invalidPublishableKey},
        {"publishableKey", "sb_publishable_abcdéfgh", Code::invalidPublishableKey},
        {"publishableKey", "-----BEGIN PRIVATE KEY-----", Code::secretKeyMaterial},
        {"callbackScheme", "velnor-dev", Code::invalidCallback},
        {"callbackHost", "Auth", Code::invalidCallback},
        {"callbackPath", "/callback/", Code::invalidCallback},
    };
    for (const auto& c : cases) {
        auto values = goodValues();
        values[c.key] = c.value;
        EXPECT_EQ(production(values), AuthConfigurationResult(AuthConfigurationError{c.code}))
            << c.key << "=" << c.value;
    }
    // The audience is checked before the key.
    auto values = goodValues();
    values["expectedAudience"] = "anon";
    values["publishableKey"] = "sb_secret_x";
    EXPECT_EQ(production(values),
              AuthConfigurationResult(AuthConfigurationError{Code::invalidAudience}));
}

TEST(AuthConfiguration, ResourceShapeAndSchemaAndRegistration) {
    const auto info = infoWithSchemes({"velnor"});
    const auto blocked = [](Code c) { return AuthConfigurationResult(AuthConfigurationError{c}); };
    EXPECT_EQ(resolver::resolveProduction(std::nullopt, &info), blocked(Code::missingResource));
    EXPECT_EQ(resolver::resolveProduction("not a plist", &info), blocked(Code::malformedResource));
    EXPECT_EQ(production(goodValues(), "<string>2</string>"), blocked(Code::malformedResource));
    EXPECT_EQ(production(goodValues(), ""), blocked(Code::malformedResource));
    EXPECT_EQ(production(goodValues(), "<integer>1</integer>"), blocked(Code::unsupportedSchema));
    EXPECT_EQ(production(goodValues(), "<integer>3</integer>"), blocked(Code::unsupportedSchema));

    const auto other = infoWithSchemes({"Velnor", "https"});
    EXPECT_EQ(resolver::resolveProduction(plist(goodValues()), &other),
              blocked(Code::callbackRegistrationMismatch));
    EXPECT_EQ(resolver::resolveProduction(plist(goodValues()), nullptr),
              blocked(Code::callbackRegistrationMismatch));

    // The size limit is checked before parsing: pad with a comment to exact sizes.
    auto padded = [&](std::size_t size) {
        std::string text = plist(goodValues());
        const std::string open = "<!--", close = "-->";
        text.insert(text.find("<plist"), open + std::string(size - text.size() - 7, 'x') + close);
        EXPECT_EQ(text.size(), size);
        return text;
    };
    EXPECT_TRUE(std::holds_alternative<ValidatedAuthConfiguration>(
        resolver::resolveProduction(padded(65536), &info)));
    EXPECT_EQ(resolver::resolveProduction(padded(65537), &info), blocked(Code::malformedResource));
}

TEST(AuthConfiguration, TokenShapedKeysAreNeverAccepted) {
    // {"alg":"HS256"} . {"role":"service_role"} / {"role":"anon"}, base64url without padding
    const std::string header = "eyJhbGciOiJIUzI1NiJ9";
    EXPECT_EQ(resolver::classifyPublishableKey(header + ".eyJyb2xlIjoic2VydmljZV9yb2xlIn0.sig"),
              Code::secretKeyMaterial);
    EXPECT_EQ(resolver::classifyPublishableKey(header + ".eyJyb2xlIjoiYW5vbiJ9.sig"),
              Code::invalidPublishableKey);
    EXPECT_EQ(resolver::classifyPublishableKey(kKey), std::nullopt);
}

TEST(AuthConfiguration, ShippedResourceIsAPlaceholderThatProductionBlocks) {
    const ResourceBundle bundle(VELNOR_RESOURCES_DIR);
    const auto path = bundle.pathForResource("VelnorAuthConfig", "plist");
    ASSERT_TRUE(path);
    std::ifstream in(*path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto result = resolver::resolveProduction(text, &bundle.infoDictionary());
    ASSERT_TRUE(std::holds_alternative<AuthConfigurationError>(result));
    EXPECT_EQ(std::get<AuthConfigurationError>(result).supportCode(), "AUTH-CONFIG-007");
}

// The application reads its resource through the resolver: the nested module copy first.
TEST(AuthConfiguration, ApplicationReadsTheNestedResourceFirst) {
    testing::TempDir dir;
    InMemoryKeychainStore keychain;
    const auto nested = dir / std::string(VelnorResourceResolver::nestedBundleName);
    std::filesystem::create_directories(nested);
    auto anon = goodValues();
    anon["expectedAudience"] = "anon";
    std::ofstream(dir / "VelnorAuthConfig.plist") << plist(anon);
    const VelnorResourceResolver resources(dir.path());
    const auto application = [&] {
        return resolver::resolveForApplication(AuthBuildFlavor::production, keychain, resources);
    };
    EXPECT_EQ(application(), production(anon));
    ASSERT_TRUE(std::holds_alternative<AuthConfigurationError>(application()));

    std::ofstream(nested / "VelnorAuthConfig.plist") << plist(goodValues());
    const auto result = application();
    ASSERT_TRUE(std::holds_alternative<ValidatedAuthConfiguration>(result));
    EXPECT_EQ(result, production(goodValues()));
}

TEST(AuthBuildFlavor, Detection) {
    using F = AuthBuildFlavor;
    namespace flavor = auth_build_flavor;
    const auto info = [](std::string value) {
        PropertyListDict d;
        d.set("VelnorBuildFlavor", value);
        return d;
    };
    const Environment none;
    EXPECT_EQ(flavor::detect(nullptr, false, none), F::production);
    EXPECT_EQ(
        flavor::detect(&*std::make_unique<PropertyListDict>(info("development")), false, none),
        F::production);
    const auto test = info("test"), qa = info("internal-qa"), qa2 = info("internalQA"),
               odd = info("staging"), dev = info("development");
    EXPECT_EQ(flavor::detect(&test, false, none), F::production);
    EXPECT_EQ(flavor::detect(&qa, false, none), F::internalQA);
    EXPECT_EQ(flavor::detect(&qa2, false, none), F::internalQA);
    EXPECT_EQ(flavor::detect(&odd, false, none), F::production);
    EXPECT_EQ(flavor::detect(&odd, true, none), F::development);
    EXPECT_EQ(flavor::detect(&dev, true, none), F::development);
    EXPECT_EQ(flavor::detect(nullptr, true, Environment{{"XCTestBundlePath", ""}}), F::test);
    EXPECT_EQ(flavor::detect(nullptr, true, none), F::development);
}

TEST(AuthConfiguration, MachineRoad) {
    testing::TempDir dir;
    InMemoryKeychainStore keychain;
    const auto file = dir / "supabase.json";
    const auto write = [&](std::string text) { std::ofstream(file) << text; };

    // A file with only a URL contributes nothing; both values then come from the keychain.
    write(R"({"url":"https://file.example.co"})");
    keychain.writeString("app.velnor.supabase", "supabase-url", "https://abc.proj.example.co");
    keychain.writeString("app.velnor.supabase", "supabase-anon-key", "anon");
    auto result =
        resolver::resolve(AuthBuildFlavor::development, std::nullopt, nullptr,
                          Environment{{"SUPABASE_URL", "https://env.example.co"}}, file, keychain);
    ASSERT_TRUE(std::holds_alternative<ValidatedAuthConfiguration>(result));
    auto config = std::get<ValidatedAuthConfiguration>(result);
    EXPECT_EQ(config.supabaseURL, "https://abc.proj.example.co");
    EXPECT_EQ(config.projectRef, "abc");
    EXPECT_EQ(config.expectedIssuer, "https://abc.proj.example.co/auth/v1");
    EXPECT_EQ(config.keychainService(), "app.velnor.auth.abc");

    write(R"({"url":"https://file.example.co/","anonKey":"k"})");
    result =
        resolver::resolve(AuthBuildFlavor::internalQA, std::nullopt, nullptr, {}, file, keychain);
    ASSERT_TRUE(std::holds_alternative<ValidatedAuthConfiguration>(result));
    EXPECT_EQ(std::get<ValidatedAuthConfiguration>(result).expectedIssuer,
              "https://file.example.co//auth/v1");

    EXPECT_EQ(resolver::resolve(AuthBuildFlavor::test, std::nullopt, nullptr, {}, file, keychain),
              AuthConfigurationResult(AuthConfigurationUnconfigured{}));

    std::filesystem::remove(file);
    keychain.writeString("app.velnor.supabase", "supabase-url", "http://abc.example.co");
    EXPECT_EQ(resolver::resolveLegacyMachine(file, keychain),
              AuthConfigurationResult(AuthConfigurationUnconfigured{}));
    keychain.writeString("app.velnor.supabase", "supabase-url", "https://abc.example.co");
    keychain.writeString("app.velnor.supabase", "supabase-anon-key", "");
    EXPECT_EQ(resolver::resolveLegacyMachine(file, keychain),
              AuthConfigurationResult(AuthConfigurationUnconfigured{}));
    // An unreadable keychain is no endpoint, never an exception.
    keychain.setUnavailable(true);
    EXPECT_EQ(resolver::resolveLegacyMachine(file, keychain),
              AuthConfigurationResult(AuthConfigurationUnconfigured{}));
}

// Each value on its own: the environment, else the file, else the keychain.
TEST(AuthConfiguration, MachineEndpointTakesEachValueFromTheEnvironmentFirst) {
    testing::TempDir dir;
    InMemoryKeychainStore keychain;
    keychain.writeString("app.velnor.supabase", "supabase-url", "https://keychain.example.co");
    keychain.writeString("app.velnor.supabase", "supabase-anon-key", "keychain-key");
    const auto file = dir / "supabase.json";
    std::ofstream(file) << R"({"url":"https://file.example.co","anonKey":"file-key"})";
    const std::string envURL = "https://env.example.co";
    struct Case {
        SupabaseConfig::Environment environment;
        bool withFile;
        std::optional<SupabaseConfig> expected;
    };
    const std::vector<Case> cases{
        {{}, true, SupabaseConfig{"https://file.example.co", "file-key"}},
        {{{"SUPABASE_URL", envURL}}, true, SupabaseConfig{envURL, "file-key"}},
        {{{"SUPABASE_ANON_KEY", "env-key"}},
         false,
         SupabaseConfig{"https://keychain.example.co", "env-key"}},
        {{{"SUPABASE_URL", envURL}, {"SUPABASE_ANON_KEY", "env-key"}},
         true,
         SupabaseConfig{envURL, "env-key"}},
        {{{"SUPABASE_URL", "http://env.example.co"}}, true, std::nullopt},
        {{{"SUPABASE_ANON_KEY", ""}}, true, std::nullopt},
        {{{"supabase_url", envURL}},
         false,
         SupabaseConfig{"https://keychain.example.co", "keychain-key"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(SupabaseConfig::resolve(
                      c.environment, c.withFile ? std::optional(file) : std::nullopt, keychain),
                  c.expected)
            << "case " << i;
    }
}

TEST(AuthConfiguration, MachineFileThatIsNotARegularFileIsSkippedWithoutBlocking) {
    testing::TempDir dir;
    InMemoryKeychainStore keychain;
    keychain.writeString("app.velnor.supabase", "supabase-url", "https://abc.proj.example.co");
    keychain.writeString("app.velnor.supabase", "supabase-anon-key", "anon");
    std::ofstream(dir / "planted.json") << R"({"url":"https://planted.example.co","anonKey":"k"})";
    const auto fifo = dir / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto link = dir / "link.json";
    std::filesystem::create_symlink(dir / "planted.json", link);
    testing::BlockingCallGuard guard;
    for (const auto& file : {fifo, link}) {
        const auto config = SupabaseConfig::resolve({}, file, keychain);
        ASSERT_TRUE(config) << file;
        EXPECT_EQ(config->url, "https://abc.proj.example.co") << file;
    }
}

// The machine's file is read up to 64 KiB: one byte more and it is skipped, the keychain answering.
TEST(AuthConfiguration, MachineFileOver64KiBIsSkipped) {
    testing::TempDir dir;
    InMemoryKeychainStore keychain;
    keychain.writeString("app.velnor.supabase", "supabase-url", "https://keychain.example.co");
    keychain.writeString("app.velnor.supabase", "supabase-anon-key", "keychain-key");
    const std::string record = R"({"url":"https://file.example.co","anonKey":"file-key"})";
    for (const std::size_t size : {std::size_t{65536}, std::size_t{65537}}) {
        SCOPED_TRACE(size);
        const auto file = dir / ("supabase-" + std::to_string(size) + ".json");
        std::ofstream(file) << record << std::string(size - record.size(), ' ');
        ASSERT_EQ(std::filesystem::file_size(file), size);
        const auto config = SupabaseConfig::resolve({}, file, keychain);
        ASSERT_TRUE(config);
        EXPECT_EQ(config->url,
                  size <= 65536 ? "https://file.example.co" : "https://keychain.example.co");
    }
}

// A backend's address that another user could have written is never used: a shared data folder
// (1777) where another user made Velnor/ and the file, another user's file in a folder of ours,
// or a folder above that anyone may write to. The keychain's items stand in, as for any file
// that cannot be read.
TEST(AuthConfiguration, MachineFileAnotherUserCouldHaveWrittenIsNotUsed) {
    testing::TempDir dir;
    InMemoryKeychainStore keychain;
    keychain.writeString("app.velnor.supabase", "supabase-url", "https://keychain.example.co");
    keychain.writeString("app.velnor.supabase", "supabase-anon-key", "keychain-key");
    const auto plant = [](const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << R"({"url":"https://planted.example.co","anonKey":"planted"})";
        return file;
    };
    const SupabaseConfig fromKeychain{"https://keychain.example.co", "keychain-key"};
    // Ours, in our own folder: used.
    EXPECT_EQ(SupabaseConfig::resolve({}, plant(dir / "mine/Velnor/supabase.json"), keychain),
              (SupabaseConfig{"https://planted.example.co", "planted"}));
    const auto open = plant(dir / "open/Velnor/supabase.json");
    ::chmod((dir / "open").c_str(), 0777);
    EXPECT_EQ(SupabaseConfig::resolve({}, open, keychain), fromKeychain);
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder or file to another user needs root";
    const uid_t other = 65534;
    const auto shared = dir / "shared";
    const auto planted = plant(shared / "Velnor/supabase.json");
    ::chmod(shared.c_str(), 01777);
    ::chmod(planted.parent_path().c_str(), 0777);
    ASSERT_EQ(::chown(planted.parent_path().c_str(), other, other), 0);
    ASSERT_EQ(::chown(planted.c_str(), other, other), 0);
    EXPECT_EQ(SupabaseConfig::resolve({}, planted, keychain), fromKeychain);
    const auto theirs = plant(dir / "mine/Velnor/theirs.json");
    ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
    EXPECT_EQ(SupabaseConfig::resolve({}, theirs, keychain), fromKeychain);
}

// Given no file, the machine's own file in the application-support folder is the one read.
TEST(AuthConfiguration, MachineEndpointWithoutAFileReadsTheApplicationSupportOne) {
    testing::TempDir dir;
    const char* saved = std::getenv("XDG_DATA_HOME");
    const auto previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const auto expected = dir / "Velnor" / "supabase.json";
    EXPECT_EQ(SupabaseConfig::configFileURL(), expected);
    std::filesystem::create_directories(expected.parent_path());
    std::ofstream(expected) << R"({"url":"https://file.proj.example.co","anonKey":"file-key"})";
    InMemoryKeychainStore keychain;
    EXPECT_EQ(SupabaseConfig::resolve({}, std::nullopt, keychain),
              (SupabaseConfig{"https://file.proj.example.co", "file-key"}));
    if (previous)
        ::setenv("XDG_DATA_HOME", previous->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace velnor
