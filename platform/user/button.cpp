// The standard button class: push buttons, check boxes and group boxes. A click
// is the mouse press and release; a disabled button takes no click.
#include "desktop/desktop.h"
#include "user/draw_3d.h"
#include "user/window_state.h"

namespace w32 {
namespace {

// ButtonProc handles the messages of a button and keeps its state (check, pressed, style, font) in
// the window record. A press sets the pressed flag, and the release clears it and goes through
// Clicked, which updates an automatic check, asks for a repaint and sends WM_COMMAND to the
// parent. Painting happens on WM_PAINT, where Paint chooses the group, push or check drawing from
// the type bits. DrawPushButton takes all its state as arguments, so it can also draw a button
// that has no window.
DWORD TypeOf(const Window &w) { return w.style & BS_TYPEMASK; }

bool IsPush(const Window &w) { return TypeOf(w) == BS_PUSHBUTTON || TypeOf(w) == BS_DEFPUSHBUTTON; }

void Notify(Window &w, WORD code) { SendToWindow(w.parent, WM_COMMAND, MAKEWPARAM((WORD)w.id, code), (LPARAM)w.hwnd); }

// Mouse and space bar both end here, so the disabled test also covers a button that was disabled
// between press and release. Types without AUTO keep their check, which the program changes with
// BM_SETCHECK.
void Clicked(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    if (!w || (w->style & WS_DISABLED)) return;
    DWORD type = TypeOf(*w);
    if (type == BS_AUTOCHECKBOX) w->check = w->check ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) w->check = BST_CHECKED;
    // The check is already updated at this point, so a parent that asks for BM_GETCHECK while
    // handling BN_CLICKED gets the new state.
    InvalidateRect(hwnd, nullptr, TRUE);
    // This stays last: the parent's handler may close the dialog, and the record must not be used
    // after that.
    Notify(*w, BN_CLICKED);
}

// A text in a font: etched grey when disabled.
void PaintLabel(HDC dc, const std::string &text, HFONT font, bool disabled, RECT r, UINT format) {
    // Without a font the DC's current one is used, and old stays null so nothing is restored.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    if (disabled) {
        // The light copy lies one pixel down and right and is drawn first, so that the grey text
        // covers it where they overlap.
        RECT shadow = RectOf(r.left + 1, r.top + 1, r.right + 1, r.bottom + 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text.c_str(), (int)text.size(), &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawTextA(dc, text.c_str(), (int)text.size(), &r, format);
    if (old) SelectObject(dc, old);
}

void PaintLabel(HDC dc, const Window &w, RECT r, UINT format) {
    PaintLabel(dc, w.text, w.font, (w.style & WS_DISABLED) != 0, r, format);
}

// A check box or radio button: the 13-pixel box or circle at the left, checked
// or not, and the text beside it.
void PaintCheck(HDC dc, const Window &w, RECT r) {
    // Centres the box vertically: in a control 20 pixels high it starts at 3 and ends at 16.
    int top = (r.top + r.bottom - 13) / 2;
    RECT box = RectOf(r.left, top, r.left + 13, top + 13);
    bool radio = TypeOf(w) == BS_RADIOBUTTON || TypeOf(w) == BS_AUTORADIOBUTTON;
    // The fill is inset by two pixels on each side, leaving that border to the sunken edge.
    FillSolid(dc, RectOf(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2),
              GetSysColor((w.style & WS_DISABLED) ? COLOR_BTNFACE : COLOR_WINDOW));
    SunkenEdge(dc, box);
    // Only BST_CHECKED draws a mark; another value leaves the box empty. The radio mark is a
    // 3-pixel square with 5 pixels on either side of it.
    if (w.check == BST_CHECKED) {
        COLORREF mark = GetSysColor((w.style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        if (radio)
            FillSolid(dc, RectOf(box.left + 5, box.top + 5, box.left + 8, box.top + 8), mark);
        else
            DrawCheckMark(dc, box, mark);
    }
    RECT label = RectOf(r.left + 17, r.top, r.right, r.bottom);
    PaintLabel(dc, w, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() == w.hwnd) {
        SIZE extent = {0, 0};
        // Measured in the label's own font, so that the focus rectangle fits the text and not the
        // whole control.
        HGDIOBJ old = w.font ? SelectObject(dc, w.font) : nullptr;
        GetTextExtentPoint32A(dc, w.text.c_str(), (int)w.text.size(), &extent);
        if (old) SelectObject(dc, old);
        int y = (r.top + r.bottom - extent.cy) / 2;
        RECT focus = RectOf(label.left - 1, y - 1, label.left + extent.cx + 1, y + extent.cy + 1);
        DrawFocusRect(dc, &focus);
    }
}

// A group box: an etched frame around the group, its text at the top left
// breaking the frame.
void PaintGroup(HDC dc, const Window &w, RECT r) {
    HGDIOBJ old = w.font ? SelectObject(dc, w.font) : nullptr;
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, w.text.c_str(), (int)w.text.size(), &extent);
    if (old) SelectObject(dc, old);
    // The frame's top line runs through the middle of the text: a text 13 high puts it 6 below the
    // top.
    int top = r.top + extent.cy / 2;
    // One pixel is kept free at the right and bottom for the light frame, which is the same
    // rectangle moved by (1, 1).
    RECT frame = RectOf(r.left, top, r.right - 1, r.bottom - 1);
    Edge(dc, frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    Edge(dc, RectOf(frame.left + 1, frame.top + 1, frame.right + 1, frame.bottom + 1), GetSysColor(COLOR_BTNHIGHLIGHT),
         GetSysColor(COLOR_BTNHIGHLIGHT));
    // Without a text the top line stays unbroken.
    if (w.text.empty()) return;
    // The cleared strip is 4 pixels wider than the text, which starts 2 in, so the frame stops 2
    // pixels short of it on both sides.
    RECT label = RectOf(r.left + 8, r.top, r.left + 8 + extent.cx + 4, r.top + extent.cy);
    FillSolid(dc, label, GetSysColor(COLOR_BTNFACE));
    label.left += 2;
    PaintLabel(dc, w, label, DT_LEFT | DT_SINGLELINE);
}

void Paint(HWND hwnd, Window &w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // The parent may supply the background brush; a null answer falls back to the system's face
    // colour.
    HBRUSH face = (HBRUSH)SendToWindow(w.parent, WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)hwnd);
    if (!face) face = SystemColourBrush(COLOR_BTNFACE);
    // A group box does not fill its area, as that would paint over what is drawn inside the group.
    if (TypeOf(w) == BS_GROUPBOX) {
        PaintGroup(dc, w, r);
    } else {
        FillRect(dc, &r, face);
        if (IsPush(w))
            DrawPushButton(dc, r, w.text, w.font, TypeOf(w) == BS_DEFPUSHBUTTON, GetFocus() == hwnd, w.pressed,
                           (w.style & WS_DISABLED) != 0);
        else
            PaintCheck(dc, w, r);
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

void DrawPushButton(HDC dc, RECT r, const std::string &text, HFONT font, bool isDefault, bool focused, bool pressed,
                    bool disabled) {
    // The black frame takes one pixel from each side, so a default button of 75 x 23 has a face of
    // 73 x 21.
    if (isDefault) {
        FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        r = RectOf(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    RaisedFace(dc, r, pressed);
    RECT label = r;
    // Only the label moves when pressed; the focus rectangle below is computed from r and stays in
    // place.
    if (pressed) OffsetRect(&label, 1, 1);
    PaintLabel(dc, text, font, disabled, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) {
        RECT focus = RectOf(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
        DrawFocusRect(dc, &focus);
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (!(w->style & WS_DISABLED)) w->pressed = true;
        return 0;
    // A release without a press before it is ignored. The flag is cleared before Clicked, so the
    // parent's handler already finds the button released.
    case WM_LBUTTONUP:
        if (!w->pressed) return 0;
        w->pressed = false;
        Clicked(hwnd);
        return 0;
    // Going through the mouse messages applies the same rules: a disabled button does not become
    // pressed by this.
    case BM_CLICK:
        SendToWindow(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendToWindow(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    // The space bar acts on release and does not use the pressed flag.
    case WM_KEYUP:
        if (wParam == VK_SPACE) Clicked(hwnd);
        return 0;
    case BM_GETCHECK: return w->check;
    case BM_SETCHECK:
        // Setting the check from the program sends no notification to the parent.
        w->check = (int)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // The check value shares the result with the flags: checked (1) with the focus (8) gives 9.
    case BM_GETSTATE: return w->check | (w->pressed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTYLE:
        // Only the type bits are replaced, so WS_DISABLED and the other style bits survive. The
        // new type takes effect with the next click or paint.
        w->style = (w->style & ~BS_TYPEMASK) | ((DWORD)wParam & BS_TYPEMASK);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // The dialog code uses these answers to move the default frame between push buttons and to
    // treat a group box as static text.
    case WM_GETDLGCODE:
        if (TypeOf(*w) == BS_GROUPBOX) return DLGC_STATIC;
        if (TypeOf(*w) == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (TypeOf(*w) == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (TypeOf(*w) == BS_RADIOBUTTON || TypeOf(*w) == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case WM_SETFONT: w->font = (HFONT)wParam; return 0;
    case WM_GETFONT: return (LRESULT)w->font;
    // The focus rectangle depends on GetFocus at paint time, so gaining or losing the focus needs
    // a repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: Paint(hwnd, *w); return 0;
    // Reports the background as done, because Paint fills it itself.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace w32
