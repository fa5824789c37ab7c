#pragma once

// The backend a launch test hands the real executable: a fixture server on this machine's
// loopback address, named by VELNOR_TEST_BACKEND_URL. Only test and development builds read it,
// so a launch test can take a production-flavoured launch through the version check and the
// sign-in gate; an internal-QA or production build never does, and nothing but a plain
// http://127.0.0.1 address with a port is accepted.
//
// The process then addresses the backend as an https origin of its own, like any backend, and
// its transport carries exactly that origin to the loopback server; every other address goes out
// unchanged.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/http/http_transport.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/auth/supabase_config.h"

namespace velnor::loopback_test_backend {

inline constexpr const char* kUrlVariable = "VELNOR_TEST_BACKEND_URL";
inline constexpr std::string_view kOrigin = "https://backend.velnor.test";
inline constexpr std::string_view kAnonKey = "test-anon-key";

// The loopback address for `url` in a build compiled as `compiled`; none where it does not apply.
std::optional<std::string> loopbackAddress(AuthBuildFlavor compiled, const char* url);

// The configuration the process uses with the test backend.
SupabaseConfig configuration();

// Sends what is addressed to kOrigin to `loopback`, everything else through `next`.
std::shared_ptr<HttpTransport> transport(std::string loopback, std::shared_ptr<HttpTransport> next);

}  // namespace velnor::loopback_test_backend
