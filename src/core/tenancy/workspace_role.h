/*
 * Ties each enumeration to its wire names and gives all three the same strict JSON conversion. The
 * tables from enumNames feed the lookup in both directions; wireEnumFromJson adds the refusal of
 * unknown, and WireEnumSerializer packs reading and writing for the specialisations at the end. A
 * new enumeration of this kind needs a name table, an error text and a specialisation.
 */
#pragma once

// The role and status enumerations of the tenancy wire contract. Construction from a raw value
// (`enumFromName`) knows every case, `unknown` included; JSON decoding is stricter and never
// accepts `unknown` from the wire, since it exists only for the client's own use.

#include <array>
#include <string>
#include <utility>

#include "core/platform/json/json_support.h"

namespace velnor {

// Unknown is the value a field holds before anything was decoded into it; it grants no role.
enum class WorkspaceRole { owner, admin, member, guest, unknown };
constexpr auto enumNames(WorkspaceRole) {
    using enum WorkspaceRole;
    return std::array{std::pair{owner, "owner"}, std::pair{admin, "admin"},
                      std::pair{member, "member"}, std::pair{guest, "guest"},
                      std::pair{unknown, "unknown"}};
}

enum class WorkspaceStatus { active, suspended, deleting, deleted, unknown };
constexpr auto enumNames(WorkspaceStatus) {
    using enum WorkspaceStatus;
    return std::array{std::pair{active, "active"}, std::pair{suspended, "suspended"},
                      std::pair{deleting, "deleting"}, std::pair{deleted, "deleted"},
                      std::pair{unknown, "unknown"}};
}
// Suspended, deleting and deleted all give false, and so does unknown, so a default value does not
// pass as active.
constexpr bool isActive(WorkspaceStatus status) {
    return status == WorkspaceStatus::active;
}

enum class WorkspaceMembershipStatus { active, invited, suspended, left, removed, unknown };
constexpr auto enumNames(WorkspaceMembershipStatus) {
    using enum WorkspaceMembershipStatus;
    return std::array{std::pair{active, "active"},       std::pair{invited, "invited"},
                      std::pair{suspended, "suspended"}, std::pair{left, "left"},
                      std::pair{removed, "removed"},     std::pair{unknown, "unknown"}};
}
// An invited member is not yet authorized, and one who left or was removed no longer is.
constexpr bool authorizes(WorkspaceMembershipStatus status) {
    return status == WorkspaceMembershipStatus::active;
}

namespace tenancy_detail {
// Declared without a general definition, so decoding an enumeration that has no error text of its
// own fails to compile instead of reporting a vague message.
template <typename E>
struct WireEnumMessage;
template <>
struct WireEnumMessage<WorkspaceRole> {
    static constexpr const char* text = "Unknown workspace role.";
};
template <>
struct WireEnumMessage<WorkspaceStatus> {
    static constexpr const char* text = "Unknown workspace status.";
};
template <>
struct WireEnumMessage<WorkspaceMembershipStatus> {
    static constexpr const char* text = "Unknown membership status.";
};

// Takes any JSON type, so the ordered and the plain one follow the same rules.
template <typename E, typename BasicJson>
E wireEnumFromJson(const BasicJson& j) {
    if (!j.is_string())
        throw DecodingError("expected a string");
    auto parsed = enumFromName<E>(j.template get_ref<const std::string&>());
    // Two cases share this error: text that is in no table entry, and the text "unknown", which
    // the table does contain. "guest" passes both tests and gives WorkspaceRole::guest.
    if (!parsed || *parsed == E::unknown)
        throw DecodingError(WireEnumMessage<E>::text);
    return *parsed;
}

template <typename E>
struct WireEnumSerializer {
    template <typename BasicJson>
    static void to_json(BasicJson& j, E value) {
        // Writing makes no check: unknown goes out as "unknown", which from_json would not read
        // back.
        j = std::string(enumName(value));
    }
    template <typename BasicJson>
    static void from_json(const BasicJson& j, E& value) {
        // The assignment happens after the conversion has succeeded, so `value` keeps its old
        // content when it throws.
        value = wireEnumFromJson<E>(j);
    }
};
}  // namespace tenancy_detail

}  // namespace velnor

// These full specialisations take precedence over the generic named-enumeration conversion, so
// every decoder of these types refuses "unknown".
template <>
struct nlohmann::adl_serializer<velnor::WorkspaceRole, void>
    : velnor::tenancy_detail::WireEnumSerializer<velnor::WorkspaceRole> {};
// Inheriting is enough, since nlohmann calls the serializer's static to_json and from_json by
// name. The specialisation must be seen before the first conversion of the type.
template <>
struct nlohmann::adl_serializer<velnor::WorkspaceStatus, void>
    : velnor::tenancy_detail::WireEnumSerializer<velnor::WorkspaceStatus> {};
template <>
struct nlohmann::adl_serializer<velnor::WorkspaceMembershipStatus, void>
    : velnor::tenancy_detail::WireEnumSerializer<velnor::WorkspaceMembershipStatus> {};
