// The research runtime's answers are outside input: any bytes must decode or fail with
// DecodingError, and a decoded record must either validate or throw ResearchValidationError, then
// survive its own encoding unchanged.
#include <cstdint>
#include <string_view>

#include "core/services/research/research_create_request.h"
#include "core/services/research/research_operation.h"

namespace {

template <typename Record>
void exercise(const velnor::Json& document) {
    using namespace velnor;
    Record record;
    try {
        record = document.get<Record>();
    } catch (const DecodingError&) {
        return;
    }
    try {
        record.validate();
    } catch (const ResearchValidationError&) {
    }
    try {
        if (Json(record).get<Record>() != record)
            __builtin_trap();
    } catch (const nlohmann::json::exception&) {
        // A string that is not UTF-8 cannot be written back; it was read as given.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    Json document;
    try {
        document = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DecodingError&) {
        return 0;
    }
    exercise<ResearchOperationResponse>(document);
    exercise<ResearchReadinessResponse>(document);
    exercise<ResearchCancelResponse>(document);
    exercise<ResearchCreateRequest>(document);
    return 0;
}
