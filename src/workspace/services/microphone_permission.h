#pragma once

// Whether Velnor may use the microphone, and asking for it. Linux desktops keep no such
// permission: a program that can open the audio device may record, so the desktop answers
// "authorised" without asking anyone. The other answers are those a permission system gives (not
// asked yet, restricted by policy, refused by the person); the composer's voice mode meets each,
// and a test gives them through its own `MicrophonePermission`.

#include <functional>
#include <memory>

namespace velnor {

class MicrophonePermission {
  public:
    enum class Status { notDetermined, restricted, denied, authorized };

    virtual ~MicrophonePermission() = default;
    virtual Status status() const = 0;
    // Asks the person; `answer` is called once, on any thread, with whether access was granted.
    virtual void request(std::function<void(bool granted)> answer) = 0;

    // This desktop's permission.
    static std::shared_ptr<MicrophonePermission> desktop();
};

}  // namespace velnor
