#pragma once

// What the template gallery reads of the workspace store and asks of it: the build's data policy
// (the catalogue it lists), whether the gallery is presented and onboarding was completed, and
// the ways in and out: presenting the gallery again (the rail's templates button), adopting a
// template, completing onboarding, and the first-run toast.

#include <memory>
#include <string>

#include "core/models/environment_policy.h"
#include "core/models/workspace_space.h"
#include "core/stores/workspace/workspace_store_reading.h"
#include "core/stores/workspace/workspace_toast.h"

namespace velnor {

struct OnboardingTemplate;
class WorkspaceStore;

class WorkspaceOnboardingStore : public virtual WorkspaceStoreReading {
  public:
    virtual const EnvironmentPolicy& environmentPolicy() const = 0;
    virtual void presentTemplateGallery() = 0;
    virtual void completeOnboarding() = 0;
    virtual void showToast(std::string message, ToastTone tone = ToastTone::confirmation) = 0;
    virtual WorkspaceSpace adoptTemplate(const OnboardingTemplate& templ) = 0;

    // The concern over a workspace store, which it keeps alive.
    static std::shared_ptr<WorkspaceOnboardingStore> over(std::shared_ptr<WorkspaceStore> store);
};

}  // namespace velnor
