// Approval replies texted in from outside: a command or nothing, never a crash.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/services/messaging/approval_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto command = velnor::ApprovalCommand::parse(input)) {
        const bool hasCode = command->kind != velnor::ApprovalCommand::Kind::ambiguous;
        if (hasCode == command->code.empty())
            std::abort();
    }
    return 0;
}
