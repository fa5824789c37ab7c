#pragma once

#include <string>
#include <vector>

#include "core/foundation/error.h"

namespace velnor {

// The failures of the fallback chain itself; `what()` is the description.
class FallbackError : public Error {
  public:
    enum class Kind { unusableCompletion, chainExhausted };

    static FallbackError unusableCompletion(std::string rung, std::string reason);
    static FallbackError chainExhausted(std::vector<std::string> rungs, std::string lastError);

    Kind kind() const noexcept { return kind_; }
    const std::vector<std::string>& rungs() const noexcept { return rungs_; }
    // The reason of `unusableCompletion`, the last error of `chainExhausted`.
    const std::string& detail() const noexcept { return detail_; }
    const char* what() const noexcept override { return description_.c_str(); }

  private:
    FallbackError(Kind kind, std::vector<std::string> rungs, std::string detail,
                  std::string description);

    Kind kind_;
    std::vector<std::string> rungs_;
    std::string detail_;
    std::string description_;
};

}  // namespace velnor
