#pragma once

// The brand reference of a connector, whether it comes from the built-in catalogue or only from
// the connector proxy's own slugs (a few of which are known aliases of catalogue connectors).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/connectors/capability_brand.h"
#include "core/services/connectors/connector_catalog.h"

namespace velnor {

class ConnectorBrandIdentity {
  public:
    static constexpr CapabilityBrandKind kind = CapabilityBrandKind::connector;
    // Proxy slug to catalogue identifier, compared exactly.
    static const std::map<std::string, std::string, std::less<>>& aliases();
    static std::vector<std::string> canonicalIDs();

    static CapabilityBrandReference reference(const ConnectorCatalog::ConnectorEntry& entry);
    // Never an unresolved alias: an alias whose target is missing stays a proxy reference.
    static CapabilityBrandReference reference(const std::optional<std::string>& proxySlug);

  private:
    static std::optional<CapabilityBrandIdentity> canonicalIdentity(std::string_view catalogID);
};

}  // namespace velnor
