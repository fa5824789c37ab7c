#include <cstdint>
#include <string_view>

#include "core/agents/policy/enterprise_office_contract.h"

// Any bytes read as any agent-office record give a record or a typed error: an office decoding
// error, or the platform reader's DecodingError for what those do not cover. The first byte picks
// the record.
namespace {
using velnor::EnterpriseOfficeDecoding;

template <typename T>
void read(std::string_view json) {
    try {
        (void)EnterpriseOfficeDecoding::decode<T>(json);
    } catch (const velnor::EnterpriseOfficeDecodingError&) {
    } catch (const velnor::DecodingError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
        case 0:
            read<velnor::EnterpriseOfficeContractHeader>(json);
            break;
        case 1:
            read<velnor::EnterpriseOfficeIdentity>(json);
            break;
        case 2:
            read<velnor::EnterpriseOfficeThreadProjection>(json);
            break;
        case 3:
            read<velnor::EnterpriseOfficeBudgetEnvelope>(json);
            break;
        case 4:
            read<velnor::EnterpriseOfficeReadinessProjection>(json);
            break;
        case 5:
            read<velnor::EnterpriseOfficeEventProjection>(json);
            break;
        case 6:
            read<velnor::EnterpriseOfficeReplayCursor>(json);
            break;
        default:
            read<velnor::EnterpriseOfficeCapabilityRequest>(json);
            break;
    }
    return 0;
}
