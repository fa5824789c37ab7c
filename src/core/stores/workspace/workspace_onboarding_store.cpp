#include "core/stores/workspace/workspace_onboarding_store.h"

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreOnboarding final : public WorkspaceOnboardingStore {
  public:
    explicit StoreOnboarding(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    const EnvironmentPolicy& environmentPolicy() const override {
        return store_->environmentPolicy();
    }
    void presentTemplateGallery() override { store_->setOnboardingPresented(true); }
    void completeOnboarding() override { store_->completeOnboarding(); }
    void showToast(std::string message, ToastTone tone) override {
        store_->showToast(std::move(message), tone);
    }
    WorkspaceSpace adoptTemplate(const OnboardingTemplate& templ) override {
        return store_->adoptTemplate(templ);
    }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

std::shared_ptr<WorkspaceOnboardingStore> WorkspaceOnboardingStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreOnboarding>(std::move(store));
}

}  // namespace velnor
