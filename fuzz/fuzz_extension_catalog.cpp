/*
 * Uses the first byte to choose between three kinds of check. Selectors 0 to 7 decode a record
 * from the text and send it through a round trip. Selectors 8 to 12 wrap the text in an HTTP
 * response, with a status chosen by the second byte, and pass it to the repository's parsers.
 * Selector 13 reads the text as a cache envelope. Nothing here catches exceptions, so one thrown
 * by a reader ends the run as a crash.
 */
#include <cstdint>
#include <string_view>

#include "core/services/extensions/extension_catalog_cache.h"
#include "core/services/extensions/extension_catalog_repository.h"

// Catalog answers and cache envelopes come from outside: the first byte picks a reader, the rest
// is its input. Every reader must return a whole value or a failure, never throw, crash or
// recurse without bound; a decoded record must encode to something that decodes again.
namespace {

using namespace velnor;

// A failed first decode is an accepted outcome. After a successful one, only the success of the
// second decode is checked; the two values are not compared.
template <typename T>
void decodeAndRoundTrip(std::string_view text) {
    const auto decoded = ExtensionCatalogWire::decode<T>(text);
    if (!decoded.ok())
        return;
    if (!ExtensionCatalogWire::decode<T>(encodeCatalogJson(*decoded.value())).ok())
        __builtin_trap();
}

HttpResponse answer(std::uint8_t status, std::string_view body) {
    static constexpr int kStatuses[] = {200, 201, 202, 204, 401, 403, 404, 409, 429, 500, 503};
    HttpResponse response;
    // The remainder keeps the index inside the table: byte 8 picks 429, and byte 13 wraps to index
    // 2, which is 202.
    response.status = kStatuses[status % std::size(kStatuses)];
    response.body = std::string(body);
    response.headers.set("Retry-After", "7");
    return response;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both leading bytes are required even for selectors that ignore the status, so the text
    // starts at the third byte for every reader. A two-byte input tests empty text.
    if (size < 2)
        return 0;
    const std::uint8_t selector = data[0];
    const std::uint8_t status = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    // A fixed time keeps a run repeatable: the same input gives the parsers the same clock.
    const Timestamp now = timestampFromMillis(1'800'000'000'000);
    const ExtensionCatalogQueryScope scope(ExtensionsTab::plugins, "", 0);
    // The remainder is 0 to 13 and each value has a case, so a new reader needs both a case and a
    // larger divisor.
    switch (selector % 14) {
        case 0:
            decodeAndRoundTrip<PluginPackageSummary>(text);
            break;
        case 1:
            decodeAndRoundTrip<PluginVersionDetail>(text);
            break;
        case 2:
            decodeAndRoundTrip<SkillDefinitionSummary>(text);
            break;
        case 3:
            decodeAndRoundTrip<SkillVersionDetail>(text);
            break;
        case 4:
            decodeAndRoundTrip<ExtensionInstallationState>(text);
            break;
        case 5:
            decodeAndRoundTrip<ExtensionAssignmentRecord>(text);
            break;
        case 6:
            decodeAndRoundTrip<ExtensionReadinessProjection>(text);
            break;
        case 7:
            decodeAndRoundTrip<ExtensionCatalogPage<PluginPackageSummary>>(text);
            break;
        case 8:
            (void)ExtensionCatalogRepository::parsePage<PluginPackageSummary>(answer(status, text),
                                                                              scope, now);
            break;
        case 9:
            (void)ExtensionCatalogRepository::parsePage<SkillDefinitionSummary>(
                answer(status, text), scope, now);
            break;
        case 10:
            (void)ExtensionCatalogRepository::parseDetail<PluginVersionDetail>(answer(status, text),
                                                                               now);
            break;
        case 11:
            (void)ExtensionCatalogRepository::parseDetail<ExtensionReadinessProjection>(
                answer(status, text), now);
            break;
        case 12:
            (void)ExtensionCatalogRepository::parseCommandAnswer(answer(status, text));
            break;
        case 13:
            (void)ExtensionCacheEnvelope::decode(text);
            break;
    }
    return 0;
}
