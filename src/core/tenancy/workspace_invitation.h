/*
 * Declares the invitation row, its two independent states and their JSON conversions.
 * InvitationStatus follows the recipient's answer while DeliveryStatus follows the e-mail, so a
 * pending invitation may well have bounced. Each enumeration comes with a name table that ties its
 * cases to their wire text. The row starts with defaults that stand for "not known", and its
 * methods compute from the fields without changing them.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/foundation/timestamp.h"
#include "core/models/tenant_id.h"
#include "core/platform/json/json_support.h"
#include "core/tenancy/workspace_role.h"

namespace velnor {

// Needs no definition: it serves as a template argument that makes an invitation's id a different
// type from a workspace's or a user's.
struct InvitationScope;  // an invitation

enum class InvitationStatus { pending, accepted, declined, revoked, expired, unknown };
// The unnamed parameter only selects the overload for this enumeration; its value is not used. A
// new case needs a pair here as well as an enumerator.
constexpr auto enumNames(InvitationStatus) {
    using enum InvitationStatus;
    return std::array{std::pair{pending, "pending"},   std::pair{accepted, "accepted"},
                      std::pair{declined, "declined"}, std::pair{revoked, "revoked"},
                      std::pair{expired, "expired"},   std::pair{unknown, "unknown"}};
}
std::string_view displayLabel(InvitationStatus status);
bool isTerminal(InvitationStatus status);

// The e-mail delivery state of an invitation.
enum class DeliveryStatus {
    queued,
    processing,
    submitted,
    delivered,
    bounced,
    complained,
    // Counted by isFailure, but shown as still being retried.
    failedRetryable,
    failedPermanent,
    unknown,
};
constexpr auto enumNames(DeliveryStatus) {
    using enum DeliveryStatus;
    // The wire text is snake case, so the last two failure names differ from their enumerators and
    // cannot be derived from them.
    return std::array{std::pair{queued, "queued"},
                      std::pair{processing, "processing"},
                      std::pair{submitted, "submitted"},
                      std::pair{delivered, "delivered"},
                      std::pair{bounced, "bounced"},
                      std::pair{complained, "complained"},
                      std::pair{failedRetryable, "failed_retryable"},
                      std::pair{failedPermanent, "failed_permanent"},
                      std::pair{unknown, "unknown"}};
}
std::string_view displayLabel(DeliveryStatus status);
bool isFailure(DeliveryStatus status);

// Who sent an invitation.
struct InviterSummary {
    std::optional<TenantID<UserScope>> userID;
    std::optional<std::string> displayName;

    bool operator==(const InviterSummary&) const = default;
};

// One invitation row. Its decoder is lenient: only "id" is required; unreadable dates are dropped.
struct WorkspaceInvitation {
    TenantID<InvitationScope> id;
    // May be absent; displayEmail then shows the masked form.
    std::optional<std::string> recipientEmail;
    std::string recipientEmailMasked = "***";
    WorkspaceRole role = WorkspaceRole::unknown;
    InvitationStatus status = InvitationStatus::unknown;
    DeliveryStatus deliveryStatus = DeliveryStatus::unknown;
    InviterSummary inviter;
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> lastSentAt;
    std::optional<Timestamp> expiresAt;
    // Empty means that no cooldown applies.
    std::optional<Timestamp> resendAvailableAt;
    std::int64_t resendCount = 0;
    std::int64_t version = 0;  // sent back as the expected version of resend and revoke

    struct DeliveryPhrase {
        std::string verb;
        // Empty when the time belonging to the phrase is not known; the verb is set in every case.
        std::optional<Timestamp> at;
        bool operator==(const DeliveryPhrase&) const = default;
    };

    // Returns a reference into this invitation, so it must not be kept longer than the object or
    // across a change of it.
    const std::string& displayEmail() const {
        return recipientEmail ? *recipientEmail : recipientEmailMasked;
    }
    bool hasReallyBeenSent() const;
    bool isResendOnCooldown(Timestamp now) const;
    // Whole seconds left until a resend is allowed, rounded up and at least 1.
    std::optional<std::int64_t> resendCooldownSeconds(Timestamp now) const;
    DeliveryPhrase deliveryPhrase() const;

    // Compares all fields, so two reads of a row that differ only in version or resendCount are
    // unequal.
    bool operator==(const WorkspaceInvitation&) const = default;
};

// These stand in the same namespace as their types, where nlohmann's argument-dependent lookup
// finds them.
void to_json(Json& j, const InviterSummary& value);
void from_json(const Json& j, InviterSummary& value);
void to_json(Json& j, const WorkspaceInvitation& value);
void from_json(const Json& j, WorkspaceInvitation& value);

}  // namespace velnor

// The wire never carries "unknown" for these; it exists only as the client's default.
template <>
struct nlohmann::adl_serializer<velnor::InvitationStatus, void> {
    // Kept in the header because the specialization must be visible wherever one of these values
    // is converted.
    static void to_json(velnor::Json& j, velnor::InvitationStatus value);
    static void from_json(const velnor::Json& j, velnor::InvitationStatus& value);
};
template <>
struct nlohmann::adl_serializer<velnor::DeliveryStatus, void> {
    static void to_json(velnor::Json& j, velnor::DeliveryStatus value);
    static void from_json(const velnor::Json& j, velnor::DeliveryStatus& value);
};
