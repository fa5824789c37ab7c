#pragma once

namespace velnor {

// Each thread keeps the buffers of the JSON documents it parsed (JsonDocument) for the next one;
// after a one-off large document, a restore at launch, this gives the calling thread's back.
void releaseJsonThreadBuffers();

}  // namespace velnor
