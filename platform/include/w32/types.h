// Basic types, handles and macros of the platform, with the platform's widths:
// DWORD, UINT and LONG are 32 bits; WPARAM, LPARAM and LRESULT are pointer-sized.
#ifndef W32_TYPES_H
#define W32_TYPES_H

#include <stddef.h>
#include <stdint.h>

#define WINAPI
#define APIENTRY
#define CALLBACK
#define CONST const

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#define MAX_PATH 260

// An int, not a bool: a result may be nonzero without being TRUE, so test against FALSE or 0.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed-width, because `unsigned long` is 64 bits on many hosts; records and wraparound depend on
// 32.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef unsigned char UCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef void VOID;
typedef void *PVOID;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef BYTE *LPBYTE;
typedef BYTE *PBYTE;
typedef DWORD *LPDWORD;
typedef WORD *LPWORD;
typedef LONG *LPLONG, *PLONG;
typedef BOOL *LPBOOL;
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)

// Each use makes a struct of its own, so passing an HDC as an HWND fails to compile. HANDLE is a
// plain void pointer and accepts them all; in C++ the way back needs a cast.
#define DECLARE_W32_HANDLE(name) \
    struct name##__ {            \
        int unused;              \
    };                           \
    typedef struct name##__ *name
typedef void *HANDLE;
DECLARE_W32_HANDLE(HWND);
DECLARE_W32_HANDLE(HINSTANCE);
DECLARE_W32_HANDLE(HDC);
DECLARE_W32_HANDLE(HBRUSH);
DECLARE_W32_HANDLE(HFONT);
DECLARE_W32_HANDLE(HBITMAP);
DECLARE_W32_HANDLE(HRGN);
DECLARE_W32_HANDLE(HPALETTE);
DECLARE_W32_HANDLE(HPEN);
DECLARE_W32_HANDLE(HICON);
DECLARE_W32_HANDLE(HMENU);
DECLARE_W32_HANDLE(HRSRC);
DECLARE_W32_HANDLE(HSZ);
DECLARE_W32_HANDLE(HCONV);
DECLARE_W32_HANDLE(HDDEDATA);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HGDIOBJ;
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31 only, also when a 64-bit WPARAM or LPARAM is passed.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | (((WORD)((BYTE)(b))) << 8)))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | (((DWORD)((WORD)(b))) << 16)))
// The DWORD cast stops sign extension: MAKELONG(0x1234, 0x8000) is a negative LONG, yet the WPARAM
// becomes 0x80001234 and not 0xFFFFFFFF80001234.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// True when the bits above the low 16 are all clear, as MAKEINTRESOURCEA leaves them. Null passes
// too. Such a pointer is a number and must not be read as a string.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// Red is the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211. The casts cut each part to 8 bits,
// so 256 becomes 0.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// The 1 in the top byte marks an index; GetRValue of the result gives the index's low byte, not a
// red level.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))

// Right and bottom lie just outside the rectangle: FillStored fills columns from left up to right
// - 1.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT *LPCRECT;
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;
typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;
// Two DWORDs need only 4-byte alignment. Join the words by shifting rather than by reading the
// record through a ULONGLONG pointer.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;
typedef const FILETIME *LPCFILETIME;

typedef LRESULT(CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

#endif
