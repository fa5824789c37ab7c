// The connector grants answer comes from an outside service: any body is a sorted list of
// canonical identifiers or nothing, never a partial list, and any body yields a correlation ID.
#include <cstdint>
#include <string_view>

#include "core/services/connectors/connector_grant_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (const auto ids = ConnectorGrantService::parse(body)) {
        if (ids->size() > ConnectorGrantWire::maximumRows)
            __builtin_trap();
        for (std::size_t i = 0; i < ids->size(); ++i)
            if (!ConnectorGrantWire::isCanonicalConnectorID((*ids)[i]) ||
                (i > 0 && (*ids)[i - 1] >= (*ids)[i]))
                __builtin_trap();
    }
    HttpHeaders headers;
    headers.set("x-request-id", std::string(body.substr(0, 64)));
    headers.set("Retry-After", std::string(body.substr(0, 32)));
    if (ConnectorGrantService::correlationID(body, headers).empty())
        __builtin_trap();
    (void)ConnectorGrantService::earliestRetry(headers, Timestamp{});
    return 0;
}
