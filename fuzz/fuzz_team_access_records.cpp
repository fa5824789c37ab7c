#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/team_access/invite_service.h"
#include "core/services/team_access/supabase_team_access_repository.h"
#include "core/services/team_access/supabase_workspace_repository.h"
#include "core/tenancy/invitation_deep_link_router.h"
#include "core/tenancy/invite_email_normalizer.h"
#include "core/tenancy/team_access_records.h"

namespace {

// Every answer of the team-access functions either decodes or fails with DecodingError.
template <typename T>
void decode(const velnor::Json& json) {
    try {
        (void)json.get<T>();
    } catch (const velnor::DecodingError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Typed and pasted addresses and opened links are outside input too.
    for (const auto& token : velnor::InviteEmailNormalizer::split(text)) {
        const auto result = velnor::InviteEmailNormalizer::normalize(token);
        if (const auto* address = result.address();
            address && !velnor::InviteEmailNormalizer::normalize(*address).isSuccess())
            __builtin_trap();
    }
    if (const auto code = velnor::InvitationDeepLinkRouter::handoffCode(text);
        code && !velnor::InvitationDeepLinkRouter::isValidHandoffCode(*code))
        __builtin_trap();

    // A failed answer's body never makes reading its error fail.
    (void)velnor::SupabaseTeamAccessRepository::decodeError({409, std::string(text), 5}, "req_x");
    (void)velnor::SupabaseWorkspaceRepository::decodeError({409, std::string(text)}, "req_x");

    velnor::Json json;
    try {
        json = velnor::parseJson(text);
    } catch (const velnor::DecodingError&) {
        return 0;
    }
    decode<velnor::MemberPage>(json);
    decode<velnor::InvitationPage>(json);
    decode<velnor::InvitationCreateResponse>(json);
    decode<velnor::InvitationMutationResult>(json);
    decode<velnor::MemberMutationResult>(json);
    decode<velnor::InvitationPreview>(json);
    // The invite outbox left by earlier versions is read back from disk.
    if (json.is_array())
        decode<std::vector<velnor::InviteService::OutboxEntry>>(json);
    return 0;
}
