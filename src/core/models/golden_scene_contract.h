#pragma once

#include "core/platform/crypto/uuid.h"

namespace velnor {

// Fixed values of the golden-scene fixture.
struct GoldenSceneContract {
    // The channel the fixture selects: the seeded "Product Delivery Pod".
    static const Uuid& selectedChannelID();
};

}  // namespace velnor
