#include "core/services/research/research_configuration.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/services/research/research_canonical_json.h"
#include "core/services/research/research_idempotency_key.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

constexpr std::string_view kApproved = "https://research.velnor.example";

std::string resource(std::string_view schemaVersion, std::string_view environment,
                     std::string_view origin) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>schemaVersion</key>)") +
           std::string(schemaVersion) + "\n<key>environment</key><string>" +
           std::string(environment) + "</string>\n<key>runtimeOrigin</key><string>" +
           std::string(origin) + "</string>\n</dict></plist>\n";
}

std::optional<ResearchRuntimeConfiguration> resolved(const std::string& bytes) {
    return ResearchConfigurationResolver::resolve(bytes, kApproved);
}

TEST(ResearchConfiguration, OnlyTheApprovedOriginResolves) {
    const auto good = resolved(resource("<integer>1</integer>", "production", kApproved));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->environment, "production");
    EXPECT_EQ(good->origin, kApproved);

    for (const auto& bad : {
             resource("<integer>1</integer>", "production", "https://research.velnor.example/"),
             resource("<integer>1</integer>", "production", "https://Research.velnor.example"),
             resource("<integer>1</integer>", "production", "https://elsewhere.example"),
             resource("<string>1</string>", "production", kApproved),
             resource("<integer>2</integer>", "production", kApproved),
             resource("<integer>1</integer>", "Production", kApproved),
             std::string("<plist><array/></plist>"),
             std::string("not a property list"),
         })
        EXPECT_EQ(resolved(bad), std::nullopt) << bad;
    EXPECT_EQ(ResearchConfigurationResolver::resolve(std::nullopt, kApproved), std::nullopt);
    // With no approved origin in the build, research is off whatever the resource says.
    EXPECT_EQ(ResearchConfigurationResolver::resolve(
                  resource("<integer>1</integer>", "production", kApproved), ""),
              std::nullopt);
}

TEST(ResearchConfiguration, TheSizeCapComesBeforeParsing) {
    std::string valid = resource("<integer>1</integer>", "production", kApproved);
    const auto padded = [&](std::size_t size) {
        std::string text = valid;
        text.insert(text.find("<plist"), std::string(size - valid.size(), ' '));
        return text;
    };
    EXPECT_TRUE(resolved(padded(8192)));
    EXPECT_FALSE(resolved(padded(8193)));
}

TEST(ResearchConfiguration, OnlyProductionBuildsReadTheResource) {
    testing::TempDir dir;
    std::ofstream(dir / "VelnorResearchRuntimeConfig.plist")
        << resource("<integer>1</integer>", "production",
                    ResearchRuntimeConfiguration::approvedProductionOrigin());
    const VelnorResourceResolver resources(dir.path());
    for (const auto flavor :
         {AuthBuildFlavor::internalQA, AuthBuildFlavor::development, AuthBuildFlavor::test})
        EXPECT_EQ(ResearchConfigurationResolver::resolveForApplication(flavor, resources),
                  std::nullopt);
    // This build approves no origin, so even production stays off.
    EXPECT_EQ(ResearchConfigurationResolver::resolveForApplication(AuthBuildFlavor::production,
                                                                   resources),
              std::nullopt);
}

TEST(ResearchConfiguration, OriginForms) {
    for (const char* origin :
         {"http://127.0.0.1", "http://localhost/", "http://[::1]", "https://research.example"})
        EXPECT_TRUE(ResearchRuntimeConfiguration::nonProduction(origin)) << origin;
    for (const char* origin :
         {"http://127.0.0.1:8080", "http://10.0.0.5", "https://Research.example",
          "https://research.example/api", "https://user:pass@research.example",
          "HTTPS://research.example", "https://research.example?x=1", "https://.example",
          "https://a..example", "ftp://research.example"})
        EXPECT_FALSE(ResearchRuntimeConfiguration::nonProduction(origin)) << origin;
    EXPECT_FALSE(isCanonicalResearchOrigin("https://" + std::string(2041, 'a'), false));
    EXPECT_FALSE(isCanonicalResearchOrigin("http://127.0.0.1", false));
}

TEST(ResearchIdempotencyKey, DerivationAndForm) {
    namespace K = ResearchIdempotencyKey;
    const Uuid w = Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F01");
    const Uuid t = Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F02");
    const Uuid m = Uuid::fromLiteral("6F1C2B64-1D55-4A9E-9E8C-3C1A0B7E2F03");
    const auto key = K::deepResearch(w, t, m, 1'709'622'489);
    ASSERT_TRUE(key);
    EXPECT_TRUE(K::isValid(*key));
    EXPECT_EQ(key->substr(0, 16), "rsh2_1709622489_");
    EXPECT_EQ(
        key->substr(16),
        ResearchDigest::sha256Hex("mac-deep-research-v2:" + w.lowercaseString() + ":" +
                                  t.lowercaseString() + ":" + m.lowercaseString() + ":1709622489"));
    EXPECT_EQ(K::deepResearch(w, t, m, 1'709'622'489), key);
    EXPECT_NE(K::terminalResearch(w, t, m, 1'709'622'489)->substr(16), key->substr(16));
    EXPECT_NE(K::deepResearch(w, t, w, 1'709'622'489), key);
    EXPECT_EQ(K::deepResearch(w, t, m, 999'999'999), std::nullopt);
    EXPECT_EQ(K::deepResearch(w, t, m, 10'000'000'000), std::nullopt);
    EXPECT_TRUE(K::deepResearch(w, t, m, 1'000'000'000));
    EXPECT_TRUE(K::deepResearch(w, t, m, 9'999'999'999));

    const std::string operation =
        "research_v2_" + std::string(16, 'a') + "_" + std::string(64, 'b');
    EXPECT_TRUE(K::cancel(operation, m, 1'709'622'489));
    EXPECT_EQ(K::cancel("research__v2", m, 1'709'622'489), std::nullopt);

    const std::string digest(64, 'c');
    for (const std::string& bad :
         {"rsh2_0709622489_" + digest, "rsh2_1709622489_" + std::string(64, 'C'),
          "rsh2_1709622489_" + std::string(63, 'c'), "rsh2_1709622489_" + digest + "_x",
          "rsh1_1709622489_" + digest, "rsh2_17096224\uff18_" + digest})
        EXPECT_FALSE(K::isValid(bad)) << bad;
}

}  // namespace
}  // namespace velnor
