#include "core/services/connectors/connector_brand_identity.h"

#include "core/platform/text/text.h"

namespace velnor {

const std::map<std::string, std::string, std::less<>>& ConnectorBrandIdentity::aliases() {
    static const std::map<std::string, std::string, std::less<>> table{
        {"google_drive", "googledrive"},
        {"GoogleDrive", "googledrive"},
        {"google_calendar", "googlecalendar"},
    };
    return table;
}

std::vector<std::string> ConnectorBrandIdentity::canonicalIDs() {
    std::vector<std::string> ids;
    for (const auto& entry : ConnectorCatalog::all())
        ids.push_back(entry.id);
    return ids;
}

std::optional<CapabilityBrandIdentity> ConnectorBrandIdentity::canonicalIdentity(
    std::string_view catalogID) {
    for (const auto& entry : ConnectorCatalog::all()) {
        if (entry.id != catalogID)
            continue;
        if (!normalizedOpaqueValue(entry.id, true))
            return std::nullopt;
        auto subject = CapabilityBrandSubjectID::make(kind, entry.id);
        if (!subject)
            return std::nullopt;
        return CapabilityBrandIdentity(std::move(*subject), std::string_view(entry.name));
    }
    return std::nullopt;
}

CapabilityBrandReference ConnectorBrandIdentity::reference(
    const ConnectorCatalog::ConnectorEntry& entry) {
    if (auto identity = canonicalIdentity(entry.id))
        return {CapabilityBrandReference::Canonical{std::move(*identity)}};
    return {CapabilityBrandReference::Unknown{kind}};
}

CapabilityBrandReference ConnectorBrandIdentity::reference(
    const std::optional<std::string>& proxySlug) {
    if (!proxySlug || text::trimmed(*proxySlug).empty())
        return {CapabilityBrandReference::Unknown{kind}};
    if (auto identity = canonicalIdentity(*proxySlug))
        return {CapabilityBrandReference::Canonical{std::move(*identity)}};
    if (const auto alias = aliases().find(*proxySlug); alias != aliases().end())
        if (auto identity = canonicalIdentity(alias->second))
            return {CapabilityBrandReference::MappedAlias{*proxySlug, std::move(*identity)}};
    return {CapabilityBrandReference::Proxy{kind, *proxySlug}};
}

}  // namespace velnor
