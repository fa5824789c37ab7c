#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/http/url.h"
#include "core/services/connectors/connector_authorization_url.h"
#include "core/tenancy/workspace_deep_link_router.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto url = velnor::Url::parse(text);
    const auto route = velnor::WorkspaceDeepLinkRouter::route(text);
    // A connector's sign-in page is opened only as an https URL with a host and no user-info,
    // and what is opened parses back to the same URL.
    if (const auto opened = velnor::ConnectorAuthorizationURL::openable(text)) {
        const auto again = velnor::Url::parse(*opened);
        if (!url || !again || *again != *url || again->scheme != "https" || !again->host ||
            again->host->empty() || again->user || again->password)
            __builtin_trap();
    }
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
        const auto link = std::string("velnor://workspace/open?id=") + id.description();
        if (velnor::WorkspaceDeepLinkRouter::route(link) != route)
            __builtin_trap();
    }
    return 0;
}
