#pragma once

// The provider sign-in page the connector proxy hands back is opened in the user's browser, so a
// wrong or hostile proxy must not be able to open a local file or start another program through a
// custom scheme: only an https page with a host and no user name or password is opened, and it is
// opened as parsed and written back, never as the raw text.

#include <optional>
#include <string>
#include <string_view>

namespace velnor {

struct ConnectorAuthorizationURL {
    // The URL to open, or nothing when it must not be opened.
    static std::optional<std::string> openable(std::string_view text);
    // The "state" query value the browser's return to the application carries, when the page
    // names one.
    static std::optional<std::string> callbackState(std::string_view text);
};

}  // namespace velnor
