#pragma once

#include <gtest/gtest.h>

#include "core/services/providers/kimi/kimi_service_error.h"

namespace velnor::testing {

// The KimiServiceError `f` throws; a test failure when it throws none.
template <typename F>
KimiServiceError captureError(F&& f) {
    try {
        f();
    } catch (const KimiServiceError& e) {
        return e;
    }
    ADD_FAILURE() << "no KimiServiceError";
    return KimiServiceError::noResponse();
}

}  // namespace velnor::testing
