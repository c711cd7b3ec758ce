// The desktop's metrics and system colours, the beep, and the rectangle helpers.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {

// Answers questions about the desktop and does arithmetic on rectangles, with almost no state:
// screen sizes come from TheDesktop, other metrics and the colours are fixed. The rectangle
// functions take null pointers without touching them and treat right and bottom as lying outside.
// CopyText cuts the text to fit and always ends it with a null when there is room for one: "hello"
// into 4 bytes gives "hel" and returns 3, while a null buffer or a size of 0 returns 0 and writes
// nothing.
int CopyText(char *buffer, int size, const std::string &text) {
    if (!buffer || size <= 0) return 0;
    size_t n = text.size() < (size_t)(size - 1) ? text.size() : (size_t)(size - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
    return (int)n;
}

}  // namespace w32

int WINAPI GetSystemMetrics(int index) {
    const w32::Desktop &d = w32::TheDesktop();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return d.screenWidth;
    case SM_CYSCREEN: return d.screenHeight;
    // The screen height less the 18 pixels of a caption: 480 gives 462. It must change together
    // with SM_CYCAPTION.
    case SM_CYFULLSCREEN: return d.screenHeight - 18;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    default: return 0;
    }
}

DWORD WINAPI GetSysColor(int index) {
    // The platform's standard colour scheme.
    static const COLORREF colours[] = {
        RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(192, 192, 192), RGB(0, 0, 0),       RGB(255, 255, 225)};
    // The table is indexed by the COLOR_ number, so its order matters: COLOR_HIGHLIGHT, 13, gives
    // RGB(0, 0, 128). An unknown index returns 0, which is also the value of black.
    if (index < 0 || index >= (int)(sizeof colours / sizeof colours[0])) return 0;
    return colours[index];
}

BOOL WINAPI MessageBeep(UINT type) {
    // The beep is only written as an event; no sound is played here.
    w32::Record("beep", {w32::Field("type", type)});
    return TRUE;
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = w32::RectOf(left, top, right, bottom);
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL WINAPI IsRectEmpty(const RECT *rect) { return !rect || w32::RectIsEmpty(*rect); }

BOOL WINAPI IntersectRect(LPRECT dest, const RECT *a, const RECT *b) {
    if (!dest || !a || !b) return FALSE;
    // The larger left and top and the smaller right and bottom: (0, 0, 10, 10) and (5, 5, 20, 20)
    // give (5, 5, 10, 10). The result is built in r first, so dest may be one of the inputs.
    RECT r = w32::RectOf(a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                         a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom);
    if (w32::RectIsEmpty(r)) {
        *dest = w32::RectOf(0, 0, 0, 0);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dest, const RECT *a, const RECT *b) {
    if (!dest || !a || !b) return FALSE;
    // An empty rectangle adds nothing; otherwise its corner, such as (0, 0), would stretch the
    // union.
    if (w32::RectIsEmpty(*a)) {
        *dest = *b;
    } else if (w32::RectIsEmpty(*b)) {
        *dest = *a;
    } else {
        *dest = w32::RectOf(a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                            a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom);
    }
    return !w32::RectIsEmpty(*dest);
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI PtInRect(const RECT *rect, POINT point) {
    // In (0, 0, 10, 10) the point (9, 9) is inside and (10, 5) is not, so rectangles that share an
    // edge never both claim a point.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
