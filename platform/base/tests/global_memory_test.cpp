// Global memory blocks: zeroed, locked and unlocked, sized and freed, and
// handles that name no block refused.
#include "platform/base/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemoryTest, BlocksByHandle) {
    HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(bytes[i], 0);
    }
    std::memcpy(bytes, "text", 5);
    // Locks count: the second lock gives the same bytes.
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
    // Gone: every call on it fails.
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);
}

TEST(GlobalMemoryTest, SizesThatCannotBeHad) {
    EXPECT_EQ(GlobalAlloc(GMEM_DDESHARE, 0), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_DDESHARE, SIZE_T{1} << 31), nullptr);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

}  // namespace
