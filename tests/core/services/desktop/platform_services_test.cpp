#include <fstream>

#include <gtest/gtest.h>

#include "core/platform/storage/resource_bundle.h"
#include "core/platform/storage/velnor_resource_resolver.h"
#include "core/services/desktop/platform_services.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

TEST(PlatformServices, NoopBundleDoesNothingAndAnswersNo) {
    const auto& services = PlatformServices::noop();
    ASSERT_TRUE(services.urlOpener && services.pasteboard && services.toolApproval);
    EXPECT_FALSE(services.urlOpener->open("https://velnor.example"));
    EXPECT_FALSE(services.pasteboard->copy("secret"));
    EXPECT_EQ(services.pasteboard->read(), std::nullopt);
    EXPECT_EQ(services.filePicker, nullptr);
    EXPECT_FALSE(services.webAuth.has_value());
    EXPECT_EQ(services.updater, nullptr);
    std::stop_source stop;
    EXPECT_FALSE(
        services.toolApproval->confirmAgentTool("create_schedule", "{}", stop.get_token()));
    EXPECT_EQ(&PlatformServices::noop(), &services);
}

class ResourceResolver : public ::testing::Test {
  protected:
    void put(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path nested() const {
        return dir.path() / std::string(VelnorResourceResolver::nestedBundleName);
    }
    velnor::testing::TempDir dir;
};

TEST_F(ResourceResolver, PrefersTheNestedCopyThenTheMainFolder) {
    put(nested() / "VelnorAuthConfig.plist", "nested");
    put(dir / "VelnorAuthConfig.plist", "main");
    put(dir / "brand.svg", "main only");
    put(dir / "LICENSE", "no extension");
    const VelnorResourceResolver resolver(dir.path());
    EXPECT_EQ(resolver.url("VelnorAuthConfig", "plist"), nested() / "VelnorAuthConfig.plist");
    EXPECT_EQ(resolver.url("brand", "svg"), dir / "brand.svg");
    EXPECT_EQ(resolver.url("LICENSE", ""), dir / "LICENSE");
    EXPECT_EQ(resolver.url("missing", "png"), std::nullopt);
    EXPECT_EQ(resolver.url("brand", "png"), std::nullopt);
}

TEST_F(ResourceResolver, WorksWithoutANestedFolderOrAnyFolder) {
    put(dir / "brand.svg", "main only");
    // A directory of the resource's name is not a resource.
    std::filesystem::create_directories(dir / "icons.set");
    EXPECT_EQ(VelnorResourceResolver(dir.path()).url("brand", "svg"), dir / "brand.svg");
    EXPECT_EQ(VelnorResourceResolver(dir.path()).url("icons", "set"), std::nullopt);
    EXPECT_EQ(VelnorResourceResolver(std::nullopt).url("brand", "svg"), std::nullopt);
    EXPECT_EQ(VelnorResourceResolver(dir / "nowhere").url("brand", "svg"), std::nullopt);
}

TEST_F(ResourceResolver, NamesThatWouldLeaveTheFolderResolveToNothing) {
    put(dir / "secret.txt", "outside");
    put(dir / "res" / "inside.txt", "inside");
    const VelnorResourceResolver resolver(dir / "res");
    EXPECT_TRUE(resolver.url("inside", "txt"));
    EXPECT_EQ(resolver.url("../secret", "txt"), std::nullopt);
    EXPECT_EQ(resolver.url("inside", "txt/../../secret.txt"), std::nullopt);
    EXPECT_EQ(resolver.url("..", ""), std::nullopt);
}

TEST(ResourceResolverApplication, UsesTheApplicationResourceFolder) {
    const auto& app = VelnorResourceResolver::application();
    ASSERT_TRUE(app.resourcesDirectory());
    EXPECT_EQ(*app.resourcesDirectory(), ResourceBundle::application().resourcesDirectory());
    EXPECT_EQ(app.url("Info", "plist"),
              ResourceBundle::application().pathForResource("Info", "plist"));
}

}  // namespace
}  // namespace velnor
