/*
 * Checks the zone allocator: blocks are kept in one list per tag, newest first, and freeing a
 * block unlinks it and clears its owner's pointer. The tests compare Z_ListBlocks with the
 * expected order and let Z_CheckLists examine the links. They free their own blocks, since the
 * lists are shared by the whole process and a block left over would show up in a later test. Bad
 * requests and damaged memory end the program, so those tests run in child processes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "m_argv.h"
#include "z_zone.h"

namespace {

// Fatal errors print only (no error box) in these tests.
class ZoneTest : public testing::Test {
  protected:
    void SetUp() override { M_SetArgs({"zone_test", "-nogui"}); }
};

using ZoneDeathTest = ZoneTest;

TEST_F(ZoneTest, BlocksAreUsableAlignedAndListedNewestFirst) {
    void *a = Z_Malloc(10, PU_STATIC, nullptr);
    // A request for 0 bytes still gives a block of its own, which is listed and has to be freed
    // like the others.
    void *b = Z_Malloc(0, PU_STATIC, nullptr);
    void *c = Z_Malloc(1000, PU_STATIC, nullptr);
    for (void *block : {a, b, c}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    }
    std::memset(a, 0xAB, 10);
    std::memset(c, 0xCD, 1000);
    EXPECT_EQ(Z_ListBlocks(PU_STATIC), (std::vector<void *>{c, b, a}));
    EXPECT_TRUE(Z_CheckLists());
    Z_Free(a);
    Z_Free(b);
    Z_Free(c);
    EXPECT_TRUE(Z_ListBlocks(PU_STATIC).empty());
}

TEST_F(ZoneTest, FreeingInAnyOrderKeepsTheListConsistent) {
    // Starts sorted, so that next_permutation goes through all 24 orders before it returns false.
    // Between them they free the newest, the oldest and the inner blocks at different moments.
    std::array<int, 4> order = {0, 1, 2, 3};
    do {
        SCOPED_TRACE(testing::Message() << "free order " << order[0] << order[1] << order[2] << order[3]);
        std::vector<void *> blocks;
        for (int i = 0; i < 4; ++i) {
            blocks.push_back(Z_Malloc(16 * (i + 1), PU_STATIC, nullptr));
        }
        std::vector<void *> live(blocks.rbegin(), blocks.rend());  // newest first
        for (int index : order) {
            Z_Free(blocks[index]);
            live.erase(std::find(live.begin(), live.end(), blocks[index]));
            // Stops at the first difference, because later comparisons in the same order would
            // only repeat the failure.
            ASSERT_EQ(Z_ListBlocks(PU_STATIC), live);
            ASSERT_TRUE(Z_CheckLists());
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ZoneTest, TagsHaveSeparateLists) {
    void *a = Z_Malloc(8, PU_STATIC, nullptr);
    void *b = Z_Malloc(8, PU_LEVEL, nullptr);
    void *c = Z_Malloc(8, PU_STATIC, nullptr);
    EXPECT_EQ(Z_ListBlocks(PU_STATIC), (std::vector<void *>{c, a}));
    EXPECT_EQ(Z_ListBlocks(PU_LEVEL), (std::vector<void *>{b}));
    Z_Free(c);  // the newest: the head moves to the next older block
    EXPECT_EQ(Z_ListBlocks(PU_STATIC), (std::vector<void *>{a}));
    EXPECT_EQ(Z_ListBlocks(PU_LEVEL), (std::vector<void *>{b}));
    Z_Free(b);
    Z_Free(a);
    EXPECT_TRUE(Z_CheckLists());
}

TEST_F(ZoneTest, OwnerReceivesTheBlockAndIsClearedOnFree) {
    const int tags[] = {PU_FREE,  PU_STATIC,  PU_SOUND,      PU_MUSIC,
                        PU_LEVEL, PU_LEVSPEC, PU_PURGELEVEL, PU_CACHE};
    for (int tag : tags) {
        SCOPED_TRACE(tag);
        void *owner = nullptr;
        // The zone gets the address of the owner's pointer, stores the block there and sets it to
        // null on free. The pointer must therefore live at least as long as the block.
        void *block = Z_Malloc(32, tag, &owner);
        EXPECT_EQ(owner, block);
        Z_Free(block);
        EXPECT_EQ(owner, nullptr);
    }
}

TEST_F(ZoneTest, FreeOfNullDoesNothing) {
    // A live block is needed to show that freeing null leaves the list unchanged.
    void *a = Z_Malloc(8, PU_STATIC, nullptr);
    Z_Free(nullptr);
    EXPECT_EQ(Z_ListBlocks(PU_STATIC), (std::vector<void *>{a}));
    Z_Free(a);
}

TEST_F(ZoneDeathTest, BadRequestsAreFatal) {
    struct Case {
        int tag;
        // The invalid tags are tried with an owner so that only the tag can be at fault; the
        // purgable tags are valid and lack the owner.
        bool with_owner;
        const char *message;
    };
    const Case cases[] = {
        {4, true, "Z_Malloc: attempted to allocate a block with an invalid tag: 4"},
        {9, true, "Z_Malloc: attempted to allocate a block with an invalid tag: 9"},
        {-1, true, "Z_Malloc: attempted to allocate a block with an invalid tag: -1"},
        {PU_PURGELEVEL, false, "Z_Malloc: an owner is required for purgable blocks"},
        {PU_CACHE, false, "Z_Malloc: an owner is required for purgable blocks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        void *owner = nullptr;
        EXPECT_EXIT(Z_Malloc(8, c.tag, c.with_owner ? &owner : nullptr), testing::ExitedWithCode(255),
                    c.message);
    }
}

TEST_F(ZoneDeathTest, ExhaustedMemoryIsFatalWithTheSize) {
    // The message gives the size that was asked for, here the largest a 32-bit number holds.
    EXPECT_EXIT(Z_Malloc(UINT32_MAX, PU_STATIC, nullptr), testing::ExitedWithCode(255),
                "Z_Malloc: failed on allocation of 4294967295 bytes");
}

TEST_F(ZoneDeathTest, FreeOfForeignMemoryIsFatal) {
    // Readable memory in front of the pointer, as a header would be, but without ZONEID.
    std::vector<unsigned char> foreign(256, 0);
    EXPECT_EXIT(Z_Free(foreign.data() + 128), testing::ExitedWithCode(255),
                "Z_Free: freed a pointer without ZONEID");
}

// The header's layout, to corrupt a neighbour link the way a stray write would.
struct alignas(alignof(std::max_align_t)) HeaderMirror {
    // Order, types and alignment must match the zone's own header, because the test finds a
    // block's header by stepping back one HeaderMirror. With 8-byte pointers and 16-byte alignment
    // that is 48 bytes: 12 for the numbers, 4 of padding, 24 for the pointers and 8 to round up. A
    // change to the real header has to be made here too.
    std::uint32_t id;
    std::uint32_t tag;
    std::uint32_t size;
    void **owner;
    HeaderMirror *newer;
    HeaderMirror *older;
};

TEST_F(ZoneDeathTest, CorruptedNeighbourLinksAreFatal) {
    struct Case {
        const char *name;
        // The list runs newer, middle, older. Breaking one side makes that neighbour point past
        // the middle block to the far one, while the other side stays correct, so each of the two
        // link checks is tested by itself.
        bool break_newer_side;  // else the older neighbour's link is broken
    };
    const Case cases[] = {{"newer neighbour", true}, {"older neighbour", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The damage is done inside the child, so the lists of the test program stay intact for
        // the next case.
        EXPECT_EXIT(
            {
                void *older = Z_Malloc(8, PU_STATIC, nullptr);
                void *middle = Z_Malloc(8, PU_STATIC, nullptr);
                void *newer = Z_Malloc(8, PU_STATIC, nullptr);
                if (c.break_newer_side) {
                    (static_cast<HeaderMirror *>(newer) - 1)->older = static_cast<HeaderMirror *>(older) - 1;
                } else {
                    (static_cast<HeaderMirror *>(older) - 1)->newer = static_cast<HeaderMirror *>(newer) - 1;
                }
                Z_Free(middle);
            },
            testing::ExitedWithCode(255), "Z_RemoveBlock: Doubly-linked list corrupted!");
    }
}

}  // namespace
