// The host's stand-in for the platform's shell namespace: where the special
// folders are (the Start menu's programs folder), as item-ID lists that the
// shell's allocator hands out.
#ifndef W32_SHLOBJ_H
#define W32_SHLOBJ_H

#include "w32/types.h"
#include "w32/kernel.h"

typedef LONG HRESULT;
#define S_OK ((HRESULT)0)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define CSIDL_PROGRAMS 0x0002

// An item-ID list: items of a size (its first two bytes, the size included),
// ended by a size of 0.
typedef struct _SHITEMID {
    USHORT cb;
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST *LPCITEMIDLIST;

// The shell's allocator, in the interface's order of methods.
struct IMalloc {
    virtual HRESULT WINAPI QueryInterface(const void *riid, void **object) = 0;
    virtual ULONG WINAPI AddRef() = 0;
    virtual ULONG WINAPI Release() = 0;
    virtual void *WINAPI Alloc(SIZE_T cb) = 0;
    virtual void *WINAPI Realloc(void *pv, SIZE_T cb) = 0;
    virtual void WINAPI Free(void *pv) = 0;
    virtual SIZE_T WINAPI GetSize(void *pv) = 0;
    virtual int WINAPI DidAlloc(void *pv) = 0;
    virtual void WINAPI HeapMinimize() = 0;
};
typedef IMalloc *LPMALLOC;

HRESULT WINAPI SHGetMalloc(LPMALLOC *ppMalloc);
HRESULT WINAPI SHGetSpecialFolderLocation(HWND hwnd, int csidl, LPITEMIDLIST *ppidl);
BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);

#endif
