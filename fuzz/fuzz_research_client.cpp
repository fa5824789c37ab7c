// The research runtime's answers reach the client as bytes: the readiness and operation readers,
// the refusal's error-code reader and the cancellation reader give a value or nothing, never throw,
// and what they give obeys the rules they check.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/services/research/research_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (const auto readiness = ResearchClient::parseReadiness(body)) {
        if (!readiness->ok && !readiness->availableDirectJwtCapabilities.empty())
            __builtin_trap();
    }
    if (const auto snapshot = ResearchClient::parseOperation(body)) {
        if (!ResearchClient::isValidOperationID(snapshot->operationID) ||
            snapshot->resultPageCount < 0 || snapshot->resultPageCount > 10)
            __builtin_trap();
        // A failure never carries a result, a success never an error.
        if (snapshot->status == ResearchOperationStatus::failed && snapshot->deliveryText)
            __builtin_trap();
        if (snapshot->status == ResearchOperationStatus::succeeded && snapshot->errorCode)
            __builtin_trap();
    }
    (void)ResearchClient::errorCode(body);
    const std::string operation = "research_v2_0123456789abcdef_" + std::string(64, 'a');
    if (const auto cancel = ResearchClient::parseCancel(body, operation)) {
        if (cancel->operationId != operation)
            __builtin_trap();
    }
    return 0;
}
