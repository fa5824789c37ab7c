#include "core/services/providers/common/fallback_error.h"

namespace velnor {

FallbackError::FallbackError(Kind kind, std::vector<std::string> rungs, std::string detail,
                             std::string description)
    : Error(kind == Kind::unusableCompletion ? "unusableCompletion" : "chainExhausted",
            "No model provider could answer."),
      kind_(kind),
      rungs_(std::move(rungs)),
      detail_(std::move(detail)),
      description_(std::move(description)) {}

FallbackError FallbackError::unusableCompletion(std::string rung, std::string reason) {
    std::string description =
        "provider " + rung + " returned an unusable completion \xE2\x80\x94 " + reason;
    return FallbackError(Kind::unusableCompletion, {std::move(rung)}, std::move(reason),
                         std::move(description));
}

FallbackError FallbackError::chainExhausted(std::vector<std::string> rungs, std::string lastError) {
    std::string joined;
    for (std::size_t i = 0; i < rungs.size(); ++i) {
        if (i)
            joined += " \xE2\x86\x92 ";
        joined += rungs[i];
    }
    std::string description = "every provider failed (" + joined + "). Last error: " + lastError;
    return FallbackError(Kind::chainExhausted, std::move(rungs), std::move(lastError),
                         std::move(description));
}

}  // namespace velnor
