#include <cstdint>
#include <string_view>

#include "local_execution/transport/coordinator_client.h"

// A claim answer is either a job with every required field or a typed schema error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto job = velnor::decodeClaimResponse(text);
        if (job &&
            (job->fields.taskId != job->taskId || job->fields.grantId != job->resourceGrantId))
            __builtin_trap();
    } catch (const velnor::CoordinatorClientError& error) {
        if (error.kind() != velnor::CoordinatorClientErrorKind::schema)
            __builtin_trap();
    }
    return 0;
}
