#include "core/services/auth/auth_callback_router.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/platform/http/url.h"

namespace velnor::auth_callback_router {
namespace {

using Reason = AuthCallbackRejectionReason;

AuthCallbackRoute authPayload(const std::vector<Url::QueryItem>& items) {
    std::vector<const Url::QueryItem*> states, codes, errors;
    for (const auto& item : items) {
        if (item.name == "state")
            states.push_back(&item);
        else if (item.name == "code")
            codes.push_back(&item);
        else if (item.name == "error")
            errors.push_back(&item);
    }
    if (states.size() > 1)
        return Reason::duplicateState;
    if (states.empty() || !states[0]->value || states[0]->value->empty())
        return Reason::missingState;
    const std::string& state = *states[0]->value;

    if (!codes.empty()) {
        if (!errors.empty())
            return Reason::codeAndError;
        if (codes.size() > 1)
            return Reason::duplicateCode;
        if (codes[0]->value && !codes[0]->value->empty())
            return AuthCallbackPayload(AuthorizationCodePayload{*codes[0]->value, state});
    } else if (errors.size() > 1) {
        return Reason::duplicateError;
    }
    if (errors.empty())
        return Reason::missingCodeOrError;
    const auto& error = errors[0]->value;
    if (!error || std::find(recognizedProviderErrors.begin(), recognizedProviderErrors.end(),
                            *error) == recognizedProviderErrors.end())
        return Reason::unrecognizedError;
    return AuthCallbackPayload(ProviderErrorPayload{*error, state});
}

}  // namespace

AuthCallbackRoute route(std::string_view text) {
    if (text.substr(0, 9) != "velnor://")
        return Reason::unsupportedScheme;
    const auto url = Url::parse(text);
    if (!url || url->scheme != scheme)
        return Reason::unsupportedScheme;
    if (url->user || url->password || url->port || url->fragment)
        return Reason::forbiddenComponents;
    if (!url->host)
        return Reason::wrongHost;
    if (*url->host == composioHost) {
        if (url->path != callbackPath)
            return Reason::wrongPath;
        return ComposioCallback{};
    }
    if (*url->host == authHost) {
        if (url->path != callbackPath)
            return Reason::wrongPath;
        return authPayload(url->queryItems.value_or(std::vector<Url::QueryItem>{}));
    }
    return Reason::wrongHost;
}

}  // namespace velnor::auth_callback_router
