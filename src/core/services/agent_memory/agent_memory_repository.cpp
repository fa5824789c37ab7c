/*
 * Builds the typed failures of agent memory and fills in the repository whose operations do
 * nothing but throw one of them. A factory sets the kind through the private constructor and then
 * stores just the payload that goes with it, so the other optionals stay empty and equality can
 * compare the fields side by side without branching on the kind. The repository methods share one
 * throwing helper, which takes its reason from the class constant, so they cannot drift apart in
 * what they report.
 */
#include "core/services/agent_memory/agent_memory_repository.h"

namespace velnor {

std::optional<AgentMemoryPageCursor> AgentMemoryPageCursor::make(std::string rawValue) {
    // size() counts bytes, not characters: 512 bytes pass and 513 do not, so 200 characters of
    // three bytes each (600 bytes) are refused.
    if (rawValue.empty() || rawValue.size() > 512)
        return std::nullopt;
    // The constructor is private and explicit, so the cursor is built here by name and then moved
    // into the optional; std::make_optional could not reach it.
    return AgentMemoryPageCursor(std::move(rawValue));
}

// The user-facing message is the same for each kind. Code that must tell failures apart reads
// kind() and the payload, not the text.
AgentMemoryFailure::AgentMemoryFailure(Kind kind)
    : Error(std::string(enumName(kind)), "Agent memory could not do that."), kind_(kind) {}

AgentMemoryFailure AgentMemoryFailure::unavailable(AvailabilityReason reason) {
    AgentMemoryFailure f(Kind::unavailable);
    f.availability_ = reason;
    return f;
}
AgentMemoryFailure AgentMemoryFailure::denied(DenialReason reason) {
    AgentMemoryFailure f(Kind::denied);
    f.denial_ = std::move(reason);
    return f;
}
// Both halves of the payload are set together, so a reader that finds a ceiling can rely on a
// limit beside it.
AgentMemoryFailure AgentMemoryFailure::quotaExceeded(AgentMemoryQuotaCeiling ceiling,
                                                     std::int64_t limit) {
    AgentMemoryFailure f(Kind::quotaExceeded);
    f.ceiling_ = ceiling;
    f.limit_ = limit;
    return f;
}
AgentMemoryFailure AgentMemoryFailure::revisionConflict(AgentMemoryRevision currentRevision) {
    // Holds the revision that is current, not the one the caller expected, so that the caller can
    // compare it with its own.
    AgentMemoryFailure f(Kind::revisionConflict);
    f.revision_ = currentRevision;
    return f;
}
AgentMemoryFailure AgentMemoryFailure::deletionPending(AgentMemoryDeletionGeneration generation) {
    AgentMemoryFailure f(Kind::deletionPending);
    f.generation_ = generation;
    return f;
}
AgentMemoryFailure AgentMemoryFailure::contentRejected(AgentMemoryRejectionReason reason) {
    AgentMemoryFailure f(Kind::contentRejected);
    f.rejection_ = reason;
    return f;
}
// Stores the code as given, with no check of length or alphabet. Denial::safeCode does that for a
// reason sent by the server before it gets here.
AgentMemoryFailure AgentMemoryFailure::failed(std::string reasonCode) {
    AgentMemoryFailure f(Kind::failed);
    f.reasonCode_ = std::move(reasonCode);
    return f;
}
AgentMemoryFailure AgentMemoryFailure::offline() {
    return AgentMemoryFailure(Kind::offline);
}
AgentMemoryFailure AgentMemoryFailure::consentRequired() {
    return AgentMemoryFailure(Kind::consentRequired);
}
AgentMemoryFailure AgentMemoryFailure::notFound() {
    return AgentMemoryFailure(Kind::notFound);
}

bool AgentMemoryFailure::operator==(const AgentMemoryFailure& other) const {
    // The Error base is left out: its two texts follow from the kind, so they cannot differ when
    // the kinds match.
    return kind_ == other.kind_ && availability_ == other.availability_ &&
           denial_ == other.denial_ && ceiling_ == other.ceiling_ && limit_ == other.limit_ &&
           revision_ == other.revision_ && generation_ == other.generation_ &&
           rejection_ == other.rejection_ && reasonCode_ == other.reasonCode_;
}

namespace {

// The noreturn mark lets the overrides below, which must return values, end with this call and no
// return statement.
[[noreturn]] void notLaunched() {
    throw AgentMemoryFailure::unavailable(UnavailableAgentMemoryRepository::reason);
}

}  // namespace

using R = UnavailableAgentMemoryRepository;

// Throws rather than returning an empty optional, so a caller cannot mistake an unavailable
// service for a scope without a consent record.
std::optional<AgentMemoryConsentRecord> R::consentState(const AgentMemoryScopeKey&,
                                                        std::stop_token) {
    notLaunched();
}
AgentMemoryConsentRecord R::grantConsent(const AgentMemoryScopeKey&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         std::stop_token) {
    notLaunched();
}
AgentMemoryDeletionReceipt R::withdrawConsent(const AgentMemoryScopeKey&, const std::string&,
                                              std::stop_token) {
    notLaunched();
}
AgentMemoryRecord R::saveMemory(const AgentMemoryScopeKey&, const std::string&, AgentMemoryClass,
                                AgentMemoryPurpose, const Uuid&, const std::string&,
                                const std::string&, std::stop_token) {
    notLaunched();
}
AgentMemoryCandidate R::createCandidate(const AgentMemoryScopeKey&, const std::string&,
                                        AgentMemoryClass, AgentMemoryPurpose, const Uuid&,
                                        const std::string&, const std::string&, std::stop_token) {
    notLaunched();
}
AgentMemoryRecord R::confirmCandidate(const AgentMemoryScopeKey&,
                                      const TenantID<AgentMemoryCandidateScope>&,
                                      const std::string&, const std::string&, std::stop_token) {
    notLaunched();
}
// The cursor and page size are not examined, so even a page size of zero gets the same failure as
// a sensible one.
AgentMemoryPage R::inspectMemories(const AgentMemoryScopeKey&,
                                   const std::optional<AgentMemoryPageCursor>&, int,
                                   std::stop_token) {
    notLaunched();
}
AgentMemoryCandidatePage R::inspectCandidates(const AgentMemoryScopeKey&,
                                              const std::optional<AgentMemoryPageCursor>&, int,
                                              std::stop_token) {
    notLaunched();
}
AgentMemoryRecord R::updateMemory(const AgentMemoryKey&, const std::string&, AgentMemoryClass,
                                  AgentMemoryPurpose, const std::string&, std::stop_token) {
    notLaunched();
}
AgentMemoryDeletionReceipt R::forgetMemory(const AgentMemoryKey&, const std::string&,
                                           std::stop_token) {
    notLaunched();
}
AgentMemoryDeletionReceipt R::forgetAllMemories(const AgentMemoryScopeKey&, const std::string&,
                                                std::stop_token) {
    notLaunched();
}
// The stop token is not consulted here or in the other overrides: a call that was already
// cancelled still reports unavailable.
AgentMemoryDeletionReceipt R::optOut(const AgentMemoryScopeKey&, const std::string&,
                                     std::stop_token) {
    notLaunched();
}
AgentMemoryExportTicket R::requestExport(const AgentMemoryExportRequestScope&, const std::string&,
                                         std::stop_token) {
    notLaunched();
}

}  // namespace velnor
