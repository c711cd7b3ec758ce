// The dialog manager's keyboard interface for modeless dialogs: Enter is the
// default button's command, Escape is IDCANCEL, Tab moves the focus; every other
// message of the dialog's windows is dispatched.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {
namespace {

bool IsPushButton(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    if (!w || w->cls.kind != ControlKind::Button) return false;
    DWORD type = w->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// A command for a button of the dialog, as a click on it would make it; a
// disabled button beeps instead.
void PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendToWindow(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

// Enter presses the push button that has the focus, else the default button,
// else IDOK.
void PressDefault(HWND dialog, HWND focus) {
    if (focus && IsPushButton(focus)) {
        PressButton(dialog, GetDlgCtrlID(focus));
        return;
    }
    LRESULT def = SendToWindow(dialog, DM_GETDEFID, 0, 0);
    PressButton(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

}  // namespace
}  // namespace w32

BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || !w32::FindWindowRecord(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        LRESULT code = w32::SendToWindow(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
        switch (msg->wParam) {
        case VK_RETURN:
            if (code & DLGC_WANTALLKEYS) break;
            w32::PressDefault(dialog, msg->hwnd);
            return TRUE;
        case VK_ESCAPE: w32::PressButton(dialog, IDCANCEL); return TRUE;
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), FALSE)) SetFocus(next);
            return TRUE;
        default: break;
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
