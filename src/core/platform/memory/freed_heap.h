#pragma once

namespace velnor {

// Hands the pages of freed heap memory back to the system. Once a multi-megabyte block has been
// freed, the allocator serves blocks of that size from the heap instead of mapping them, so the
// buffers of a one-off large piece of work (restoring a saved workspace: the file, its plaintext,
// the parser's buffers) stay resident after they are freed, between the blocks still in use.
// Costs a walk of the heap: for after such work, not for a loop.
void returnFreedHeapPages();

// Called once, first thing in main, by a process whose start-up does work of megabytes (restoring
// a saved workspace). Blocks below 32 MB come from the heap instead of a mapping of their own, and
// freed memory stays in the heap for the next blocks instead of being unmapped at once: each page
// of a fresh mapping is a page fault when first touched, which on a freshly started process costs
// more than the work on it. These are the values the allocator's own thresholds grow to after its
// first large free; returnFreedHeapPages gives the pages back once that work is done.
void configureStartupHeap();

}  // namespace velnor
