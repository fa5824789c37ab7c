#include "core/platform/memory/freed_heap.h"

#include <malloc.h>

namespace velnor {

void returnFreedHeapPages() {
    malloc_trim(0);
}

}  // namespace velnor
