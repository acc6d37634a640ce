#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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
