#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/text/text.h"
#include "core/stores/invite_composer_store.h"
#include "core/tenancy/invite_draft_separators.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

// The input: the first byte picks the batch limit (1 to 20, as the capabilities may say anything),
// the rest is what reaches the address input, one edit per piece between 0x00 bytes. Each edit is
// handed over as the input does: whenever its text holds a separator, or on Return for the last
// piece.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    velnor::ManualMainExecutor executor;
    velnor::TeamAccessCapabilities capabilities;
    capabilities.canInvite = true;
    capabilities.maximumBatchSize = static_cast<std::int64_t>(data[0]) - 100;
    auto composer = velnor::InviteComposerStore::create({
        .workspaceID = velnor::TenantID<velnor::WorkspaceScope>(velnor::Uuid{}),
        .repository = std::make_shared<velnor::UnavailableTeamAccessRepository>(),
        .executor = executor,
        .capabilities = capabilities,
        .tenantValidity = [] { return true; },
        .makeIdempotencyKey = [] { return std::string("key"); },
    });
    const std::size_t limit = composer->maximumBatchSize();
    check(limit >= 1 && limit <= 20);

    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t start = 0;
    while (start <= input.size()) {
        const auto zero = input.find('\0', start);
        const auto piece = input.substr(
            start, zero == std::string_view::npos ? std::string_view::npos : zero - start);
        const bool last = zero == std::string_view::npos;
        composer->setDraft(std::string(composer->draft()) + std::string(piece));
        const bool ends = velnor::inviteDraftHoldsSeparator(composer->draft());
        if (ends || last) {
            const std::string typed(composer->draft());
            const std::size_t before = composer->chips().size();
            const bool added = composer->commitDraft();
            // A draft of blanks and line breaks only is kept as it stands and adds nothing;
            // any other commit leaves the input empty, whatever it adds. The answer says whether
            // a chip was added.
            if (velnor::text::trimmed(typed).empty())
                check(!added && composer->draft() == typed && composer->chips().size() == before);
            else
                check(composer->draft().empty());
            check(added == (composer->chips().size() > before));
        }
        const auto& chips = composer->chips();
        check(chips.size() <= limit);
        check(!composer->batchLimitReached() || chips.size() == limit);
        std::set<std::string> valid;
        std::set<std::string> invalid;
        for (const auto& chip : chips) {
            // Every chip is an address or says why not; none is both, and none repeats.
            check(chip.normalized.has_value() != chip.validationFailure.has_value());
            check(chip.statusMessage().has_value() == chip.validationFailure.has_value());
            check(!chip.raw.empty());
            check(chip.normalized ? valid.insert(*chip.normalized).second
                                  : invalid.insert(chip.raw).second);
        }
        check(composer->pendingInputs().size() <= limit);
        if (last)
            break;
        start = zero + 1;
    }
    return 0;
}
