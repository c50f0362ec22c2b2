/*
 * Checks that the memory helpers copy strings and hand out zeroed blocks, and that running out of
 * memory ends the process with status 99.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/memory.h"

TEST(Memory, StrdupCopiesAndCallocZeroes)
{
    char* copy = mem_strdup("ROVAN");
    EXPECT_STREQ(copy, "ROVAN");
    auto* zeroed = static_cast<unsigned char*>(mem_calloc(16, 4));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(zeroed[i], 0);
    mem_free(zeroed);
    mem_free(copy);
}

TEST(Memory, OutOfMemoryEndsWithStatus99)
{
    EXPECT_EXIT(mem_out_of_memory(), testing::ExitedWithCode(99), "PalMemFail: Out of memory !");
}
