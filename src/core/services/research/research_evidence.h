#pragma once

// The three small records every research result rests on: a public source, a claim with the
// sources that support it, and which fetching adapter produced the result. Decoding never
// validates; `validate()` throws the first ResearchValidationError in field order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/json/json_support.h"
#include "core/services/research/research_bounds.h"
#include "core/services/research/research_canonical_json.h"

namespace velnor {

struct ResearchEvidenceSource {
    std::string id;  // "src_000" to "src_999"
    std::string title;
    std::string url;
    std::optional<std::string> snippet;
    std::int64_t rank = 1;
    std::string retrievedAt;
    std::string contentSha256;

    static bool isValidID(std::string_view text);
    void validate() const;
    bool operator==(const ResearchEvidenceSource&) const = default;
};

struct ResearchClaim {
    std::string id;  // "claim_000" to "claim_999"
    std::string text;
    std::vector<std::string> citationIds;

    static bool isValidID(std::string_view text);
    void validate() const;
    bool operator==(const ResearchClaim&) const = default;
};

struct ResearchProviderProvenance {
    enum class Adapter { firecrawl, fake };

    Adapter adapter = Adapter::firecrawl;
    std::string adapterVersion;
    // Only the facts travel, never the provider's identifiers.
    bool providerRequestPresent = false;
    bool providerJobPresent = false;
    std::string fetchedAt;
    std::optional<std::string> observedAt;
    bool partial = false;
    bool truncated = false;

    void validate() const;
    bool operator==(const ResearchProviderProvenance&) const = default;
};

constexpr auto enumNames(ResearchProviderProvenance::Adapter) {
    using A = ResearchProviderProvenance::Adapter;
    return std::array{std::pair{A::firecrawl, "firecrawl"}, std::pair{A::fake, "fake"}};
}

// The prefix followed by exactly three ASCII digits, each its own character.
bool isResearchIdentifier(std::string_view text, std::string_view prefix);

void to_json(Json& j, const ResearchEvidenceSource& source);
void from_json(const Json& j, ResearchEvidenceSource& source);
void to_json(Json& j, const ResearchClaim& claim);
void from_json(const Json& j, ResearchClaim& claim);
void to_json(Json& j, const ResearchProviderProvenance& provenance);
void from_json(const Json& j, ResearchProviderProvenance& provenance);

}  // namespace velnor
