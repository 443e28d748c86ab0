/*
 * Exercises the far-memory allocator and its copy calls on real blocks. The fixture calls
 * create_machine_block before each test, so the tests can expect exact segment numbers and free
 * totals. Sizes are asked for in bytes, but blocks are placed and counted in paragraphs of 16
 * bytes.
 */
#include "platform/far_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/machine_block.h"

namespace qb::platform {
namespace {

class FarMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(create_machine_block(&error)) << error;
    }
};

TEST_F(FarMemoryTest, AllocatesWholeParagraphsAndNeverSegmentZero) {
    Segment a = far_allocate(1);
    Segment b = far_allocate(17);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(far_block_bytes(a), 16u);
    EXPECT_EQ(far_block_bytes(b), 32u);
    // Segment numbers count paragraphs, so a one-paragraph block is followed directly by the next
    // block, with no gap between them.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(far_pointer(0), nullptr);
    EXPECT_EQ(far_allocate(kFarParagraphs * 16 + 1), 0);
    EXPECT_EQ(far_allocate(SIZE_MAX), 0);  // must not wrap around to a one-paragraph block
    EXPECT_FALSE(far_resize(a, SIZE_MAX));
    EXPECT_EQ(far_block_bytes(a), 16u);
}

TEST_F(FarMemoryTest, FreedBlocksAreReusedAndLargestFreeBlockIsReal) {
    std::uint16_t all = far_largest_free();
    EXPECT_EQ(all, kFarParagraphs);
    Segment a = far_allocate(160);
    Segment b = far_allocate(160);
    far_free(a);
    // Each block takes 160 / 16 = 10 paragraphs. The hole left by a is only 10 long, so the run
    // behind b is the largest.
    EXPECT_EQ(far_largest_free(), kFarParagraphs - 20);
    EXPECT_EQ(far_allocate(16 * 10), a);  // first fit takes the hole
    far_free(a);
    far_free(b);
    EXPECT_EQ(far_largest_free(), all);
    EXPECT_EQ(far_allocate(std::size_t{all} * 16), 1);
    EXPECT_EQ(far_allocate(1), 0);  // exhausted: allocation failure is real
}

TEST_F(FarMemoryTest, ResizeGrowsOnlyIntoFreeSpaceAndShrinkFreesTheTail) {
    Segment a = far_allocate(32);
    Segment b = far_allocate(16);
    // Growing to 48 bytes needs a third paragraph, and that one belongs to b.
    EXPECT_FALSE(far_resize(a, 48));  // b is in the way
    EXPECT_TRUE(far_resize(b, 160));
    EXPECT_EQ(far_block_bytes(b), 160u);
    EXPECT_TRUE(far_resize(a, 16));
    EXPECT_EQ(far_allocate(16), a + 1);
}

TEST_F(FarMemoryTest, CopiesRefuseRangesOutsideTheBlock) {
    Segment a = far_allocate(16);
    Segment b = far_allocate(16);
    std::string out;
    EXPECT_TRUE(far_copy_padded(a, 2, "abc", 6, ' '));
    EXPECT_TRUE(far_copy_from(a, 2, 6, &out));
    EXPECT_EQ(out, "abc   ");
    // Offset 14 plus 3 bytes ends at 17, one past the 16-byte block.
    EXPECT_FALSE(far_copy_to(a, 14, "xyz"));
    EXPECT_FALSE(far_copy_padded(a, 0, "toolong", 3, ' '));
    EXPECT_FALSE(far_copy_from(b, 10, 7, &out));
    EXPECT_TRUE(far_copy_double(b, 8, 2.5));
    // The source comes first: 8 bytes go from offset 8 of b to the start of a.
    EXPECT_TRUE(far_copy_far(b, 8, a, 0, 8));
    double value = 0;
    std::memcpy(&value, far_pointer(a), sizeof value);
    EXPECT_EQ(value, 2.5);
    far_free(b);
    EXPECT_FALSE(far_copy_to(b, 0, "x"));
}

}  // namespace
}  // namespace qb::platform
