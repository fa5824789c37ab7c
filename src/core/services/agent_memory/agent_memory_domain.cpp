/*
 * Holds the decoding, audit texts, expiry checks and gate descriptions behind the agent memory
 * values. Decoders tell two failures apart: a wrong JSON type throws the plain DecodingError,
 * while a value of the right type that is out of range throws AgentMemoryDecodingError with its
 * path. Both expiry checks share one calendar-day comparison and differ only in their start
 * instant and day limit.
 */
#include "core/services/agent_memory/agent_memory_domain.h"

#include <cmath>

namespace velnor {

// At the root the path is empty and the key stands alone, so no path starts with a dot.
std::string codingPath(std::string_view path, std::string_view key) {
    if (path.empty())
        return std::string(key);
    std::string out(path);
    out += '.';
    out += key;
    return out;
}

std::optional<AgentMemoryConfidence> AgentMemoryConfidence::candidate(double value) {
    // Written as a negated range because every comparison with NaN is false; testing for `value <=
    // 0.0 || value >= 1.0` would let NaN through.
    if (!(value > 0.0 && value < 1.0))
        return std::nullopt;
    return AgentMemoryConfidence(value);
}

AgentMemoryConfidence decodeAgentMemoryConfidence(const JsonValue& value, std::string_view path) {
    // Integers are accepted too, so that a plain 1 can mean confirmed.
    if (value.type() != JsonValue::Type::integer && value.type() != JsonValue::Type::floating)
        throw DecodingError(std::string(path) + ": expected a number");
    const double number = value.numberValue();
    // 1.0 has to be picked out first, since candidate() refuses it. 0.75 goes on to become a
    // candidate value; 0, 1.5 and negative numbers come back empty and are refused below.
    auto confidence =
        number == 1.0 ? AgentMemoryConfidence::confirmed() : AgentMemoryConfidence::candidate(number);
    if (!confidence)
        throw AgentMemoryDecodingError(std::string(path),
                                       std::string(kAgentMemoryConfidenceDescription));
    return *confidence;
}

// The unnamed argument only selects the overload by its type. Its value is ignored, which lets
// decodeAgentMemoryEnum pass E{} after a failed lookup.
std::string_view unknownValueDescription(AgentMemoryClass) {
    return "Unknown agent memory class; the enum is closed.";
}
std::string_view unknownValueDescription(AgentMemorySource) {
    return "Unknown agent memory source; the enum is closed.";
}
std::string_view unknownValueDescription(AgentMemoryPurpose) {
    return "Unknown agent memory purpose; the enum is closed.";
}
std::string_view unknownValueDescription(AgentMemoryRejectionReason) {
    return "Unknown agent memory rejection reason.";
}
std::string_view unknownValueDescription(AgentMemoryDeletionReason) {
    return "Unknown agent memory deletion reason.";
}
std::string_view unknownValueDescription(AgentMemoryQuotaCeiling) {
    return "Cannot initialize AgentMemoryQuotaCeiling from invalid String value.";
}

std::string AgentMemoryRecord::auditDescription() const {
    return "memory " + key.memoryID.rawValue.lowercaseString() + " rev " +
           std::to_string(key.revision.value()) + " class " + std::string(enumName(memoryClass));
}

// Leaves out the proposed claim, as the record's description leaves out its claim, so the line can
// be logged without the user's words. Candidates have no revision to show.
std::string AgentMemoryCandidate::auditDescription() const {
    return "candidate " + candidateID.rawValue.lowercaseString() + " class " +
           std::string(enumName(memoryClass));
}

namespace {

// An expiry equal to the start is refused; one exactly on the ceiling is accepted. With a limit of
// 7 days, a start of 1 March 10:00 allows up to 8 March 10:00 on the calendar's clock. If the
// calendar cannot form the ceiling, the answer is false.
bool expiryWithinDays(Timestamp start, Timestamp expiresAt, int days,
                      const GregorianCalendar& calendar) {
    if (!(expiresAt > start))
        return false;
    const auto ceiling = calendar.addingDays(start, days);
    return ceiling && expiresAt <= *ceiling;
}

}  // namespace

// Counts the 90 days from confirmation, so time spent before that does not shorten them.
bool AgentMemoryRetention::activeExpiryIsWithinCeiling(Timestamp confirmedAt, Timestamp expiresAt,
                                                       const GregorianCalendar& calendar) {
    return expiryWithinDays(confirmedAt, expiresAt, maxActiveDays, calendar);
}

// Candidates get 7 days from creation, having no confirmation to count from.
bool AgentMemoryRetention::candidateExpiryIsWithinCeiling(Timestamp createdAt, Timestamp expiresAt,
                                                          const GregorianCalendar& calendar) {
    return expiryWithinDays(createdAt, expiresAt, maxCandidateDays, calendar);
}

std::string_view requiredApproval(AgentMemoryRolloutGate gate) {
    using G = AgentMemoryRolloutGate;
    // There is no default case, so compilers that check enum switches can point out a gate added
    // without a text.
    switch (gate) {
        case G::ownerPolicyApproval:
            // The 90 days are spelled out here and do not follow
            // AgentMemoryRetention::maxActiveDays; change both together.
            return "Product owner, privacy owner, and security owner must each approve ADR-0001's "
                   "policy, consent copy, data classes, 90-day ceiling, and quotas. No repository "
                   "change can record this.";
        case G::dataProtectionReview:
            return "A completed threat model and data-protection review of the schema and API, "
                   "signed by the security owner.";
        case G::privilegeAndIsolationTests:
            return "Forced-RLS, composite tenancy, direct-DML denial, non-enumeration, CAS, "
                   "idempotency, and privilege suites executed against a database, with recorded "
                   "output.";
        case G::encryptionAndBackupEvidence:
            // The 35 days repeat requiredMaximumBackupLifetimeDays by hand, so they too must be
            // changed in both places.
            return "Documented encryption at rest plus application-level envelope protection with "
                   "per-tenant key separation (ADR-0001 L5), and a documented, enforced maximum "
                   "backup lifetime of 35 days or less with proof that expired backups are "
                   "destroyed "
                   "(L6). Both are operator obligations outside this repository.";
        case G::lifecycleEndToEnd:
            return "Inspect, export, single/agent/workspace forget, opt-out, account deletion, and "
                   "tenant deletion demonstrated end to end with real completion states.";
        case G::noResurrectionDrill:
            return "An executed backup-restore deletion drill proving no resurrection.";
        case G::purgeAndReplayTests:
            return "Executed cache, index, outbox, and derived-content purge tests plus old-client "
                   "replay tests.";
        case G::classifierAndQuotaTests:
            return "Executed classifier refusal, prompt-injection isolation, quota, concurrency, "
                   "and "
                   "provenance tests.";
        case G::noticeAndRunbooks:
            return "A reviewed privacy notice, user-facing copy, operator, incident, and deletion "
                   "runbooks, and content-free telemetry.";
        case G::independentSecurityReview:
            return "An independent security and privacy review with no unresolved high-severity "
                   "finding.";
        case G::internalCanary:
            return "A narrow internal canary proving capture, retrieval, export, and deletion kill "
                   "switches independently. Owner-run; this repository cannot start or observe it.";
        case G::ownerHostedAuthorization:
            return "The owner separately authorizes the hosted migration and the controlled "
                   "rollout.";
    }
    // Reached only by a value that is no enumerator, such as one cast from an integer.
    return {};
}

}  // namespace velnor
