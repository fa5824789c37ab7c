#include "workspace/services/microphone_permission.h"

namespace velnor {

namespace {

// No permission exists to ask for: access is as good as granted.
class DesktopMicrophonePermission final : public MicrophonePermission {
  public:
    Status status() const override { return Status::authorized; }
    void request(std::function<void(bool)> answer) override { answer(true); }
};

}  // namespace

std::shared_ptr<MicrophonePermission> MicrophonePermission::desktop() {
    static const auto permission = std::make_shared<DesktopMicrophonePermission>();
    return permission;
}

}  // namespace velnor
