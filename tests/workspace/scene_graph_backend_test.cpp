/*
 * Feeds hand-filled Machine values to choose and temporary directories to hasGraphicsDevice, so
 * the expected results do not depend on the hardware of the host running the tests.
 */
#include "workspace/app/scene_graph_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace sgb = scene_graph_backend;
using sgb::Renderer;
using testing::TempDir;

TEST(SceneGraphBackend, SoftwareOnlyWithoutGraphicsHardwareAndWithoutTheUsersOwnChoice) {
    struct Case {
        const char* name;
        sgb::Machine machine;
        Renderer expected;
    };
    // Designated initializers must follow the declaration order of Machine's members, and members
    // left out take their defaults. A non-empty quickBackend or rhiBackend gives platformDefault
    // even with no device, while alwaysSoftwareGl "1" gives software even with one.
    const Case cases[] = {
        {"a graphics device", {.hasGraphicsDevice = true}, Renderer::platformDefault},
        {"no graphics device", {.hasGraphicsDevice = false}, Renderer::software},
        {"the user names a Qt Quick backend",
         {.quickBackend = "rhi", .hasGraphicsDevice = false},
         Renderer::platformDefault},
        {"the user names a graphics API",
         {.rhiBackend = "opengl", .hasGraphicsDevice = false},
         Renderer::platformDefault},
        {"an empty setting is no setting",
         {.quickBackend = "", .rhiBackend = "", .hasGraphicsDevice = false},
         Renderer::software},
        {"OpenGL forced to software",
         {.alwaysSoftwareGl = "1", .hasGraphicsDevice = true},
         Renderer::software},
        {"OpenGL software forcing turned off",
         {.alwaysSoftwareGl = "0", .hasGraphicsDevice = true},
         Renderer::platformDefault},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sgb::choose(c.machine), c.expected) << c.name;
}

TEST(SceneGraphBackend, AGraphicsDeviceIsADrmNodeOrTheNvidiaControlDevice) {
    // An ofstream does not create missing directories, so the parents come first. The temporary
    // stream closes at once and leaves an empty regular file, so a match cannot require a real
    // device node.
    const auto touch = [](const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream{path};
    };
    TempDir none, otherDri, render, card, nvidia;
    // Here dri exists but holds only a by-path subdirectory, which must not count as a device.
    touch(otherDri.path() / "dri" / "by-path" / "x");
    touch(render.path() / "dri" / "renderD128");
    touch(card.path() / "dri" / "card0");
    touch(nvidia.path() / "nvidiactl");
    EXPECT_FALSE(sgb::hasGraphicsDevice(none.path()));
    EXPECT_FALSE(sgb::hasGraphicsDevice(otherDri.path()));
    // A directory that does not exist reads as no device.
    EXPECT_FALSE(sgb::hasGraphicsDevice(none.path() / "missing"));
    EXPECT_TRUE(sgb::hasGraphicsDevice(render.path()));
    EXPECT_TRUE(sgb::hasGraphicsDevice(card.path()));
    EXPECT_TRUE(sgb::hasGraphicsDevice(nvidia.path()));
}

}  // namespace
}  // namespace velnor
