// Global memory. A block is a header followed by its bytes; the handle of a fixed
// block is its address, as on the platform. The desktop can make the n-th
// allocation of the process fail ("alloc N = fail").
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "desktop/desktop.h"
#include "desktop/text.h"

namespace {

struct BlockHeader {
    uint64_t magic;
    SIZE_T size;
    UINT flags;
    UINT locks;
};
const uint64_t kMagic = 0x4D454D424C4F434BULL;
const size_t kHeader = (sizeof(BlockHeader) + 15) & ~(size_t)15;

unsigned g_allocations = 0;

void Forget() { g_allocations = 0; }
const bool registered = (w32::RegisterReset(Forget), true);

// The allocation's number is the fault point's subject: "alloc 3" or "alloc *".
bool AllocationFails(unsigned n) { return w32::FindFault("alloc", std::to_string(n)) != nullptr; }

BlockHeader *HeaderOf(HGLOBAL h) {
    if (!h) return nullptr;
    BlockHeader *b = (BlockHeader *)((char *)h - kHeader);
    return b->magic == kMagic ? b : nullptr;
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    (void)registered;
    if (AllocationFails(++g_allocations) || dwBytes > ((SIZE_T)1 << 31)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    void *raw = (uFlags & GMEM_ZEROINIT) ? calloc(1, kHeader + dwBytes) : malloc(kHeader + dwBytes);
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    BlockHeader *b = (BlockHeader *)raw;
    b->magic = kMagic;
    b->size = dwBytes;
    b->flags = uFlags;
    b->locks = 0;
    return (HGLOBAL)((char *)raw + kHeader);
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
    BlockHeader *b = HeaderOf(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    if (b->flags & GMEM_MOVEABLE) ++b->locks;
    return hMem;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
    BlockHeader *b = HeaderOf(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A fixed block has no lock count; a moveable one stays locked while the count is above zero.
    if (!(b->flags & GMEM_MOVEABLE) || b->locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    --b->locks;
    if (b->locks == 0) SetLastError(NO_ERROR);
    return b->locks != 0;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
    if (!hMem) return NULL;
    BlockHeader *b = HeaderOf(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    b->magic = 0;
    free(b);
    return NULL;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
    BlockHeader *b = HeaderOf(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}
