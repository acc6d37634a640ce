#include "platform/MemoryPolicy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

#if defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
// Grows the heap once by the reserve (the allocator adds it to the next growth) and asks the
// kernel to back that stretch with 2 MiB pages: one page fault where there were 512. The brk
// heap keeps the advice only for the stretch advised, hence the one large growth up front.
void adviseHugePages(std::size_t reserve) {
    if (mallopt(M_TOP_PAD, static_cast<int>(reserve)) != 1)
        return;
    // More than the free top of the heap holds, so the heap must grow now.
    void* const block = std::malloc(mallinfo2().keepcost + 64 * 1024);
    if (block == nullptr)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
    // Later growths in the usual small steps.
    mallopt(M_TOP_PAD, 128 * 1024);
}
#endif

}  // namespace

bool keepFreedMemory() {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    // Only the top of the heap beyond 256 MiB goes back; the game's whole heap stays far below.
    constexpr int kTrimThreshold = 256 * 1024 * 1024;
    // Blocks up to 32 MiB (the most the allocator allows) come from the heap too, where freed ones
    // are used again: as separate mappings every decoded image, sound and texture store was
    // faulted in page by page and unmapped again.
    constexpr int kMapThreshold = 32 * 1024 * 1024;
    if (mallopt(M_TRIM_THRESHOLD, kTrimThreshold) != 1 || mallopt(M_MMAP_THRESHOLD, kMapThreshold) != 1)
        return false;
#if defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
    // Room for everything the programs keep on the heap (the game about 20 MiB, the GL driver's
    // textures and state on top of that).
    adviseHugePages(std::size_t{64} * 1024 * 1024);
#endif
    return true;
#else
    return false;
#endif
}

}  // namespace platform
