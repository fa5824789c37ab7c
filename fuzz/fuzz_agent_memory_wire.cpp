#include <cstdint>
#include <string_view>

#include "core/services/agent_memory/agent_memory_wire.h"

namespace {

namespace wire = velnor::agent_memory_wire;

bool safeShape(const std::string& code) {
    if (code.empty() || code.size() > 64)
        return false;
    for (const char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// An answer decodes, or fails with a DecodingError (the typed refusals among them) and nothing
// else; a denial always yields one failure, whose code has the safe shape.
template <typename Payload>
void decode(std::string_view text) {
    try {
        const auto envelope = wire::Envelope<Payload>::parse(text);
        if (const auto* denial = std::get_if<wire::Denial>(&envelope.content())) {
            const auto failure = denial->failure();
            if (failure.reasonCode() && !safeShape(*failure.reasonCode()))
                __builtin_trap();
        }
    } catch (const velnor::DecodingError&) {
    }
}

}  // namespace

// The first byte picks the payload; the rest is the answer's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 7) {
        case 0:
            decode<wire::ConsentReceipt>(text);
            break;
        case 1:
            decode<wire::MemoryReceipt>(text);
            break;
        case 2:
            decode<wire::CandidateReceipt>(text);
            break;
        case 3:
            decode<wire::InspectedMemory>(text);
            break;
        case 4:
            decode<wire::InspectedCandidate>(text);
            break;
        case 5:
            decode<wire::MemoryPageResponse>(text);
            break;
        default:
            decode<wire::CandidatePageResponse>(text);
            break;
    }
    return 0;
}
