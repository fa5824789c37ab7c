/*
 * Resolves a provider text by comparing its normalized key with each catalogue entry's; the first
 * match supplies every field, otherwise the text itself does.
 */
#include "core/services/connectors/agent_provider.h"

#include "core/platform/text/text.h"
#include "core/services/connectors/connector_catalog.h"

namespace velnor {

AgentProvider::AgentProvider(std::string_view provider) {
    const std::string trimmed = text::trimmed(provider);
    const std::string key = ConnectorCatalog::normalized(trimmed);
    // A blank text skips the search and becomes "Unnamed connector".
    if (!key.empty())
        for (const auto& entry : ConnectorCatalog::all())
            if (ConnectorCatalog::normalized(entry.id) == key) {
                id = entry.id;
                label = entry.name;
                systemImage = entry.systemImageName;
                isRecognized = true;
                return;
            }
    // Not trimmed, unlike the label.
    id = text::lowercased(provider);
    label = trimmed.empty() ? std::string("Unnamed connector") : trimmed;
    systemImage = "puzzlepiece.extension.fill";
}

}  // namespace velnor
