// The shell's own folders: the Start menu's programs folder is the desktop's
// shell of folders ([shell] folders = DIR); without one there is none. Each
// location is an item-ID list holding the path, from the shell's allocator.
#include "desktop/desktop.h"
#include "desktop/text.h"

#include "shlobj.h"

#include <cstdlib>
#include <cstring>

namespace {

struct ShellAllocator : IMalloc {
    HRESULT WINAPI QueryInterface(const void *, void **object) override {
        *object = nullptr;
        return E_FAIL;
    }
    ULONG WINAPI AddRef() override { return 1; }
    ULONG WINAPI Release() override { return 1; }
    void *WINAPI Alloc(SIZE_T cb) override { return malloc(cb); }
    void *WINAPI Realloc(void *pv, SIZE_T cb) override { return realloc(pv, cb); }
    void WINAPI Free(void *pv) override { free(pv); }
    SIZE_T WINAPI GetSize(void *) override { return (SIZE_T)-1; }
    int WINAPI DidAlloc(void *) override { return -1; }
    void WINAPI HeapMinimize() override {}
};

ShellAllocator allocator;

// The [shell] folders setting as a full Windows path, empty without one.
std::string ProgramsFolder() {
    for (const w32::DesktopEntry &e : w32::DesktopSection("shell"))
        if (w32::ToLower(e.key) == "folders") return w32::FullWinPath(e.value);
    return "";
}

}  // namespace

HRESULT WINAPI SHGetMalloc(LPMALLOC *ppMalloc) {
    if (!ppMalloc) return E_INVALIDARG;
    *ppMalloc = &allocator;
    return S_OK;
}

// One item holding the path and its zero, then the list's end.
HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST *ppidl) {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    std::string path = csidl == CSIDL_PROGRAMS ? ProgramsFolder() : "";
    if (path.empty()) return E_FAIL;
    USHORT size = (USHORT)(sizeof(USHORT) + path.size() + 1);
    BYTE *list = (BYTE *)allocator.Alloc(size + sizeof(USHORT));
    if (!list) return E_FAIL;
    memcpy(list, &size, sizeof size);
    memcpy(list + sizeof size, path.c_str(), path.size() + 1);
    memset(list + size, 0, sizeof(USHORT));
    *ppidl = (LPITEMIDLIST)list;
    return S_OK;
}

BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
    if (!pidl || !pszPath) return FALSE;
    const char *path = (const char *)pidl->mkid.abID;
    size_t length = strnlen(path, pidl->mkid.cb > sizeof(USHORT) ? pidl->mkid.cb - sizeof(USHORT) : 0);
    if (length == 0 || length >= 260) return FALSE;
    memcpy(pszPath, path, length);
    pszPath[length] = 0;
    return TRUE;
}
