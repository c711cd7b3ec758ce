// The standard button class: push buttons, check boxes and group boxes. A click
// is the mouse press and release; a disabled button takes no click.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {
namespace {

DWORD TypeOf(const Window &w) { return w.style & BS_TYPEMASK; }

bool IsPush(const Window &w) { return TypeOf(w) == BS_PUSHBUTTON || TypeOf(w) == BS_DEFPUSHBUTTON; }

void Notify(Window &w, WORD code) { SendToWindow(w.parent, WM_COMMAND, MAKEWPARAM((WORD)w.id, code), (LPARAM)w.hwnd); }

void Clicked(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    if (!w || (w->style & WS_DISABLED)) return;
    DWORD type = TypeOf(*w);
    if (type == BS_AUTOCHECKBOX) w->check = w->check ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) w->check = BST_CHECKED;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(*w, BN_CLICKED);
}

void Paint(HWND hwnd, Window &w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH face = (HBRUSH)SendToWindow(w.parent, WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)hwnd);
    if (!face) face = SystemColourBrush(COLOR_BTNFACE);
    if (TypeOf(w) == BS_GROUPBOX) {
        FrameRect(dc, &r, SystemColourBrush(COLOR_BTNSHADOW));
    } else {
        FillRect(dc, &r, face);
        if (IsPush(w)) {
            FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
            if (TypeOf(w) == BS_DEFPUSHBUTTON) {
                RECT inner = RectOf(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
                FrameRect(dc, &inner, (HBRUSH)GetStockObject(BLACK_BRUSH));
            }
        }
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (!(w->style & WS_DISABLED)) w->pressed = true;
        return 0;
    case WM_LBUTTONUP:
        if (!w->pressed) return 0;
        w->pressed = false;
        Clicked(hwnd);
        return 0;
    case BM_CLICK:
        SendToWindow(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendToWindow(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) Clicked(hwnd);
        return 0;
    case BM_GETCHECK: return w->check;
    case BM_SETCHECK:
        w->check = (int)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_GETSTATE: return w->check | (w->pressed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTYLE:
        w->style = (w->style & ~BS_TYPEMASK) | ((DWORD)wParam & BS_TYPEMASK);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        if (TypeOf(*w) == BS_GROUPBOX) return DLGC_STATIC;
        if (TypeOf(*w) == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (TypeOf(*w) == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (TypeOf(*w) == BS_RADIOBUTTON || TypeOf(*w) == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case WM_SETFONT: w->font = (HFONT)wParam; return 0;
    case WM_GETFONT: return (LRESULT)w->font;
    case WM_PAINT: Paint(hwnd, *w); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace w32
