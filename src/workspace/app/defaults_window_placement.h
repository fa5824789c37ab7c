#pragma once

// The window's placement rule over the user's defaults, as the shell's view model asks for it.

#include "workspace/viewmodels/shell/window_placing.h"

namespace velnor {

class UserDefaults;

class DefaultsWindowPlacement final : public WindowPlacing {
  public:
    // `defaults` must outlive the placement.
    explicit DefaultsWindowPlacement(UserDefaults& defaults) : defaults_(defaults) {}

    QRectF placement(const QString& screenName, const QRectF& usable) const override;
    void remember(const QString& screenName, const QRectF& usable, const QRectF& frame) override;

  private:
    UserDefaults& defaults_;
};

}  // namespace velnor
