#pragma once

// The window's placement rule, as the shell's view model asks for it.

#include "workspace/viewmodels/shell/window_placing.h"

namespace velnor {

class ScreenWindowPlacement final : public WindowPlacing {
  public:
    QRectF placement(const QRectF& usable) const override;
};

}  // namespace velnor
