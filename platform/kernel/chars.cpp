// Character classes and upper case of the ANSI code page (1252).
#include <windows.h>

#include "desktop/desktop.h"

namespace {

bool IsLetter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA: return true;
    // From 0xC0 up the code page holds letters only, apart from the multiplication sign 0xD7 and
    // the division sign 0xF7.
    default: return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

bool IsLowerLetter(unsigned char c) {
    // The open range from 0xDF relies on IsLetter to keep out 0xF7. 0x9F is missing from the list
    // because it is a capital, whose small form is 0xFF.
    return IsLetter(c) && ((c >= 'a' && c <= 'z') || c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E || c == 0xAA ||
                           c == 0xB5 || c == 0xBA || c >= 0xDF);
}

}  // namespace

// A pointer whose high word is zero carries one character in its low word.
LPSTR WINAPI CharUpperA(LPSTR lpsz) {
    // The unsigned char cast stops sign extension: a result of 0xC4 held in a signed char would
    // otherwise fill the pointer's high bits.
    if (IS_INTRESOURCE(lpsz)) return (LPSTR)(uintptr_t)(unsigned char)w32::UpperAnsi((char)(uintptr_t)lpsz);
    for (char *p = lpsz; *p; ++p) *p = w32::UpperAnsi(*p);
    return lpsz;
}

DWORD WINAPI CharUpperBuffA(LPSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    // Goes by the count alone, so zero bytes inside the buffer don't end the conversion.
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = w32::UpperAnsi(lpsz[i]);
    return cchLength;
}

BOOL WINAPI IsCharAlphaA(CHAR ch) { return IsLetter((unsigned char)ch); }

// The code page's digits include the superscripts one, two and three.
BOOL WINAPI IsCharAlphaNumericA(CHAR ch) {
    unsigned char c = (unsigned char)ch;
    return IsLetter(c) || (c >= '0' && c <= '9') || c == 0xB2 || c == 0xB3 || c == 0xB9;
}

BOOL WINAPI IsCharLowerA(CHAR ch) { return IsLowerLetter((unsigned char)ch); }

BOOL WINAPI IsCharUpperA(CHAR ch) { return IsLetter((unsigned char)ch) && !IsLowerLetter((unsigned char)ch); }
