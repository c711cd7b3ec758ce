// The lstr* string routines. Null pointers are handled as the platform does:
// comparisons treat them as empty, copies and lengths fail softly.
#include <windows.h>

#include <cstring>

#include "desktop/desktop.h"

namespace {

// The platform's case-insensitive order compares the upper-case forms of the
// ANSI code page (lower case and accents folded before the comparison).
int CompareNoCase(const char *a, const char *b) {
    for (;; ++a, ++b) {
        unsigned char ca = (unsigned char)w32::UpperAnsi(*a), cb = (unsigned char)w32::UpperAnsi(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

}  // namespace

LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
    if (!lpString1 || !lpString2) return NULL;
    return strcpy(lpString1, lpString2);
}

// Copies at most iMaxLength - 1 characters and always terminates.
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
    if (!lpString1 || !lpString2) return NULL;
    if (iMaxLength <= 0) return lpString1;
    int i = 0;
    for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
    lpString1[i] = '\0';
    return lpString1;
}

LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
    if (!lpString1 || !lpString2) return NULL;
    return strcat(lpString1, lpString2);
}

int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? (int)strlen(lpString) : 0; }

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
    int c = strcmp(lpString1 ? lpString1 : "", lpString2 ? lpString2 : "");
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
    return CompareNoCase(lpString1 ? lpString1 : "", lpString2 ? lpString2 : "");
}
