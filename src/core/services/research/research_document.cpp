/*
 * Validates research results and converts them to and from JSON. ResearchResult holds one result
 * type in a variant and hands delivery text, validation and writing to whichever is held; reading
 * chooses the type by the "kind" member. The readers here store what they find without calling
 * validate(), so fixed texts, bounds and cross-references are assured only after the caller has
 * run it. Validation throws at the first broken rule and names the field.
 */
#include "core/services/research/research_document.h"

#include <unordered_set>

namespace velnor {

namespace {

using E = ResearchValidationError;
using K = ResearchResultKind;

// For sizes and ranges; requireConst below is for members with a fixed expected value, so the
// error raised tells the two apart.
void require(bool ok, const char* field) {
    if (!ok)
        throw E::outOfRange(field);
}

void requireConst(bool ok, const char* field) {
    if (!ok)
        throw E::constViolation(field);
}

// The signed result keeps a comparison with a signed limit from turning a negative limit into a
// huge unsigned one.
std::int64_t count(const auto& list) {
    return static_cast<std::int64_t>(list.size());
}

// Checks the form of each ID, not whether a citation carries it. An empty list passes, so a step
// without sources is valid.
bool allSourceIDs(const std::vector<std::string>& ids) {
    for (const auto& id : ids)
        if (!ResearchEvidenceSource::isValidID(id))
            return false;
    return true;
}

}  // namespace

void ResearchTrace::validate() const {
    require(count(steps) <= ResearchBounds::maxTraceSteps, "steps");
    require(count(sourceIds) <= ResearchBounds::maxCitations, "sourceIds");
    require(allSourceIDs(sourceIds), "sourceIds");
    for (const auto& step : steps) {
        // Steps are numbered from 1, so index 0 is refused, as is one past maxTraceSteps.
        require(step.index >= 1 && step.index <= ResearchBounds::maxTraceSteps, "steps.index");
        require(count(step.sourceIds) <= ResearchBounds::maxCitations, "steps.sourceIds");
        require(allSourceIDs(step.sourceIds), "steps.sourceIds");
    }
}

void ResearchDocument::validate() const {
    requireConst(kind == K::research, "kind");
    trace.validate();
    provenance.validate();
    ResearchDeliveryText::validate(deliveryText);
    // A document without evidence must use the fixed answer and delivery text and name no source
    // in its trace. The return at the end of this branch keeps it away from the rules for answered
    // documents.
    if (isZeroEvidence()) {
        requireConst(answer == ResearchCopy::noPublicResultsCopy, "answer");
        requireConst(deliveryText == ResearchCopy::researchNoResultDeliveryText, "deliveryText");
        requireConst(trace.sourceIds.empty(), "trace");
        // An empty step list passes; a step that is present must report noResults and list no
        // sources.
        for (const auto& step : trace.steps)
            requireConst(
                step.status == ResearchTrace::StepStatus::noResults && step.sourceIds.empty(),
                "trace");
        // The fixed text says that nothing was found, which a partial or truncated run would not
        // bear out.
        requireConst(!provenance.partial && !provenance.truncated, "provenance");
        return;
    }
    require(ResearchBounds::answerBound.admits(answer), "answer");
    // Neither list may be empty here: claims without citations fail, and so do citations without
    // claims.
    require(!claims.empty() && count(claims) <= ResearchBounds::maxClaims, "claims");
    require(!citations.empty() && count(citations) <= ResearchBounds::maxCitations, "citations");
    for (const auto& claim : claims)
        claim.validate();
    for (const auto& citation : citations)
        citation.validate();
    // The views point into `citations`, which this const method leaves unchanged, so they stay
    // valid while the set lives. With citations A and B, a claim that names C throws. The check
    // runs one way: a citation that no claim names is accepted.
    std::unordered_set<std::string_view> carried;
    for (const auto& citation : citations)
        carried.insert(citation.id);
    for (const auto& claim : claims)
        for (const auto& id : claim.citationIds)
            if (!carried.contains(id))
                throw E::referentialIntegrity("citationIds");
}

// Adds the limit of one particular request to the general rules. Claims and citations are each
// held to maxSources, so with a limit of 6, seven claims resting on six citations fail.
void ResearchDocument::validate(const ResearchDeepResearchInput& input) const {
    validate();
    require(count(claims) <= input.maxSources && count(citations) <= input.maxSources,
            "maxSources");
}

// Sets only the two values that vary; the others keep their member defaults, which validate()
// compares with the fixed ones. Nothing is validated here.
ResearchActionTruthGuardResult ResearchActionTruthGuardResult::make(
    std::string retrievedAt, ResearchProviderProvenance provenance) {
    ResearchActionTruthGuardResult result;
    result.retrievedAt = std::move(retrievedAt);
    result.provenance = std::move(provenance);
    return result;
}

void ResearchActionTruthGuardResult::validate() const {
    requireConst(kind == K::actionTruthGuard, "kind");
    requireConst(guarded, "guarded");
    requireConst(guardReason == guardReasonConstant, "guardReason");
    requireConst(deliveryText == ResearchCopy::actionTruthGuardedDeliveryText, "deliveryText");
    requireConst(!provenance.partial && !provenance.truncated, "provenance");
    provenance.validate();
}

// The answer follows from the alternative held, not from its own `kind` member, so in an
// unvalidated document the two can differ. A new alternative needs its own overload here.
ResearchResultKind ResearchResult::kind() const {
    struct {
        K operator()(const ResearchSearchWebResult&) const { return K::searchWeb; }
        K operator()(const ResearchFetchURLResult&) const { return K::fetchURL; }
        K operator()(const ResearchMapSiteResult&) const { return K::mapSite; }
        K operator()(const ResearchCrawlSiteResult&) const { return K::crawlSite; }
        K operator()(const ResearchDocument&) const { return K::research; }
        K operator()(const ResearchActionTruthGuardResult&) const { return K::actionTruthGuard; }
    } caseKind;
    return std::visit(caseKind, value);
}

const std::string& ResearchResult::deliveryText() const {
    // The explicit return type matters: without it the lambda would return a copy, and the caller
    // would get a reference to a dead temporary. The reference is good only while `value` keeps
    // this alternative.
    return std::visit([](const auto& r) -> const std::string& { return r.deliveryText; }, value);
}

// Applies the held type's general rules; the maxSources limit of a request needs the
// ResearchDocument overload that takes the input.
void ResearchResult::validate() const {
    std::visit([](const auto& r) { r.validate(); }, value);
}

void to_json(Json& j, const ResearchTrace::Step& s) {
    j = Json::object();
    j["index"] = s.index;
    j["capability"] = s.capability;
    j["status"] = s.status;
    j["sourceIds"] = s.sourceIds;
}

void from_json(const Json& j, ResearchTrace::Step& s) {
    requireObject(j, "step");
    s.index = required<std::int64_t>(j, "index");
    s.capability = required<ResearchTrace::StepCapability>(j, "capability");
    s.status = required<ResearchTrace::StepStatus>(j, "status");
    s.sourceIds = required<std::vector<std::string>>(j, "sourceIds");
}

void to_json(Json& j, const ResearchTrace& t) {
    j = Json::object();
    j["steps"] = t.steps;
    j["sourceIds"] = t.sourceIds;
}

void from_json(const Json& j, ResearchTrace& t) {
    requireObject(j, "trace");
    t.steps = required<std::vector<ResearchTrace::Step>>(j, "steps");
    t.sourceIds = required<std::vector<std::string>>(j, "sourceIds");
}

void to_json(Json& j, const ResearchDocument& d) {
    j = Json::object();
    j["kind"] = d.kind;
    j["answer"] = d.answer;
    j["claims"] = d.claims;
    j["citations"] = d.citations;
    j["trace"] = d.trace;
    j["deliveryText"] = d.deliveryText;
    j["retrievedAt"] = d.retrievedAt;
    j["provenance"] = d.provenance;
}

void from_json(const Json& j, ResearchDocument& d) {
    requireObject(j, "research document");
    // Stored as read when a document is decoded directly; validate() is what insists on the
    // research kind.
    d.kind = required<K>(j, "kind");
    d.answer = required<std::string>(j, "answer");
    d.claims = required<std::vector<ResearchClaim>>(j, "claims");
    d.citations = required<std::vector<ResearchEvidenceSource>>(j, "citations");
    d.trace = required<ResearchTrace>(j, "trace");
    d.deliveryText = required<std::string>(j, "deliveryText");
    d.retrievedAt = required<std::string>(j, "retrievedAt");
    d.provenance = required<ResearchProviderProvenance>(j, "provenance");
}

void to_json(Json& j, const ResearchActionTruthGuardResult& r) {
    j = Json::object();
    j["kind"] = r.kind;
    j["guarded"] = r.guarded;
    j["guardReason"] = r.guardReason;
    j["deliveryText"] = r.deliveryText;
    j["retrievedAt"] = r.retrievedAt;
    j["provenance"] = r.provenance;
}

void from_json(const Json& j, ResearchActionTruthGuardResult& r) {
    requireObject(j, "truth guard result");
    r.kind = required<K>(j, "kind");
    // A false value decodes without complaint and is refused by validate().
    r.guarded = required<bool>(j, "guarded");
    r.guardReason = required<std::string>(j, "guardReason");
    r.deliveryText = required<std::string>(j, "deliveryText");
    r.retrievedAt = required<std::string>(j, "retrievedAt");
    r.provenance = required<ResearchProviderProvenance>(j, "provenance");
}

// There is no wrapper object: the alternative's own object is the whole output, and its "kind"
// member is what from_json needs to find the type again.
void to_json(Json& j, const ResearchResult& result) {
    std::visit([&](const auto& r) { j = Json(r); }, result.value);
}

void from_json(const Json& j, ResearchResult& result) {
    requireObject(j, "result");
    // The chosen type decodes the same whole object, "kind" included. The assignment happens after
    // that succeeds, so a decoding error leaves the previous `result.value` in place.
    switch (required<K>(j, "kind")) {
        case K::searchWeb:
            result.value = j.get<ResearchSearchWebResult>();
            return;
        case K::fetchURL:
            result.value = j.get<ResearchFetchURLResult>();
            return;
        case K::mapSite:
            result.value = j.get<ResearchMapSiteResult>();
            return;
        case K::crawlSite:
            result.value = j.get<ResearchCrawlSiteResult>();
            return;
        case K::research:
            result.value = j.get<ResearchDocument>();
            return;
        case K::actionTruthGuard:
            result.value = j.get<ResearchActionTruthGuardResult>();
            return;
        // A kind that exists but has no alternative to hold it, so it goes to the throw below.
        // With no default label, a compiler that warns about unhandled enumerators can point out a
        // newly added kind.
        case K::crawlPage:
            break;
    }
    throw DecodingError("kind: crawl page is not an operation result");
}

}  // namespace velnor
