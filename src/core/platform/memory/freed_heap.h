#pragma once

namespace velnor {

// Hands the pages of freed heap memory back to the system. Once a multi-megabyte block has been
// freed, the allocator serves blocks of that size from the heap instead of mapping them, so the
// buffers of a one-off large piece of work (restoring a saved workspace: the file, its plaintext,
// the parser's buffers) stay resident after they are freed, between the blocks still in use.
// Costs a walk of the heap: for after such work, not for a loop.
void returnFreedHeapPages();

}  // namespace velnor
