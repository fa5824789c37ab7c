/*
 * Checks how a resource folder is searched and how its Info.plist combines with values fixed at
 * build time. Most tests fill a temporary folder first and construct the bundle afterwards, then
 * query it; the last one reads the application's own resources folder. Lookups that find nothing
 * give an empty result, while an Info.plist that cannot be used is reported through infoProblem
 * and leaves the build values in place.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/platform/storage/resource_bundle.h"
#include "tests/support/temp_dir.h"
#include "velnor/build_info.h"
#include "velnor/source_paths.h"

namespace velnor {
namespace {

// The unnamed stream is closed at the end of the statement, so the content is in the file before a
// bundle is made.
void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

TEST(ResourceBundle, FindsResourcesByNameAndExtensionOnly) {
    testing::TempDir root;
    const std::filesystem::path dir = root / "resources";
    std::filesystem::create_directory(dir);
    writeFile(dir / "VelnorAuthConfig.plist", "<plist><dict/></plist>");
    writeFile(dir / "README", "x");
    std::filesystem::create_directory(dir / "Folder.plist");
    writeFile(root / "outside.plist", "x");
    const ResourceBundle bundle(dir);

    EXPECT_EQ(bundle.pathForResource("VelnorAuthConfig", "plist"), dir / "VelnorAuthConfig.plist");
    // An empty extension adds no dot: the file looked for is "README", not "README.".
    EXPECT_EQ(bundle.pathForResource("README", ""), dir / "README");
    EXPECT_FALSE(bundle.pathForResource("VelnorAuthConfig", "json"));
    EXPECT_FALSE(bundle.pathForResource("Folder", "plist"));  // not a file
    // outside.plist does exist one level up, so an empty result shows that the name was refused,
    // not that the file was absent.
    EXPECT_FALSE(bundle.pathForResource("../outside", "plist"));
    EXPECT_FALSE(bundle.pathForResource("..", ""));
    EXPECT_FALSE(bundle.pathForResource("", "plist"));
}

TEST(ResourceBundle, UrlIsAbsoluteAndPercentEncoded) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir / "my res");
    writeFile(dir / "my res" / "Brand mark.svg", "<svg/>");
    const ResourceBundle bundle(dir / "my res");
    const auto url = bundle.urlForResource("Brand mark", "svg");
    ASSERT_TRUE(url);
    // The space becomes %20 while the slashes stay as separators. The temporary folder's path is
    // compared as it stands, so this expectation needs a path with nothing to encode.
    EXPECT_EQ(*url, "file://" + dir.path().string() + "/my%20res/Brand%20mark.svg");
    EXPECT_FALSE(bundle.urlForResource("Missing", "svg"));
}

TEST(ResourceBundle, InfoValuesComeFromInfoPlistWithBuildKeysOnTop) {
    testing::TempDir dir;
    writeFile(dir / "Info.plist",
              "<plist><dict><key>CFBundleShortVersionString</key><string>9.9</string>"
              "<key>VelnorBuildFlavor</key><string>test</string>"
              "<key>VelnorInferenceRelayURL</key><string>https://relay.example</string>"
              "<key>VelnorDiagnosticsEnabled</key><true/></dict></plist>");
    const ResourceBundle bundle(dir.path());
    EXPECT_FALSE(bundle.infoProblem());
    // The file says 9.9, but the build's version wins.
    EXPECT_EQ(bundle.infoValue("CFBundleShortVersionString"),
              PropertyListValue(build_info::kVersion));
    EXPECT_EQ(bundle.infoValue("VelnorBuildFlavor"), PropertyListValue(build_info::kFlavor));
    // The build sets no value for this key, so the file's value comes through.
    EXPECT_EQ(bundle.infoValue("VelnorInferenceRelayURL"),
              PropertyListValue("https://relay.example"));
    EXPECT_EQ(bundle.infoDictionary().boolean("VelnorDiagnosticsEnabled"), true);
    // Neither the file nor the build supplies this key, so there is no value to return.
    EXPECT_FALSE(bundle.infoValue("CFBundleVersion"));
}

// Each case spoils the file in a different way: a key without a value, a root of the wrong type,
// and a file over the size limit. The third is well formed but has a string as its root, so
// "tooLarge" also shows that size is reported before the root's type.
TEST(ResourceBundle, UnusableInfoPlistLeavesTheBuildKeysAndSaysWhy) {
    struct Case {
        const char* name;
        std::string content;
        const char* problem;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"malformed", "<plist><dict><key>a</key></dict></plist>", "missingValue"},
             {"not a dictionary", "<plist><array/></plist>", "not a dictionary"},
             {"too large", "<plist><string>" + std::string(70000, 'x') + "</string></plist>",
              "tooLarge"},
         }) {
        testing::TempDir dir;
        writeFile(dir / "Info.plist", c.content);
        const ResourceBundle bundle(dir.path());
        ASSERT_TRUE(bundle.infoProblem()) << c.name;
        // Only a part of the message is matched, so its wording around the reason may change.
        EXPECT_NE(bundle.infoProblem()->find(c.problem), std::string::npos)
            << *bundle.infoProblem();
        // The two entries are the build's own, the version and the flavor; nothing from the
        // rejected file is kept.
        EXPECT_EQ(bundle.infoDictionary().size(), 2u) << c.name;
        EXPECT_TRUE(bundle.infoValue("VelnorBuildFlavor")) << c.name;
    }
    // A folder with no Info.plist at all is not a problem, unlike one whose file cannot be used.
    testing::TempDir empty;
    EXPECT_FALSE(ResourceBundle(empty.path()).infoProblem());
}

TEST(ResourceBundle, ApplicationFolderFromEnvironmentOrBuild) {
    EXPECT_EQ(ResourceBundle::defaultResourcesDirectory("/opt/velnor/resources"),
              std::filesystem::path("/opt/velnor/resources"));
    // An empty setting counts as unset, like the null pointer below: both fall back to the folder
    // named at build time.
    EXPECT_EQ(ResourceBundle::defaultResourcesDirectory(""),
              std::filesystem::path(VELNOR_RESOURCES_DIR));
    EXPECT_EQ(ResourceBundle::defaultResourcesDirectory(nullptr),
              std::filesystem::path(VELNOR_RESOURCES_DIR));
}

TEST(ResourceBundle, ShippedInfoPlistRegistersTheUrlScheme) {
    const ResourceBundle bundle(VELNOR_RESOURCES_DIR);
    ASSERT_FALSE(bundle.infoProblem()) << *bundle.infoProblem();
    const PropertyListArray* types = bundle.infoDictionary().array("CFBundleURLTypes");
    // Stops the test here if the array is absent or empty, since front() below needs an element.
    ASSERT_TRUE(types && !types->empty());
    const PropertyListArray* schemes = types->front().asDict()->array("CFBundleURLSchemes");
    ASSERT_TRUE(schemes);
    // Whole arrays are compared, so an additional scheme would fail the test as well as a missing
    // one.
    EXPECT_EQ(*schemes, (PropertyListArray{"velnor"}));
}

}  // namespace
}  // namespace velnor
