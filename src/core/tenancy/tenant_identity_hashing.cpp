/*
 * Turns text into a repeatable UUID by running two 64-bit hashes over its bytes, and uses that to
 * give a user and workspace pair one fixed identifier.
 */
#include "core/tenancy/tenant_identity_hashing.h"

#include <cstdint>
#include <string>

namespace velnor::TenantIdentityHashing {

Uuid deterministicUUID(std::string_view text) {
    constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
    std::uint64_t a = 0xcbf29ce484222325ULL;
    std::uint64_t b = kFnvPrime;
    for (const char c : text) {
        // Without the unsigned cast, a byte above 0x7F would sign-extend where char is signed and
        // change the result between platforms.
        const auto byte = static_cast<std::uint8_t>(c);
        a = (a ^ byte) * kFnvPrime;
        b = b * 31 + byte;
    }
    Uuid::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(a >> (56 - 8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
    }
    // Only six bits are overwritten: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF on the next
    // line.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

Uuid derivedMembershipUUID(const TenantID<UserScope>& userID,
                           const TenantID<WorkspaceScope>& workspaceID) {
    return deterministicUUID("membership:" + userID.rawValue.uuidString() + ":" +
                             workspaceID.rawValue.uuidString());
}

}  // namespace velnor::TenantIdentityHashing
