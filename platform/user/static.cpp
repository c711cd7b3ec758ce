// The standard static class: texts, icons and the filled and framed
// rectangles. A black rectangle paints black whenever it is painted, so what a
// program draws on it lasts until the next repaint.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {
namespace {

// The DrawTextA format of a text static's kind, or 0 for the other kinds.
UINT KindFormat(DWORD style) {
    UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (style & SS_TYPEMASK) {
    case SS_LEFT: return DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | prefix;
    case SS_CENTER: return DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | prefix;
    case SS_RIGHT: return DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS | prefix;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: return DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS | prefix;
    default: return 0;
    }
}

// With the path ellipsis the text stands on one line, unbroken, and its middle
// gives way to "..." when it is too wide.
UINT TextFormat(DWORD style) {
    UINT format = KindFormat(style);
    if (format && (style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS)
        format = (format & ~(UINT)DT_WORDBREAK) | DT_SINGLELINE | DT_PATH_ELLIPSIS;
    return format;
}

void PaintText(HDC dc, const Window &w, RECT r) {
    UINT format = TextFormat(w.style);
    if (!format || w.text.empty()) return;
    HGDIOBJ old = w.font ? SelectObject(dc, w.font) : nullptr;
    // This runs after the parent has answered WM_CTLCOLORSTATIC, so the gray of a disabled control
    // replaces whatever text colour the parent set.
    if (w.style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // DrawTextA honours DT_VCENTER only together with DT_SINGLELINE, so the word-wrapped kinds
    // stay at the top even with SS_CENTERIMAGE.
    if ((w.style & SS_CENTERIMAGE) && (format & DT_SINGLELINE)) format |= DT_VCENTER;
    DrawTextA(dc, w.text.c_str(), (int)w.text.size(), &r, format);
    if (old) SelectObject(dc, old);
}

void Paint(HWND hwnd, Window &w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD type = w.style & SS_TYPEMASK;
    switch (type) {
    case SS_BLACKRECT: FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)); break;
    case SS_GRAYRECT: FillRect(dc, &r, SystemColourBrush(COLOR_BACKGROUND)); break;
    case SS_WHITERECT: FillRect(dc, &r, SystemColourBrush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)); break;
    case SS_GRAYFRAME: FrameRect(dc, &r, SystemColourBrush(COLOR_BACKGROUND)); break;
    case SS_WHITEFRAME: FrameRect(dc, &r, SystemColourBrush(COLOR_WINDOW)); break;
    default: {
        // The parent is asked before anything is drawn: it may set colours in dc, which PaintText
        // then uses, and it returns the background brush. A null answer falls back to the button
        // face colour.
        HBRUSH back = (HBRUSH)SendToWindow(w.parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)hwnd);
        if (!back) back = SystemColourBrush(COLOR_BTNFACE);
        FillRect(dc, &r, back);
        if (type == SS_ICON && w.icon) DrawIcon(dc, 0, 0, w.icon);
        PaintText(dc, w, r);
        break;
    }
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (msg) {
    case STM_SETICON: {
        HICON old = w->icon;
        // Only the handle is stored. The previous icon is not destroyed here but returned, which
        // leaves it to the sender.
        w->icon = (HICON)wParam;
        // An icon control takes the size of its icon.
        if (GdiObject *o = FindObject(w->icon)) {
            if (o->image) {
                RECT r;
                GetWindowRect(hwnd, &r);
                SetWindowPos(hwnd, nullptr, 0, 0, o->image->width, o->image->height,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return (LRESULT)old;
    }
    case STM_GETICON: return (LRESULT)w->icon;
    case WM_SETTEXT: {
        // The default procedure stores the text first; the repaint asked for afterwards then draws
        // the new one.
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT: w->font = (HFONT)wParam; return 0;
    case WM_GETFONT: return (LRESULT)w->font;
    case WM_PAINT: Paint(hwnd, *w); return 0;
    // Paint fills the whole client area itself, so the erase step reports itself done and draws
    // nothing.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace w32
