#include "core/platform/memory/freed_heap.h"

#include <malloc.h>

namespace velnor {

void returnFreedHeapPages() {
    malloc_trim(0);
}

void configureStartupHeap() {
    constexpr int largestHeapBlock = 32 << 20;  // the most the allocator's own threshold grows to
    mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * largestHeapBlock);
}

}  // namespace velnor
