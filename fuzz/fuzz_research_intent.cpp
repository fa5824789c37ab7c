// A chat turn is outside input: the grammar, the canonicaliser, the page-URL policy and the permit
// built from them give a value or a rejection, never throw, and a URL the policy admits is admitted
// again unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/services/research/research_permit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string collapsed = ResearchIntentCanonicalizer::collapse(text);
    (void)ResearchIntentGrammar::match(collapsed);
    (void)ResearchIntentCanonicalizer::canonicalQuery(text);
    if (const auto url = ResearchIntentURLPolicy::canonicalPublicPageURL(text)) {
        if (ResearchIntentURLPolicy::canonicalPublicPageURL(*url) != url)
            __builtin_trap();
    }
    const std::set<ResearchCapability> all{
        ResearchCapability::searchWeb, ResearchCapability::fetchURL, ResearchCapability::research};
    const auto outcome =
        ResearchDirectIntent::permit(text, "3f2504e0-4f89-11d3-9a0c-0305e82c3301", Timestamp{}, all,
                                     ResearchWorkspaceIdentifiers({"acme"}));
    if (const auto* permit = std::get_if<ResearchDirectIntentPermit>(&outcome)) {
        // Every permit turns into a create request the wire model accepts.
        try {
            (void)permit->makeCreateRequest();
        } catch (const ResearchValidationError&) {
            __builtin_trap();
        }
    }
    return 0;
}
