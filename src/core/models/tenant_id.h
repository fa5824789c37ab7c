#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// Scope tags: types that only ever appear as the argument of TenantID, so identifiers of
// different kinds are different types. Further scopes are declared beside the records that use
// them, the same way.
struct WorkspaceScope;   // a workspace
struct UserScope;        // an authenticated user
struct MembershipScope;  // one user's membership in one workspace
struct ChannelScope;     // a channel

// A UUID tagged at compile time with the kind of thing it names. A workspace ID cannot be
// passed, compared or assigned where a user ID is expected.
template <typename Scope>
struct TenantID {
    Uuid rawValue;

    TenantID() = default;  // the nil UUID, for decoding into
    explicit TenantID(const Uuid& raw) : rawValue(raw) {}

    // Hyphenated 8-4-4-4-12 text, hex digits of either case; nothing for anything else.
    static std::optional<TenantID> parse(std::string_view text) {
        auto raw = Uuid::parse(text);
        if (!raw)
            return std::nullopt;
        return TenantID(*raw);
    }

    // Lower-case hyphenated text: the form of every tenancy wire record and path.
    std::string description() const { return rawValue.lowercaseString(); }

    bool operator==(const TenantID&) const = default;
};

// A resource identifier bound to the workspace that owns it.
template <typename Scope>
struct TenantResourceID {
    TenantID<WorkspaceScope> workspaceID;
    Uuid resourceID;

    bool operator==(const TenantResourceID&) const = default;
};

inline constexpr std::string_view kTenantIDDecodingMessage =
    "Expected a UUID string for a tenant identifier.";

template <typename BasicJson, typename Scope>
void to_json(BasicJson& j, const TenantID<Scope>& id) {
    j = id.description();
}

template <typename BasicJson, typename Scope>
void from_json(const BasicJson& j, TenantID<Scope>& id) {
    if (!j.is_string())
        throw DecodingError("expected a string");
    auto parsed = TenantID<Scope>::parse(j.template get_ref<const std::string&>());
    if (!parsed)
        throw DecodingError(std::string(kTenantIDDecodingMessage));
    id = *parsed;
}

}  // namespace velnor

template <typename Scope>
struct std::hash<velnor::TenantID<Scope>> {
    std::size_t operator()(const velnor::TenantID<Scope>& id) const noexcept {
        return std::hash<velnor::Uuid>{}(id.rawValue);
    }
};

template <typename Scope>
struct std::hash<velnor::TenantResourceID<Scope>> {
    std::size_t operator()(const velnor::TenantResourceID<Scope>& id) const noexcept {
        std::size_t seed = std::hash<velnor::TenantID<velnor::WorkspaceScope>>{}(id.workspaceID);
        const std::size_t resource = std::hash<velnor::Uuid>{}(id.resourceID);
        // Order matters: (w, r) and (r, w) must not collide by construction.
        seed ^= resource + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
