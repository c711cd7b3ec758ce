// The active window and the keyboard focus, with the activation and focus
// messages in the platform's order.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {
namespace {

// Keeps one shared pair of handles, the active top-level window and the window with the keyboard
// focus, and sends the messages that go with a change. SetFocus activates the top-level window
// through ActivateWindow before it moves the focus. Each change is stored before its messages go
// out, so a window procedure that asks sees the new state. Those procedures may move the focus
// again or destroy windows, so the state is read again after sending.
struct FocusState {
    HWND active = nullptr;
    HWND focus = nullptr;
};

FocusState &State() {
    static FocusState state;
    return state;
}

void Forget() { State() = FocusState(); }

const bool registered = (RegisterReset(Forget), true);

void RecordFocus(HWND hwnd) {
    Record("focus", {Field("hwnd", HandleNumber(hwnd)), Field("id", (long long)GetDlgCtrlID(hwnd))});
}

void MarkFrame(HWND hwnd) {
    if (Window *w = FindWindowRecord(hwnd)) w->frameDirty = true;
}

}  // namespace

HWND FocusWindow() {
    (void)registered;
    FocusState &s = State();
    // A focused window whose record is gone is dropped at the next question, with no event and no
    // message.
    if (s.focus && !FindWindowRecord(s.focus)) s.focus = nullptr;
    return s.focus;
}

HWND ActiveWindowHandle() {
    FocusState &s = State();
    if (s.active && !FindWindowRecord(s.active)) s.active = nullptr;
    return s.active;
}

void ForgetFocusOf(HWND hwnd) {
    FocusState &s = State();
    // Losing a parent takes the focus from its children too. The window gets no WM_KILLFOCUS; only
    // the event with a null handle is written.
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
        s.focus = nullptr;
        RecordFocus(nullptr);
    }
    if (s.active == hwnd) s.active = nullptr;
}

void ActivateWindow(HWND hwnd) {
    HWND top = TopLevelOf(hwnd);
    if (!top) return;
    // The window is raised even when it is already active; only the messages are skipped then.
    BringToTop(top);
    FocusState &s = State();
    HWND old = ActiveWindowHandle();
    if (old == top) return;
    s.active = top;
    if (old) {
        MarkFrame(old);
        SendToWindow(old, WM_NCACTIVATE, FALSE, 0);
        SendToWindow(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), (LPARAM)top);
    }
    // The deactivation handlers may have activated another window or destroyed this one; going on
    // would tell the wrong window that it is active.
    if (s.active != top || !FindWindowRecord(top)) return;
    OfferPalette(top);
    if (s.active != top || !FindWindowRecord(top)) return;
    MarkFrame(top);
    SendToWindow(top, WM_NCACTIVATE, TRUE, 0);
    SendToWindow(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), (LPARAM)old);
}

}  // namespace w32

HWND WINAPI SetActiveWindow(HWND hwnd) {
    HWND old = w32::ActiveWindowHandle();
    if (!hwnd) {
        if (old) {
            w32::State().active = nullptr;
            w32::SendToWindow(old, WM_NCACTIVATE, FALSE, 0);
            w32::SendToWindow(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
        }
        return old;
    }
    w32::Window *w = w32::FindWindowRecord(hwnd);
    // A child window is refused here, while ActivateWindow itself would climb to its top-level
    // window.
    if (!w || !w32::IsTopLevel(*w)) return nullptr;
    w32::ActivateWindow(hwnd);
    return old;
}

HWND WINAPI GetActiveWindow(void) { return w32::ActiveWindowHandle(); }

HWND WINAPI SetFocus(HWND hwnd) {
    if (hwnd && !w32::FindWindowRecord(hwnd)) return nullptr;
    HWND old = w32::FocusWindow();
    if (old == hwnd) return old;
    // Focusing a window activates its top-level window first.
    if (hwnd) {
        HWND top = w32::TopLevelOf(hwnd);
        if (top != w32::ActiveWindowHandle()) w32::ActivateWindow(top);
        if (!w32::FindWindowRecord(hwnd)) return nullptr;
        // Activation may have moved the focus, so the window that is to lose it is looked up
        // afresh; if a handler already focused hwnd, nothing is left to send.
        old = w32::FocusWindow();
        if (old == hwnd) return old;
    }
    w32::State().focus = hwnd;
    w32::RecordFocus(hwnd);
    if (old) w32::SendToWindow(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    // The WM_KILLFOCUS handler may have set the focus elsewhere; hwnd is then not told that it has
    // it.
    if (hwnd && w32::FocusWindow() == hwnd) w32::SendToWindow(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND WINAPI GetFocus(void) { return w32::FocusWindow(); }
