#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The header word of every live zone block.
inline constexpr std::uint32_t ZONEID = 0x1d4a11;

// Purpose tags. Every allocation of the program uses PU_STATIC without an owner;
// tag 4 is not valid, and tags above PU_LEVEL (the purgable ones) need an owner.
enum : int {
    PU_FREE = 0,
    PU_STATIC = 1,
    PU_SOUND = 2,
    PU_MUSIC = 3,
    PU_LEVEL = 5,
    PU_LEVSPEC = 6,
    PU_PURGELEVEL = 7,
    PU_CACHE = 8,
    PU_NUM_TAGS = 9,
};

// A block of size bytes of the given tag, linked as the newest of its tag. When owner
// is given, the block's address is stored through it (and cleared again by Z_Free).
// A bad tag, a purgable tag without owner, or exhausted memory is fatal.
void *Z_Malloc(std::size_t size, int tag, void **owner);

// Releases a block from Z_Malloc; fatal when ptr is not a live zone block or the tag's
// list is corrupted. A null pointer is ignored.
void Z_Free(void *ptr);

// The live blocks of a tag, newest first (for diagnostics and tests).
std::vector<void *> Z_ListBlocks(int tag);

// True when every tag's list is intact: each block carries ZONEID and its tag, the head
// has no newer block, and each block's older neighbour points back at it.
bool Z_CheckLists();
