#include "core/stores/workspace/workspace_files_store.h"

#include <utility>

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

class StoreFiles final : public WorkspaceFilesStore {
  public:
    explicit StoreFiles(std::shared_ptr<WorkspaceStore> store) : store_(std::move(store)) {}

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return store_->observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return store_->state(); }
    std::vector<WorkspaceAttachment> workspaceAttachments() const override {
        return store_->workspaceAttachments();
    }
    const EnvironmentPolicy& environmentPolicy() const override {
        return store_->environmentPolicy();
    }
    Timestamp currentDate() const override { return store_->currentDate(); }
    std::vector<WorkspaceAttachment> addAttachments(const std::vector<std::string>& urls) override {
        return store_->addAttachments(urls);
    }
    bool isLocalAttachment(const WorkspaceAttachment& attachment) const override {
        return store_->isLocalAttachment(attachment);
    }
    // Its one toast says a picker could not be made: a failure.
    void showToast(std::string message) override { store_->showFailureToast(std::move(message)); }

  private:
    std::shared_ptr<WorkspaceStore> store_;
};

}  // namespace

std::shared_ptr<WorkspaceFilesStore> WorkspaceFilesStore::over(
    std::shared_ptr<WorkspaceStore> store) {
    return std::make_shared<StoreFiles>(std::move(store));
}

}  // namespace velnor
