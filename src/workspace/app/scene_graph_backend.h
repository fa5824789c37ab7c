#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velnor::scene_graph_backend {

// Which of Qt Quick's renderers draws the windows.
enum class Renderer {
    // Qt's own pick: the graphics hardware through OpenGL (or Vulkan when asked for).
    platformDefault,
    // Qt Quick's software renderer: paints with the CPU and redraws only what changed.
    software,
};

// What the choice looks at: the user's own settings of the renderer and whether the machine has
// a graphics device.
struct Machine {
    std::optional<std::string> quickBackend;      // QT_QUICK_BACKEND
    std::optional<std::string> rhiBackend;        // QSG_RHI_BACKEND
    std::optional<std::string> alwaysSoftwareGl;  // LIBGL_ALWAYS_SOFTWARE
    bool hasGraphicsDevice = true;
};

// Without graphics hardware, OpenGL is emulated on the CPU, which compiles every shader of the
// first frame and redraws the whole window each frame: the software renderer then starts faster,
// in about half the memory, and repaints only what changed. A renderer the user sets wins.
Renderer choose(const Machine& machine);

// True when `devices` (normally /dev) has a kernel graphics device this user may open: a DRM node
// or the NVIDIA control device.
bool hasGraphicsDevice(const std::filesystem::path& devices = "/dev");

// The machine this process runs on, read from its environment and /dev.
Machine thisMachine();

}  // namespace velnor::scene_graph_backend
