#pragma once

#include <string>

#include "core/services/auth/access_token_provider.h"

namespace velnor {

// The backend project the edge functions live in: its base URL and public client key (sent as
// "apikey"). Filled from the validated auth configuration.
struct BackendEndpoint {
    std::string url;
    std::string anonKey;

    bool operator==(const BackendEndpoint&) const = default;
};

// "req_" and a new UUID's 32 lower-case hexadecimal digits: the client's request ID.
std::string makeEdgeFunctionRequestID();

}  // namespace velnor
