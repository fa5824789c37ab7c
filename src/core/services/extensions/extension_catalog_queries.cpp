/*
 * Turns a catalog page request into a telemetry label, JSON and a hash, and hashes catalog
 * commands. Both hashes take in the same fields that the defaulted equality compares, so a new
 * field should be added to them too.
 */
#include "core/services/extensions/extension_catalog_queries.h"

namespace velnor {

std::string ExtensionCatalogQueryScope::telemetryLabel() const {
    std::string label(rawValue(tab_));
    label += ".page" + std::to_string(page_);
    // Only the fact that there is a search enters the label, not its text.
    if (!searchText_.empty())
        label += ".filtered";
    return label;
}

ExtensionCatalogQueryScope ExtensionCatalogQueryScope::decodeJson(const JsonValue& v) {
    requireObject(v, "scope");
    const auto tabText = required<std::string>(v, "tab");
    auto search = required<std::string>(v, "search");
    const auto page = required<std::int64_t>(v, "page");
    const auto tab = extensionsTabFromRaw(tabText);
    if (!tab)
        throwCatalogError(ExtensionCatalogDecodingError::invalidType);
    // The constructor clamps the page here, so a decoded page of -3 becomes 0.
    return {*tab, std::move(search), page};
}

void ExtensionCatalogQueryScope::encodeJson(JsonWriter& w) const {
    w.beginObject();
    w.key("tab");
    w.string(rawValue(tab_));
    w.key("search");
    w.string(searchText_);
    w.key("page");
    w.integer(page_);
    w.endObject();
}

std::size_t ExtensionCatalogQueryScope::hashValue() const {
    return Hasher()
        .combine(std::string(rawValue(tab_)))
        .combine(searchText_)
        .combine(page_)
        .value();
}

std::size_t ExtensionCommand::hashValue() const {
    return Hasher()
        .combine(kind)
        .combine(subject)
        .combine(clientMutationID)
        .combine(expectedRevision)
        .value();
}

}  // namespace velnor
