#include <cstdint>
#include <string_view>

#include "core/agents/chief_of_staff_identity.h"

// A stored chief-of-staff identity is read leniently: any bytes either give a valid identity
// (a sanitised name, at most three aliases) or a DecodingError.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto identity = velnor::chiefOfStaffIdentityFromJson(velnor::parseJson(text));
        if (identity.aliases().size() > velnor::ChiefOfStaffIdentity::maximumAliases)
            __builtin_trap();
        if (!velnor::ChiefOfStaffIdentity::sanitizedDisplayName(identity.displayName()))
            __builtin_trap();
        velnor::Json again;
        to_json(again, identity);
        if (velnor::chiefOfStaffIdentityFromJson(again) != identity)
            __builtin_trap();
    } catch (const velnor::DecodingError&) {
    }
    return 0;
}
