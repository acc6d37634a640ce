#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/MemoryPolicy.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_OWN_ALLOCATOR 1
#endif
#endif

// Blocks below the allocator's mapping threshold come from the heap; freed again, they would make
// the heap's top shrink back (and every later frame fault its pages in anew) without the setting.
TEST(MemoryPolicy, FreedHeapMemoryStaysWithTheProcess) {
#if defined(VELMORA_OWN_ALLOCATOR)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#else
    ASSERT_TRUE(platform::keepFreedMemory());
    std::vector<char*> blocks;
    for (int i = 0; i < 200; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(40000)));
        std::memset(blocks.back(), i, 40000);
    }
    void* grown = sbrk(0);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    EXPECT_EQ(sbrk(0), grown) << "the heap was trimmed";
#endif
}

// A block of a few megabytes (a decoded image, a sound) comes from the heap, not a mapping of its
// own that would be faulted in anew each time.
TEST(MemoryPolicy, LargeBlocksComeFromTheHeap) {
#if defined(VELMORA_OWN_ALLOCATOR)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#else
    ASSERT_TRUE(platform::keepFreedMemory());
    // Blocks are held through volatile pointers so that the compiler keeps the allocations.
    // The filler takes up the free top of the heap, so the block must grow the heap or be mapped.
    const size_t top = mallinfo2().keepcost;
    char* volatile filler = static_cast<char*>(std::malloc(top > 65536 ? top - 65536 : 1));
    const size_t mappedBefore = mallinfo2().hblkhd;
    constexpr size_t kSize = 4 * 1024 * 1024;
    char* volatile block = static_cast<char*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kSize);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the block is a mapping of its own";
    std::free(block);
    std::free(filler);
#endif
}

// The heap's pages are asked to be 2 MiB ones where the kernel offers them.
TEST(MemoryPolicy, TheHeapAsksForHugePages) {
#if defined(VELMORA_OWN_ALLOCATOR)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#else
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the kernel has no huge pages";
    ASSERT_TRUE(platform::keepFreedMemory());
    // The advised mappings carry "hg" among their flags.
    std::ifstream maps("/proc/self/smaps");
    size_t advised = 0;
    size_t size = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.rfind("Size:", 0) == 0)
            size = std::stoul(line.substr(5)) * 1024;
        else if (line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" hg ") != std::string::npos)
            advised += size;
    }
    EXPECT_GE(advised, size_t{32} * 1024 * 1024);
#endif
}
