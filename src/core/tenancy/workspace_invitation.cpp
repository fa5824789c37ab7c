/*
 * Converts invitations to and from JSON and derives what is shown about them: labels, a delivery
 * phrase and the resend countdown. The row decoder replaces absent fields with unknown, "***", 0
 * or an empty optional, so the derived methods have to give a sensible answer for those values
 * too. The status enumerations are read through one strict helper that throws on names it does not
 * accept. Time-dependent methods take the current time from the caller, so one `now` can serve a
 * whole list.
 */
#include "core/tenancy/workspace_invitation.h"

#include "core/tenancy/invite_email_normalizer.h"
#include "core/tenancy/iso8601_parsing.h"
#include "core/tenancy/tenancy_json.h"

namespace velnor {
namespace {

// Raises two kinds of error: DecodingError when the value is not a string, and DataCorruptedError
// with the caller's message when the string names no usable case. The text "unknown" is in the
// name table and would parse, so it needs its own test to be refused.
template <typename E>
E strictEnum(const Json& j, const char* message) {
    if (!j.is_string())
        throw DecodingError("expected a string");
    auto parsed = enumFromName<E>(j.get_ref<const std::string&>());
    if (!parsed || *parsed == E::unknown)
        throw tenancy_detail::DataCorruptedError(message);
    return *parsed;
}

// Present and readable, or absent: a number, an object or an unparsable text is dropped.
std::optional<Timestamp> lenientDate(const Json& j, std::string_view key) {
    const auto it = j.find(key);
    // A JSON null is not a string either, so it counts as absent.
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return ISO8601Parsing::date(it->get_ref<const std::string&>());
}

// Leaves the key out for an empty date instead of writing null; lenientDate reads a missing key
// back as empty.
void putDate(Json& j, const char* key, const std::optional<Timestamp>& date) {
    if (date)
        j[key] = ISO8601Parsing::string(*date);
}

}  // namespace

// The switch has no default, which lets a compiler warn when a new status gets no label. The
// return after it serves unknown.
std::string_view displayLabel(InvitationStatus status) {
    switch (status) {
    case InvitationStatus::pending: return "Pending";
    case InvitationStatus::accepted: return "Accepted";
    case InvitationStatus::declined: return "Declined";
    case InvitationStatus::revoked: return "Revoked";
    case InvitationStatus::expired: return "Expired";
    case InvitationStatus::unknown: break;
    }
    return "Unknown";
}

// Both pending and unknown give false, so a status that could not be determined is not taken as
// settled.
bool isTerminal(InvitationStatus status) {
    return status == InvitationStatus::accepted || status == InvitationStatus::declined ||
           status == InvitationStatus::revoked || status == InvitationStatus::expired;
}

// Three different end states share one label here; deliveryPhrase tells them apart.
std::string_view displayLabel(DeliveryStatus status) {
    switch (status) {
    case DeliveryStatus::queued: return "Queued";
    case DeliveryStatus::processing: return "Sending";
    case DeliveryStatus::submitted: return "Sent";
    case DeliveryStatus::delivered: return "Delivered";
    case DeliveryStatus::failedRetryable: return "Retrying";
    case DeliveryStatus::bounced:
    case DeliveryStatus::complained:
    case DeliveryStatus::failedPermanent: return "Delivery unavailable";
    case DeliveryStatus::unknown: break;
    }
    return "Status unavailable";
}

// Includes failedRetryable, although its label is "Retrying": a true result does not mean that
// delivery has been given up.
bool isFailure(DeliveryStatus status) {
    return status == DeliveryStatus::bounced || status == DeliveryStatus::complained ||
           status == DeliveryStatus::failedRetryable || status == DeliveryStatus::failedPermanent;
}

// Bounced and complained count as sent, because a message must have gone out before it can be
// rejected or marked as spam. The two failed states do not count.
bool WorkspaceInvitation::hasReallyBeenSent() const {
    return deliveryStatus == DeliveryStatus::submitted ||
           deliveryStatus == DeliveryStatus::delivered ||
           deliveryStatus == DeliveryStatus::bounced ||
           deliveryStatus == DeliveryStatus::complained;
}

// The comparison is strict, so at the exact moment stored in resendAvailableAt the cooldown is
// over. Without a stored time there is no cooldown.
bool WorkspaceInvitation::isResendOnCooldown(Timestamp now) const {
    return resendAvailableAt && *resendAvailableAt > now;
}

// Empty when no cooldown runs. Testing that first also guarantees that the optional is set and the
// difference is positive when it is computed below.
std::optional<std::int64_t> WorkspaceInvitation::resendCooldownSeconds(Timestamp now) const {
    if (!isResendOnCooldown(now))
        return std::nullopt;
    const auto millis = (*resendAvailableAt - now).count();
    // Adding 999 before the integer division rounds up: 1 ms gives 1000 / 1000 = 1, 1000 ms gives
    // 1999 / 1000 = 1, and 1001 ms gives 2000 / 1000 = 2.
    return std::max<std::int64_t>(1, (millis + 999) / 1000);
}

WorkspaceInvitation::DeliveryPhrase WorkspaceInvitation::deliveryPhrase() const {
    // The two failed states use this fallback because no send may have been recorded. The sent,
    // delivered, bounced and complained phrases pass lastSentAt alone, so their time can be empty
    // and callers must check it.
    const auto sentElseCreated = lastSentAt ? lastSentAt : createdAt;
    switch (deliveryStatus) {
    case DeliveryStatus::queued: return {"queued to send", createdAt};
    case DeliveryStatus::processing: return {"sending now", createdAt};
    case DeliveryStatus::submitted: return {"sent", lastSentAt};
    case DeliveryStatus::delivered: return {"delivered", lastSentAt};
    case DeliveryStatus::bounced: return {"bounced — the address rejected it", lastSentAt};
    case DeliveryStatus::complained: return {"marked as spam by the recipient", lastSentAt};
    case DeliveryStatus::failedRetryable: return {"send failed, retrying", sentElseCreated};
    case DeliveryStatus::failedPermanent:
        return {"send failed — not delivered", sentElseCreated};
    case DeliveryStatus::unknown: break;
    }
    return {"delivery state unknown", createdAt};
}

void to_json(Json& j, const InviterSummary& value) {
    j = Json::object();
    putOptional(j, "user_id", value.userID);
    putOptional(j, "display_name", value.displayName);
}

void from_json(const Json& j, InviterSummary& value) {
    requireObject(j, "inviter");
    // Decoded into a local and moved out at the end, so an exception halfway leaves the caller's
    // value as it was.
    InviterSummary decoded;
    decoded.userID = optional<TenantID<UserScope>>(j, "user_id");
    decoded.displayName = optional<std::string>(j, "display_name");
    value = std::move(decoded);
}

void to_json(Json& j, const WorkspaceInvitation& v) {
    j = Json::object();
    j["id"] = v.id;
    putOptional(j, "recipient_email", v.recipientEmail);
    j["recipient_email_masked"] = v.recipientEmailMasked;
    j["role"] = v.role;
    j["status"] = v.status;
    j["delivery_status"] = v.deliveryStatus;
    j["inviter"] = v.inviter;
    putDate(j, "created_at", v.createdAt);
    putDate(j, "last_sent_at", v.lastSentAt);
    putDate(j, "expires_at", v.expiresAt);
    putDate(j, "resend_available_at", v.resendAvailableAt);
    j["resend_count"] = v.resendCount;
    j["version"] = v.version;
}

void from_json(const Json& j, WorkspaceInvitation& value) {
    requireObject(j, "invitation");
    // Built apart from `value` for the same reason: a missing id throws before the caller's row is
    // touched.
    WorkspaceInvitation v;
    v.id = required<TenantID<InvitationScope>>(j, "id");
    v.recipientEmail = optional<std::string>(j, "recipient_email");
    // The server's mask wins. Without one the mask is made from the full address, and with neither
    // the text is "***", the same as the field's default.
    if (auto masked = optional<std::string>(j, "recipient_email_masked"))
        v.recipientEmailMasked = std::move(*masked);
    else
        v.recipientEmailMasked =
            v.recipientEmail ? InviteEmailNormalizer::mask(*v.recipientEmail) : "***";
    v.role = optional<WorkspaceRole>(j, "role").value_or(WorkspaceRole::unknown);
    v.status = tenancy_detail::optionalRecord<InvitationStatus>(j, "status")
                   .value_or(InvitationStatus::unknown);
    v.deliveryStatus = tenancy_detail::optionalRecord<DeliveryStatus>(j, "delivery_status")
                           .value_or(DeliveryStatus::unknown);
    v.inviter = optional<InviterSummary>(j, "inviter").value_or(InviterSummary{});
    // A bad date costs only that date; the rest of the row is still decoded.
    v.createdAt = lenientDate(j, "created_at");
    v.lastSentAt = lenientDate(j, "last_sent_at");
    v.expiresAt = lenientDate(j, "expires_at");
    v.resendAvailableAt = lenientDate(j, "resend_available_at");
    // Absent counters become 0, so a version of 0 can mean that the row carried none.
    v.resendCount = tenancy_detail::optionalInt64(j, "resend_count").value_or(0);
    v.version = tenancy_detail::optionalInt64(j, "version").value_or(0);
    value = std::move(v);
}

}  // namespace velnor

// Defined outside velnor because members of an nlohmann template cannot be defined from inside
// another namespace. Writing does not filter: a value of unknown is written by its name, which the
// reader below refuses.
void nlohmann::adl_serializer<velnor::InvitationStatus, void>::to_json(
    velnor::Json& j, velnor::InvitationStatus value) {
    j = std::string(velnor::enumName(value));
}
void nlohmann::adl_serializer<velnor::InvitationStatus, void>::from_json(
    const velnor::Json& j, velnor::InvitationStatus& value) {
    value = velnor::strictEnum<velnor::InvitationStatus>(j, "Unknown invitation status.");
}
void nlohmann::adl_serializer<velnor::DeliveryStatus, void>::to_json(
    velnor::Json& j, velnor::DeliveryStatus value) {
    j = std::string(velnor::enumName(value));
}
void nlohmann::adl_serializer<velnor::DeliveryStatus, void>::from_json(
    const velnor::Json& j, velnor::DeliveryStatus& value) {
    value = velnor::strictEnum<velnor::DeliveryStatus>(j, "Unknown delivery status.");
}
