#pragma once

// The research runtime's vocabulary: what an operation does, which class of public egress it is,
// and through which surface it reached the runtime. Each travels as its exact wire string.

#include <array>
#include <utility>

#include "core/foundation/enum_names.h"

namespace velnor {

enum class ResearchIntentClass { explicitPublicQuery, suppliedPublicURL, highResourcePublicRead };

constexpr auto enumNames(ResearchIntentClass) {
    using C = ResearchIntentClass;
    return std::array{std::pair{C::explicitPublicQuery, "explicit_public_query"},
                      std::pair{C::suppliedPublicURL, "supplied_public_url"},
                      std::pair{C::highResourcePublicRead, "high_resource_public_read"}};
}

enum class ResearchCapability { searchWeb, fetchURL, mapSite, crawlSite, research };

constexpr auto enumNames(ResearchCapability) {
    using C = ResearchCapability;
    return std::array{
        std::pair{C::searchWeb, "search.web"}, std::pair{C::fetchURL, "search.fetch_url"},
        std::pair{C::mapSite, "search.map_site"}, std::pair{C::crawlSite, "search.crawl_site"},
        std::pair{C::research, "search.research"}};
}

// The intent class a create request for the capability must declare.
constexpr ResearchIntentClass intentClass(ResearchCapability capability) {
    switch (capability) {
        case ResearchCapability::fetchURL:
        case ResearchCapability::mapSite:
            return ResearchIntentClass::suppliedPublicURL;
        case ResearchCapability::crawlSite:
            return ResearchIntentClass::highResourcePublicRead;
        case ResearchCapability::searchWeb:
        case ResearchCapability::research:
            break;
    }
    return ResearchIntentClass::explicitPublicQuery;
}

enum class ResearchSurface { directJWT, webAgent, kimiNode, imessageAgent };

constexpr auto enumNames(ResearchSurface) {
    using S = ResearchSurface;
    return std::array{std::pair{S::directJWT, "direct_jwt"}, std::pair{S::webAgent, "web_agent"},
                      std::pair{S::kimiNode, "kimi_node"},
                      std::pair{S::imessageAgent, "imessage_agent"}};
}

}  // namespace velnor
