#pragma once
// How the programs' allocator treats freed memory.

namespace platform {

// Keeps freed heap memory in the process instead of handing it back to the kernel after every
// frame. The GL driver allocates and frees tens of kilobytes of state at each texture change;
// with the allocator's default trimming every frame paid for hundreds of fresh page faults
// (a quarter of a battle frame's CPU time on the software renderer). Large blocks come from the
// heap as well, so that they too are used again (a tenth of the start-up went on mapping them),
// and a 64 MiB stretch of heap grown at the start asks the kernel for huge pages (one fault
// where there were 512).
// Call once, first thing in main. Returns false where the C library offers no such setting.
bool keepFreedMemory();

}  // namespace platform
