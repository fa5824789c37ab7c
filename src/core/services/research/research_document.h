#pragma once

// The answer of a deep research with its trace, the result the runtime returns in place of an
// operation's own when its action-truth guard applies, and the union of every operation result,
// chosen on the wire by the member "kind".

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/services/research/research_inputs.h"
#include "core/services/research/research_results.h"

namespace velnor {

struct ResearchTrace {
    enum class StepCapability { searchWeb, fetchURL };
    enum class StepStatus { succeeded, noResults, partial, failed };
    struct Step {
        std::int64_t index = 1;
        StepCapability capability = StepCapability::searchWeb;
        StepStatus status = StepStatus::succeeded;
        std::vector<std::string> sourceIds;
        bool operator==(const Step&) const = default;
    };

    std::vector<Step> steps;
    std::vector<std::string> sourceIds;  // repeats allowed

    void validate() const;
    bool operator==(const ResearchTrace&) const = default;
};

constexpr auto enumNames(ResearchTrace::StepCapability) {
    using C = ResearchTrace::StepCapability;
    return std::array{std::pair{C::searchWeb, "search.web"},
                      std::pair{C::fetchURL, "search.fetch_url"}};
}

constexpr auto enumNames(ResearchTrace::StepStatus) {
    using S = ResearchTrace::StepStatus;
    return std::array{std::pair{S::succeeded, "succeeded"}, std::pair{S::noResults, "no_results"},
                      std::pair{S::partial, "partial"}, std::pair{S::failed, "failed"}};
}

// Either claims whose every citation is a source the document carries, or the fixed no-result
// answer with a trace of fruitless steps.
struct ResearchDocument {
    ResearchResultKind kind = ResearchResultKind::research;
    std::string answer;
    std::vector<ResearchClaim> claims;
    std::vector<ResearchEvidenceSource> citations;
    ResearchTrace trace;
    std::string deliveryText;
    std::string retrievedAt;
    ResearchProviderProvenance provenance;

    bool isZeroEvidence() const { return claims.empty() && citations.empty(); }
    void validate() const;
    // Also: no more claims, and no more citations, than the input allowed sources.
    void validate(const ResearchDeepResearchInput& input) const;
    bool operator==(const ResearchDocument&) const = default;
};

struct ResearchActionTruthGuardResult {
    static constexpr std::string_view guardReasonConstant = "action_truth_guarded";

    ResearchResultKind kind = ResearchResultKind::actionTruthGuard;
    bool guarded = true;
    std::string guardReason{guardReasonConstant};
    std::string deliveryText{ResearchCopy::actionTruthGuardedDeliveryText};
    std::string retrievedAt;
    ResearchProviderProvenance provenance;

    static ResearchActionTruthGuardResult make(std::string retrievedAt,
                                               ResearchProviderProvenance provenance);
    void validate() const;
    bool operator==(const ResearchActionTruthGuardResult&) const = default;
};

// Exactly one operation result. A crawl result page is never one.
struct ResearchResult {
    std::variant<ResearchSearchWebResult, ResearchFetchURLResult, ResearchMapSiteResult,
                 ResearchCrawlSiteResult, ResearchDocument, ResearchActionTruthGuardResult>
        value;

    // From the case alone: a payload whose own kind disagrees fails validate().
    ResearchResultKind kind() const;
    const std::string& deliveryText() const;
    void validate() const;
    bool operator==(const ResearchResult&) const = default;
};

void to_json(Json& j, const ResearchTrace::Step& step);
void from_json(const Json& j, ResearchTrace::Step& step);
void to_json(Json& j, const ResearchTrace& trace);
void from_json(const Json& j, ResearchTrace& trace);
void to_json(Json& j, const ResearchDocument& document);
void from_json(const Json& j, ResearchDocument& document);
void to_json(Json& j, const ResearchActionTruthGuardResult& result);
void from_json(const Json& j, ResearchActionTruthGuardResult& result);
// The payload's own object, no wrapper. Decoding a crawl page fails at "kind".
void to_json(Json& j, const ResearchResult& result);
void from_json(const Json& j, ResearchResult& result);

}  // namespace velnor
