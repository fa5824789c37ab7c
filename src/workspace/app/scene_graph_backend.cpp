#include "workspace/app/scene_graph_backend.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace velnor::scene_graph_backend {

namespace {

bool isSet(const std::optional<std::string>& value) {
    return value && !value->empty();
}

std::optional<std::string> environmentValue(const char* name) {
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

}  // namespace

Renderer choose(const Machine& machine) {
    if (isSet(machine.quickBackend) || isSet(machine.rhiBackend))
        return Renderer::platformDefault;  // Qt reads the user's setting itself.
    if (isSet(machine.alwaysSoftwareGl) && *machine.alwaysSoftwareGl != "0")
        return Renderer::software;
    return machine.hasGraphicsDevice ? Renderer::platformDefault : Renderer::software;
}

bool hasGraphicsDevice(const std::filesystem::path& devices) {
    // A device this user may not open (not in the render or video group) is no device for the
    // graphics driver either: it falls back to emulating OpenGL.
    const auto usable = [](const std::filesystem::path& path) {
        return ::access(path.c_str(), R_OK | W_OK) == 0;
    };
    if (usable(devices / "nvidiactl"))
        return true;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(devices / "dri", error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if ((std::string_view(name).starts_with("renderD") ||
             std::string_view(name).starts_with("card")) &&
            usable(entry->path()))
            return true;
    }
    return false;
}

Machine thisMachine() {
    return Machine{
        .quickBackend = environmentValue("QT_QUICK_BACKEND"),
        .rhiBackend = environmentValue("QSG_RHI_BACKEND"),
        .alwaysSoftwareGl = environmentValue("LIBGL_ALWAYS_SOFTWARE"),
        .hasGraphicsDevice = hasGraphicsDevice(),
    };
}

}  // namespace velnor::scene_graph_backend
