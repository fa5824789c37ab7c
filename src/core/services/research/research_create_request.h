#pragma once

// A create request of the research runtime: the capability, its input and the declared intent,
// bound to exactly this input by the digest of its canonical text. Nothing recomputes the intent
// when the input changes: such a request no longer validates.

#include <cstdint>
#include <string>

#include "core/platform/json/json_support.h"
#include "core/services/research/research_inputs.h"

namespace velnor {

struct ResearchIntentEnvelope {
    ResearchIntentClass intentClass = ResearchIntentClass::explicitPublicQuery;
    std::string disclosureVersion{ResearchCopy::disclosureVersion};
    std::string canonicalInputSha256;

    // The disclosure version, then the digest's form; the class is the request's to check.
    void validate() const;
    bool operator==(const ResearchIntentEnvelope&) const = default;
};

struct ResearchCreateRequest {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    ResearchCapability capability = ResearchCapability::searchWeb;
    ResearchOperationInput input;
    ResearchIntentEnvelope intent;

    // The intent computed from the input; nothing is validated.
    static ResearchCreateRequest make(ResearchOperationInput input);
    static ResearchCreateRequest make(ResearchOperationInput input, ResearchIntentEnvelope intent);

    // Version, capability against input, the input, the envelope, the digest, the class.
    void validate() const;
    bool operator==(const ResearchCreateRequest&) const = default;
};

void to_json(Json& j, const ResearchIntentEnvelope& intent);
void from_json(const Json& j, ResearchIntentEnvelope& intent);
// Members written in the order version, capability, input, intent.
OrderedJson orderedJson(const ResearchCreateRequest& request);
void to_json(Json& j, const ResearchCreateRequest& request);
void from_json(const Json& j, ResearchCreateRequest& request);

}  // namespace velnor
