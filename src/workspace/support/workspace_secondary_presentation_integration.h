#pragma once

// The stateless translation between the secondary pane's reducer values and the workspace
// store's presentation: which primary surface the user came from, which layer lies on top, which
// primary destination a reduction returned to, and carrying a presentation intent or a primary
// destination into the store.

#include <optional>
#include <string>

#include "core/stores/workspace/workspace_canvas_store.h"

namespace velnor {

// The store's primary-surface moves that the integration asks for: selecting a tab and showing
// the agent directory (both close the secondary pane first).
class SecondaryPrimaryNavigation {
  public:
    virtual ~SecondaryPrimaryNavigation() = default;
    virtual void selectTab(WorkspaceTab tab) = 0;
    virtual void showAgentDirectory() = 0;
};

namespace WorkspaceSecondaryPresentationIntegration {

struct PrimaryOriginResolution {
    SecondaryPrimaryDestination destination;
    bool usedFilesFallback = false;  // no primary surface qualified; files was assumed
    bool operator==(const PrimaryOriginResolution&) const = default;
};

inline const std::string kConnectorsSettingsSection = "Connectors";

PrimaryOriginResolution primaryOrigin(const WorkspaceCanvasStore& store);
// Never a dismissible layer: those belong to the views.
SecondaryTopLayer topLayer(const WorkspaceCanvasStore& store);
std::optional<SecondaryPrimaryDestination> returnedPrimary(const SecondaryCommandReduction& r);
// Carries out the intent; the primary destination really mounted, for returnToPrimary only.
std::optional<SecondaryPrimaryDestination> apply(const SecondaryPresentationIntent& intent,
                                                 WorkspaceCanvasStore& store,
                                                 SecondaryPrimaryNavigation& navigation);
// Shows the destination and answers what the store really shows afterwards.
SecondaryPrimaryDestination applyPrimary(const SecondaryPrimaryDestination& destination,
                                         WorkspaceCanvasStore& store,
                                         SecondaryPrimaryNavigation& navigation);

}  // namespace WorkspaceSecondaryPresentationIntegration

}  // namespace velnor
