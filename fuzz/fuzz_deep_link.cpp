#include <cstdint>
#include <string_view>

#include "core/platform/http/url.h"
#include "core/tenancy/workspace_deep_link_router.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto url = velnor::Url::parse(text);
    const auto route = velnor::WorkspaceDeepLinkRouter::route(text);
    if (!url) {
        if (route)
            __builtin_trap();  // a route from text that is no URL
        return 0;
    }
    // Whatever parses writes back to text that parses to the same components.
    if (const auto written = url->string()) {
        const auto again = velnor::Url::parse(*written);
        if (!again || *again != *url)
            __builtin_trap();
    }
    if (route) {
        // An accepted link names a workspace that its canonical links name again.
        const auto id = route->workspaceID;
        if (velnor::WorkspaceDeepLinkRouter::route(
                velnor::WorkspaceDeepLinkRouter::customLink(id)) != route)
            __builtin_trap();
    }
    return 0;
}
