#include "core/services/connectors/connector_authorization_url.h"

#include "core/platform/http/url.h"

namespace velnor {

std::optional<std::string> ConnectorAuthorizationURL::openable(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url || url->scheme != "https" || !url->host || url->host->empty() || url->user ||
        url->password)
        return std::nullopt;
    return url->string();
}

std::optional<std::string> ConnectorAuthorizationURL::callbackState(std::string_view text) {
    const auto url = Url::parse(text);
    if (!url || !url->queryItems)
        return std::nullopt;
    for (const auto& item : *url->queryItems)
        if (item.name == "state" && item.value && !item.value->empty())
            return item.value;
    return std::nullopt;
}

}  // namespace velnor
