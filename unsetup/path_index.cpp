// A hashed index of the paths that the log names, without regard to case, and
// the release of the uninstaller's allocated tables.
#include "unsetup/unsetup.h"

static UINT PathHash(LPCSTR path)
{
    UINT hash = 2166136261u;
    for (const char *at = path; *at; at++) {
        char upper[2] = { *at, 0 };
        CharUpperBuffA(upper, 1);
        hash = (hash ^ (BYTE)upper[0]) * 16777619u;
    }
    return hash;
}

BOOL AllocateIndex(PathIndex *index, int capacity)
{
    UINT slots = 2;
    while (slots < 2 * (UINT)capacity)
        slots *= 2;
    index->slots = (int *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, slots * sizeof(int));
    index->mask = slots - 1;
    return index->slots != NULL;
}

int *IndexSlot(const PathIndex *index, LPCSTR path, LPCSTR (*pathOf)(int))
{
    UINT at = PathHash(path) & index->mask;
    while (index->slots[at] != 0 && lstrcmpiA(pathOf(index->slots[at] - 1), path) != 0)
        at = (at + 1) & index->mask;
    return &index->slots[at];
}

void FreeIndex(PathIndex *index)
{
    FreeAllocated(index->slots);
    index->slots = NULL;
}

void FreeAllocated(void *memory)
{
    if (memory)
        GlobalFree((HGLOBAL)memory);
}
