// Sign-in records come from the auth service (token answers) and from the keychain (the session
// record, the pending transaction, an earlier version's session and its token claims). Any bytes
// must end in a DecodingError or a value, never another exception; the stored records a decoder
// accepts must survive their own encoding.
#include <cstdint>
#include <string_view>

#include "core/services/auth/auth_session_vault.h"
#include "core/services/auth/oauth_transaction.h"
#include "core/services/auth/supabase_auth_client.h"

namespace {

template <typename F>
void decodes(F&& decode) {
    try {
        decode();
    } catch (const velnor::DecodingError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    decodes([&] { SupabaseAuthClient::sessionFromTokenResponse(text, Timestamp{}); });
    decodes([&] { sessionFromJson(parseJson(text)); });
    decodes([&] {
        const AuthSessionRecordV2 record = decodeAuthSessionRecord(text);
        if (decodeAuthSessionRecord(encodeAuthSessionRecord(record)) != record)
            __builtin_trap();
    });
    decodes([&] {
        const OAuthTransaction transaction = decodeOAuthTransaction(text);
        if (decodeOAuthTransaction(encodeOAuthTransaction(transaction)) != transaction)
            __builtin_trap();
    });
    if (const auto claims = jwt_claims_reader::payloadClaims(text); claims && !claims->is_object())
        __builtin_trap();
    return 0;
}
