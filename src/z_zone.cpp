/*
 * Puts a MemBlock header in front of each malloc allocation and hands out the address just after
 * it. The headers form one doubly linked list per tag, headed in allocated_blocks: Z_Malloc adds
 * at the head, and Z_Free steps back to the header, checks it and unlinks it. Z_ListBlocks and
 * Z_CheckLists walk the same lists without changing them. The code after an I_Error call relies on
 * that call not returning.
 */
#include "z_zone.h"

#include <cstdint>
#include <cstdlib>

#include "i_system.h"

namespace {

// Precedes every block; its size keeps the block aligned like malloc's memory.
struct alignas(alignof(std::max_align_t)) MemBlock {
    std::uint32_t id;
    std::uint32_t tag;
    // The bytes the caller asked for, without the header.
    std::uint32_t size;
    // The address of the caller's pointer, or null. It must stay valid as long as the block lives,
    // because Z_Free writes through it.
    void **owner;
    MemBlock *newer;
    MemBlock *older;
};

// The newest live block of each tag.
MemBlock *allocated_blocks[PU_NUM_TAGS];

// Each neighbour's link back is checked before it is changed. In a list C, B, A with C newest,
// removing B joins C and A; removing C makes B the head and clears its newer link.
void RemoveBlockFromList(MemBlock *block) {
    if (block->newer != nullptr) {
        if (block->newer->older != block) {
            I_Error("Z_RemoveBlock: Doubly-linked list corrupted!");
        }
        block->newer->older = block->older;
    } else {
        allocated_blocks[block->tag] = block->older;
    }
    if (block->older != nullptr) {
        if (block->older->newer != block) {
            I_Error("Z_RemoveBlock: Doubly-linked list corrupted!");
        }
        block->older->newer = block->newer;
    }
}

}  // namespace

void *Z_Malloc(std::size_t size, int tag, void **owner) {
    // Negative tags would index outside the list heads, so they count as invalid too.
    if (tag < 0 || tag >= PU_NUM_TAGS || tag == 4) {
        I_Error("Z_Malloc: attempted to allocate a block with an invalid tag: %i", tag);
    }
    if (owner == nullptr && tag >= PU_PURGELEVEL) {
        I_Error("Z_Malloc: an owner is required for purgable blocks");
    }
    // The header records the size in 32 bits.
    void *memory = nullptr;
    // Subtracting the header from the limit keeps the sum below from wrapping even where size_t
    // has 32 bits. A larger size leaves memory null and ends in the same error as a failed malloc.
    if (size <= UINT32_MAX - sizeof(MemBlock)) {
        memory = std::malloc(sizeof(MemBlock) + size);
    }
    if (memory == nullptr) {
        I_Error("Z_Malloc: failed on allocation of %zu bytes", size);
    }

    MemBlock *block = static_cast<MemBlock *>(memory);
    block->id = ZONEID;
    block->tag = static_cast<std::uint32_t>(tag);
    block->size = static_cast<std::uint32_t>(size);
    block->owner = owner;
    block->newer = nullptr;
    // The old head is linked in before allocated_blocks is overwritten, since the head is the only
    // way to reach the rest of the list.
    block->older = allocated_blocks[tag];
    if (block->older != nullptr) {
        block->older->newer = block;
    }
    allocated_blocks[tag] = block;

    void *result = block + 1;
    if (owner != nullptr) {
        *owner = result;
    }
    return result;
}

void Z_Free(void *ptr) {
    if (ptr == nullptr) {
        return;
    }
    // Reverses the block + 1 of Z_Malloc, so ptr must be the exact address handed out, not one
    // inside the block.
    MemBlock *block = static_cast<MemBlock *>(ptr) - 1;
    if (block->id != ZONEID) {
        I_Error("Z_Free: freed a pointer without ZONEID");
    }
    if (block->tag != 4 && block->owner != nullptr) {
        *block->owner = nullptr;
    }
    // Unlinking reads the tag and both links from the header, so it has to come before the memory
    // is released.
    RemoveBlockFromList(block);
    // A second free of the same block then fails the ZONEID check instead of relinking.
    block->id = 0;
    std::free(block);
}

std::vector<void *> Z_ListBlocks(int tag) {
    std::vector<void *> blocks;
    if (tag < 0 || tag >= PU_NUM_TAGS) {
        return blocks;
    }
    for (MemBlock *block = allocated_blocks[tag]; block != nullptr; block = block->older) {
        // These are the addresses Z_Malloc returned. The vector is a snapshot, so a caller can
        // free blocks while going through it.
        blocks.push_back(block + 1);
    }
    return blocks;
}

bool Z_CheckLists() {
    for (int tag = 0; tag < PU_NUM_TAGS; ++tag) {
        MemBlock *block = allocated_blocks[tag];
        if (block != nullptr && block->newer != nullptr) {
            return false;
        }
        // Checking each older neighbour's link back also covers the newer links of all blocks but
        // the head, which was tested above. An empty list passes.
        for (; block != nullptr; block = block->older) {
            if (block->id != ZONEID || block->tag != static_cast<std::uint32_t>(tag)) {
                return false;
            }
            if (block->older != nullptr && block->older->newer != block) {
                return false;
            }
        }
    }
    return true;
}
