/*
 * Decides whether a chat turn earns a permit, turns a permit into a create request, and keeps the
 * current permit in a vault that lets it be redeemed once. The permit function narrows the turn
 * step by step to one canonical argument, has the privacy detector look at it, and records digests
 * of the turn and of the input built from it. makeCreateRequest builds that input again through
 * the same inputFor and compares digests, so both sides must keep sharing that function. The vault
 * expects begin, redeem and end for each turn; its record of spent permits outlives end.
 */
#include "core/services/research/research_permit.h"

#include "core/platform/crypto/uuid.h"
#include "core/services/research/research_canonical_json.h"

namespace velnor {

namespace {

using Rejection = ResearchIntentRejection;
using RK = ResearchIntentRejection::Kind;

// These limits are fixed here and never read from the turn. They reach both the issued permit and
// the later request through inputFor, so the two cannot drift apart.
constexpr std::int64_t kSearchMaxResults = 5;
constexpr std::int64_t kFetchMaxContentBytes = 131072;
constexpr std::int64_t kResearchMaxSources = 6;
constexpr std::int64_t kResearchMaxFetches = 4;
constexpr std::int64_t kResearchMaxDurationSeconds = 180;

// The input a permit's argument becomes; none for the capabilities no turn can ask for.
std::optional<ResearchOperationInput> inputFor(ResearchCapability capability,
                                               const std::string& argument) {
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when a capability is added.
    switch (capability) {
        case ResearchCapability::searchWeb:
            return ResearchOperationInput{ResearchSearchWebInput{argument, kSearchMaxResults, {}}};
        case ResearchCapability::fetchURL:
            return ResearchOperationInput{ResearchFetchURLInput{argument, kFetchMaxContentBytes}};
        case ResearchCapability::research:
            return ResearchOperationInput{ResearchDeepResearchInput::make(
                argument, kResearchMaxSources, kResearchMaxFetches, kResearchMaxDurationSeconds)};
        // The empty result is treated differently by the callers: permit() rejects the turn as
        // having no research intent, while makeCreateRequest() throws.
        case ResearchCapability::mapSite:
        case ResearchCapability::crawlSite:
            break;
    }
    return std::nullopt;
}

}  // namespace

ResearchCreateRequest ResearchDirectIntentPermit::makeCreateRequest() const {
    auto input = inputFor(capability, canonicalQuery);
    if (!input)
        throw ResearchValidationError::constViolation("capability");
    // The permit's fields are public, so the input is derived anew and its digest compared with
    // the one recorded at issue. If canonicalQuery or capability was changed in between so that
    // the input's digest differs, the request is refused. The check must come before the input is
    // moved away below.
    if (input->canonicalInputSha256() != canonicalInputSha256)
        throw ResearchValidationError::referentialIntegrity("canonicalInputSha256");
    ResearchCreateRequest request = ResearchCreateRequest::make(
        std::move(*input),
        ResearchIntentEnvelope{intentClass, disclosureVersion, canonicalInputSha256});
    request.validate();
    return request;
}

// The permit parameter is unnamed, so this operator cannot print a field by accident when a permit
// ends up in a log.
std::ostream& operator<<(std::ostream& out, const ResearchDirectIntentPermit&) {
    return out << ResearchDirectIntentPermit::redactedDescription;
}

ResearchDirectIntent::Outcome ResearchDirectIntent::permit(
    std::string_view turnText, std::string_view surfaceEventId, Timestamp createdAt,
    const std::set<ResearchCapability>& availableCapabilities,
    const ResearchWorkspaceIdentifiers& workspaceIdentifiers) {
    if (!Uuid::parse(surfaceEventId))
        return Rejection::of(RK::invalidSurfaceEventID);
    // The grammar sees the collapsed text, while originalTurnSha256 below is taken from the turn
    // exactly as received.
    const auto match =
        ResearchIntentGrammar::match(ResearchIntentCanonicalizer::collapse(turnText));
    if (!match)
        return Rejection::of(RK::noResearchIntent);
    const ResearchCapability capability = match->form.capability;
    // Checked after the match, because the rejection names the capability that was asked for.
    if (!availableCapabilities.contains(capability))
        return Rejection::capabilityUnavailable(capability);

    std::string argument;
    switch (match->form.capture) {
        case ResearchIntentCapture::query:
        case ResearchIntentCapture::question: {
            // Queries and questions take the same path and differ only in the bounds applied.
            // Forbidden characters are tested first, so a text that breaks both rules is reported
            // for its characters and not its length.
            const bool isQuery = match->form.capture == ResearchIntentCapture::query;
            std::string collapsed = ResearchIntentCanonicalizer::collapse(match->capture);
            if (ResearchScalarPolicy::containsForbidden(collapsed))
                return Rejection::of(RK::forbiddenCharacters);
            if (!(isQuery ? ResearchBounds::query : ResearchBounds::question).admits(collapsed))
                return Rejection::of(RK::outOfBounds);
            argument = std::move(collapsed);
            break;
        }
        case ResearchIntentCapture::url: {
            const std::string& capture = match->capture;
            // A URL capture is not collapsed, so white space inside it is refused instead of being
            // quietly altered.
            if (capture.find_first_of(" \t\n\v\f\r") != std::string::npos)
                return Rejection::of(RK::malformedURL);
            if (ResearchScalarPolicy::containsForbidden(capture))
                return Rejection::of(RK::forbiddenCharacters);
            if (!ResearchBounds::url.admits(capture))
                return Rejection::of(RK::outOfBounds);
            auto canonical = ResearchIntentURLPolicy::canonicalPublicPageURL(capture);
            if (!canonical)
                return Rejection::of(RK::malformedURL);
            argument = std::move(*canonical);
            break;
        }
    }

    // The url form skips the detector's separate phone, UUID and punctuation checks, since
    // ordinary page addresses may contain long digit groups and many signs.
    const auto form = capability == ResearchCapability::fetchURL
                          ? ResearchPrivacyDetector::Form::url
                          : ResearchPrivacyDetector::Form::freeText;
    // The detector judges the canonical argument, the same text that goes into the input, and not
    // the wording of the turn. The workspace identifiers are consulted only when the first stage
    // finds nothing.
    auto finding = ResearchPrivacyDetector::classifyIntrinsic(argument, form);
    if (!finding)
        finding = ResearchPrivacyDetector::classifyWorkspaceScoped(argument, workspaceIdentifiers);
    if (finding)
        return Rejection::privateInputRefused(*finding);

    const auto input = inputFor(capability, argument);
    if (!input)
        return Rejection::of(RK::noResearchIntent);
    // Any validation failure of the finished input becomes an ordinary rejection. Exceptions of
    // other types still reach the caller.
    try {
        input->validate();
    } catch (const ResearchValidationError&) {
        return Rejection::of(RK::outOfBounds);
    }

    ResearchDirectIntentPermit permit;
    permit.capability = capability;
    // The argument may be moved only here, after the detector and inputFor have read it.
    permit.canonicalQuery = std::move(argument);
    permit.originalTurnSha256 = ResearchDigest::sha256Hex(turnText);
    permit.canonicalInputSha256 = input->canonicalInputSha256();
    permit.intentClass = capability == ResearchCapability::fetchURL
                             ? ResearchIntentClass::suppliedPublicURL
                             : ResearchIntentClass::explicitPublicQuery;
    permit.surfaceEventId = std::string(surfaceEventId);
    permit.createdAt = createdAt;
    return permit;
}

// One sentence serves for every kind, so the reader of the message does not learn which check
// failed; code that must know uses kind().
ResearchPermitError::ResearchPermitError(ResearchPermitErrorKind kind)
    : Error(std::string(enumName(kind)), "This research request is not permitted."), kind_(kind) {}

// The named, quoted fields keep their borders: with plain joining, "ab" and "c" would read the
// same as "a" and "bc". A field added to the permit must be added here too, or permits that differ
// only in it would count as one.
std::string ResearchPermitVault::fingerprint(const ResearchDirectIntentPermit& permit) {
    // Every field, each written so that no two permits share a text.
    return ResearchCanonicalJSON::object({
        {"canonicalInputSha256", permit.canonicalInputSha256},
        {"canonicalQuery", permit.canonicalQuery},
        {"capability", std::string(enumName(permit.capability))},
        {"createdAt", millisSinceEpoch(permit.createdAt)},
        {"disclosureVersion", permit.disclosureVersion},
        {"intentClass", std::string(enumName(permit.intentClass))},
        {"originalTurnSha256", permit.originalTurnSha256},
        {"surfaceEventId", permit.surfaceEventId},
        {"version", permit.version},
    });
}

void ResearchPermitVault::begin(std::optional<ResearchDirectIntentPermit> turn) {
    std::lock_guard lock(mutex_);
    // Must run before the move below empties the argument. If a permit is begun, redeemed, ended
    // and begun again, its fingerprint is found here, so it is not offered and redeem() throws
    // alreadyRedeemed.
    redeemed_ = turn && spent_.contains(fingerprint(*turn));
    permit_ = std::move(turn);
}

std::set<ResearchCapability> ResearchPermitVault::offeredCapabilities() const {
    std::lock_guard lock(mutex_);
    if (!permit_ || redeemed_)
        return {};
    return {permit_->capability};
}

ResearchDirectIntentPermit ResearchPermitVault::redeem(ResearchCapability capability,
                                                       std::string_view argument) {
    std::lock_guard lock(mutex_);
    if (!permit_)
        throw ResearchPermitError(ResearchPermitErrorKind::noPermit);
    if (redeemed_)
        throw ResearchPermitError(ResearchPermitErrorKind::alreadyRedeemed);
    if (capability != permit_->capability)
        throw ResearchPermitError(ResearchPermitErrorKind::capabilityMismatch);
    if (!permit_->matches(argument))
        throw ResearchPermitError(ResearchPermitErrorKind::argumentMismatch);
    // Every check lies above this line, so a refused call spends nothing. The insertion comes
    // before the flag: should it fail for lack of memory, the permit is still armed.
    spent_.insert(fingerprint(*permit_));
    redeemed_ = true;
    // Hands out a copy. The vault keeps its own, so a second attempt in the same turn is told
    // alreadyRedeemed and not noPermit.
    return *permit_;
}

// Leaves spent_ untouched; clearing it would let a redeemed permit be used again in a later turn.
void ResearchPermitVault::end() {
    std::lock_guard lock(mutex_);
    permit_.reset();
    redeemed_ = false;
}

}  // namespace velnor
