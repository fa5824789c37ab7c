#pragma once

#include <string>

#include "core/platform/http/http_transport.h"
#include "core/services/team_access/access_token_providers.h"

namespace velnor {

// The HTTP form every edge-function call shares: the project's key, the bearer token, the
// client's request ID, the idempotency key and JSON body when the call has them, the default
// timeout and no redirects. `Request` is one of the edge-function request descriptions.
template <typename Request>
HttpRequest edgeFunctionHttpRequest(const Request& request, std::string url,
                                    const BackendEndpoint& endpoint) {
    HttpRequest http;
    http.url = std::move(url);
    http.method = std::string(Request::rawValue(request.method));
    http.timeout = HttpRequest::kDefaultTimeout;
    http.followRedirects = false;
    http.headers.set("apikey", endpoint.anonKey);
    http.headers.set("Authorization", "Bearer " + request.accessToken.reveal());
    http.headers.set("X-Request-ID", request.requestID);
    if (request.idempotencyKey)
        http.headers.set("Idempotency-Key", *request.idempotencyKey);
    if (request.body) {
        http.body = *request.body;
        http.headers.set("Content-Type", "application/json");
    }
    return http;
}

}  // namespace velnor
