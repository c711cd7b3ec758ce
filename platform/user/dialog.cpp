// Dialogs from templates: creation with WM_INITDIALOG before the call returns,
// the dialog window's procedure with the dialog manager's default handling, and
// the item functions.
#include "desktop/desktop.h"
#include "user/resources.h"
#include "user/window_state.h"

namespace w32 {
namespace {

// Rounds to the nearest whole number, halves away from zero: 7 * 6 / 4 is 10.5 and gives (42 + 2)
// / 4 = 11, and -7 gives -11. The product is taken in 64 bits so that it cannot overflow, and the
// denominator must be positive.
int MulDivRound(int value, int numerator, int denominator) {
    long long v = (long long)value * numerator;
    return (int)(v >= 0 ? (v + denominator / 2) / denominator : -((-v + denominator / 2) / denominator));
}

// Dialog units are quarters of baseX across and eighths of baseY down. The size is scaled apart
// from the position, so controls of equal size in the template stay equal in pixels wherever they
// stand.
RECT ToPixels(int x, int y, int cx, int cy, int baseX, int baseY) {
    int left = MulDivRound(x, baseX, 4), top = MulDivRound(y, baseY, 8);
    return RectOf(left, top, left + MulDivRound(cx, baseX, 4), top + MulDivRound(cy, baseY, 8));
}

// For these messages the dialog procedure's return value is itself the answer (a focus choice or a
// brush); for others it only says whether the message was handled.
bool IsSpecialResult(UINT msg) {
    return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
}

bool CanTakeFocus(const Window &w) {
    return (w.style & WS_TABSTOP) && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED);
}

void RecordDialog(HWND hwnd, const DialogTemplate &t, HWND owner) {
    Record("dialog",
           {Field("hwnd", HandleNumber(hwnd)), Field("template", t.name.Text()), Field("owner", HandleNumber(owner))});
}

// Where the focus goes when the dialog becomes active: the control that had it,
// else the first tab stop, else the dialog itself.
void RestoreFocus(HWND dialog) {
    Window *d = FindWindowRecord(dialog);
    if (!d || !d->dialog) return;
    HWND saved = d->dialog->savedFocus;
    HWND focus = GetFocus();
    // The saved control may have been destroyed or moved elsewhere since, so it counts only while
    // it is still inside the dialog.
    if (saved && IsChild(dialog, saved)) {
        SetFocus(saved);
    } else if (!(focus && IsChild(dialog, focus))) {
        HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        SetFocus(first ? first : dialog);
    }
}

void SetDefaultButton(HWND dialog, int id) {
    Window *d = FindWindowRecord(dialog);
    if (!d || !d->dialog) return;
    // The loop holds handles and looks each one up again, because the style messages can run code
    // that destroys a sibling and would leave a record pointer dangling.
    for (HWND h : Handles(ChildrenOf(dialog))) {
        Window *c = FindWindowRecord(h);
        if (!c || c->cls.kind != ControlKind::Button) continue;
        DWORD type = c->style & BS_TYPEMASK;
        if (type == BS_DEFPUSHBUTTON && c->id != id) SendToWindow(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (type == BS_PUSHBUTTON && c->id == id) SendToWindow(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
    // Looked up afresh, since the sends above may have destroyed the dialog. The id is kept even
    // when no push button has it.
    if ((d = FindWindowRecord(dialog)) && d->dialog) d->dialog->defId = id;
}

// The dialog manager's handling of what the dialog procedure leaves to it.
LRESULT DialogDefaults(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    switch (msg) {
    case WM_ERASEBKGND: {
        // The brush is asked for by message so that the dialog procedure can choose the
        // background; the button face colour is the fallback.
        HBRUSH brush = (HBRUSH)SendToWindow(hwnd, WM_CTLCOLORDLG, wParam, (LPARAM)hwnd);
        if (!brush) brush = SystemColourBrush(COLOR_BTNFACE);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect((HDC)wParam, &r, brush);
        return 1;
    }
    case WM_CLOSE: {
        // Closing is the Cancel button's click, unless that button is disabled.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Posted, not sent, so the command arrives after WM_CLOSE has returned. A dialog without a
        // Cancel button still gets it, with a null control handle.
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    case DM_GETDEFID: {
        int id = DefaultButtonId(hwnd);
        // The high word marks a valid id, which PressDefault tests; 0 means no default button, and
        // Enter then falls back to IDOK.
        return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: SetDefaultButton(hwnd, (int)wParam); return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            RestoreFocus(hwnd);
        } else if (w && w->dialog) {
            HWND focus = GetFocus();
            // Focus that lies outside the dialog leaves the earlier saved control in place.
            if (focus && IsChild(hwnd, focus)) w->dialog->savedFocus = focus;
        }
        return 0;
    case WM_SETFOCUS: RestoreFocus(hwnd); return 0;
    case WM_GETFONT: return w && w->dialog ? (LRESULT)w->dialog->font : 0;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means that wParam is the control's handle; otherwise wParam
        // is a direction, nonzero for the previous tab stop.
        HWND target = LOWORD(lParam) ? (HWND)wParam : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_NCDESTROY:
        if (w && w->dialog && w->dialog->font) {
            DeleteObject(w->dialog->font);
            // Cleared so that a later WM_GETFONT answers null and not a deleted font.
            w->dialog->font = nullptr;
        }
        return 0;
    case WM_INITDIALOG: return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

HWND CreateControl(HWND dialog, HINSTANCE instance, const ControlTemplate &c, const DialogTemplate &t, int baseX,
                   int baseY, HFONT font) {
    RECT r = ToPixels(c.x, c.y, c.cx, c.cy, baseX, baseY);
    // Ids of a DIALOG template are 16-bit words; DIALOGEX keeps 32 bits.
    LONG_PTR id = t.extended ? (LONG_PTR)c.id : (LONG_PTR)(c.id & 0xFFFF);
    // An icon control's picture comes from the template's image id or name, so it is created with
    // empty text and gets the icon by message below.
    bool icon = c.className == "Static" && (c.style & SS_TYPEMASK) == SS_ICON;
    HWND hwnd =
        CreateWindowExA(c.exStyle, c.className.c_str(), icon ? "" : c.text.c_str(), c.style, (int)r.left, (int)r.top,
                        (int)(r.right - r.left), (int)(r.bottom - r.top), dialog, (HMENU)id, instance, nullptr);
    // The caller decides whether a missing control ends the whole dialog.
    if (!hwnd) return nullptr;
    SendToWindow(hwnd, WM_SETFONT, (WPARAM)font, FALSE);
    if (icon) {
        HICON image = c.image.numeric ? LoadIconA(instance, MAKEINTRESOURCEA(c.image.id))
                                      : LoadIconA(instance, c.image.name.c_str());
        if (image) SendToWindow(hwnd, STM_SETICON, (WPARAM)image, 0);
    }
    return hwnd;
}

}  // namespace

// An id set by DM_SETDEFID wins over the button styles; without one, the first child styled as
// default push button counts. 0 means there is none.
int DefaultButtonId(HWND dialog) {
    Window *d = FindWindowRecord(dialog);
    if (!d || !d->dialog) return 0;
    if (d->dialog->defId) return d->dialog->defId;
    for (Window *c : ChildrenOf(dialog))
        if (c->cls.kind == ControlKind::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return (int)c->id;
    return 0;
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    // While CreateWindowExA is still running there is no dialog state yet, so creation messages
    // get the plain default handling.
    if (!w || !w->dialog) return DefWindowProcA(hwnd, msg, wParam, lParam);
    DLGPROC proc = w->dialog->proc;
    INT_PTR handled = proc ? proc(hwnd, msg, wParam, lParam) : 0;
    // The dialog procedure may have destroyed the window, so the old pointer must not be used
    // after the call.
    w = FindWindowRecord(hwnd);
    if (handled) {
        if (IsSpecialResult(msg) || !w || !w->dialog) return handled;
        // A nonzero return only means "handled"; the message's real result is the one stored in
        // the dialog state.
        return w->dialog->msgResult;
    }
    // FALSE from the dialog procedure asks for the default handling.
    if (!w) return 0;
    return DialogDefaults(hwnd, msg, wParam, lParam);
}

}  // namespace w32

using w32::FindWindowRecord;
using w32::Window;

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam) {
    const w32::DialogTemplate *t = w32::FindDialogTemplate(templateName);
    if (!t) {
        SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
        return nullptr;
    }
    int baseX, baseY;
    if (t->fontSize)
        w32::FontBaseUnits(t->fontFace, t->fontSize, baseX, baseY);
    else
        w32::FontBaseUnits("System", 10, baseX, baseY);
    DWORD style = t->style;
    DWORD exStyle = t->exStyle;
    // This must come before AdjustWindowRectEx, which needs the final extended style to work out
    // the border.
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    RECT client = w32::ToPixels(t->x, t->y, t->cx, t->cy, baseX, baseY);
    // The template gives the size of the client area; the frame is added around it.
    RECT frame = w32::RectOf(0, 0, client.right - client.left, client.bottom - client.top);
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The template's position is in the owner's client area unless it asks for the
    // screen.
    POINT at = {client.left, client.top};
    // With DS_ABSALIGN the position is already in screen coordinates, and a child's stays relative
    // to its parent.
    if (owner && !(style & DS_ABSALIGN) && !(style & WS_CHILD)) ClientToScreen(owner, &at);
    std::string className = t->className.empty() ? "#32770" : t->className;
    // Created hidden, so that the controls exist and WM_INITDIALOG has run before anything is
    // shown.
    HWND hwnd = CreateWindowExA(exStyle, className.c_str(), t->caption.c_str(), style & ~WS_VISIBLE, (int)at.x,
                                (int)at.y, (int)(frame.right - frame.left), (int)(frame.bottom - frame.top), owner,
                                nullptr, instance, nullptr);
    if (!hwnd) return nullptr;
    Window *w = FindWindowRecord(hwnd);
    w->proc = w32::DialogWindowProc;
    w->dialog = std::make_unique<w32::DialogState>();
    w->dialog->proc = dialogProc;
    w->dialog->templateName = t->name.Text();
    w->dialog->baseX = baseX;
    w->dialog->baseY = baseY;
    // The dialog state holds this font until WM_NCDESTROY deletes it, so the controls must not
    // delete it.
    w->dialog->font =
        t->fontSize ? w32::CreateTemplateFont(t->fontFace, t->fontSize) : (HFONT)GetStockObject(SYSTEM_FONT);
    w32::RecordDialog(hwnd, *t, w->owner);
    HFONT font = w->dialog->font;
    if (t->fontSize) w32::SendToWindow(hwnd, WM_SETFONT, (WPARAM)font, FALSE);
    for (const w32::ControlTemplate &c : t->controls) {
        // One control that fails takes the whole dialog down, unless the template has
        // DS_NOFAILCREATE.
        if (w32::CreateControl(hwnd, instance, c, *t, baseX, baseY, font) || (style & DS_NOFAILCREATE)) continue;
        DestroyWindow(hwnd);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // A nonzero answer asks for the focus to go to the first tab stop; zero means the procedure
    // has placed it itself. The procedure may also have destroyed that control, hence the lookup.
    if (w32::SendToWindow(hwnd, WM_INITDIALOG, (WPARAM)first, initParam) && first && FindWindowRecord(first))
        SetFocus(first);
    // A dialog that its procedure destroyed while it was being made is no dialog.
    w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    // Skipped when the procedure has already shown the dialog itself.
    if ((t->style & WS_VISIBLE) && !(w->style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOWNORMAL);
    // Showing the window sends messages too, and one of them may have destroyed it.
    return FindWindowRecord(hwnd) ? hwnd : nullptr;
}

// This calls the dialog procedure first, so a dialog procedure that passes its own message here
// would recurse without end.
LRESULT WINAPI DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return w32::DialogWindowProc(dialog, msg, wParam, lParam);
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    // When several children share an id, the first one found wins.
    for (Window *c : w32::ChildrenOf(dialog))
        if ((int)c->id == id) return c->hwnd;
    return nullptr;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    return w32::SendToWindow(item, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
    if (!text || maxCount <= 0) return 0;
    // Emptied before the lookup, so a missing item leaves an empty string and not old contents.
    text[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    return (UINT)w32::SendToWindow(item, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<Window *> kids = w32::ChildrenOf(dialog);
    std::vector<HWND> stops;
    for (Window *c : kids)
        if (w32::CanTakeFocus(*c)) stops.push_back(c->hwnd);
    if (stops.empty()) return nullptr;
    if (!control) return previous ? stops.back() : stops.front();
    // Walk the controls in template order from the given one, wrapping round.
    size_t n = kids.size(), start = n;
    for (size_t i = 0; i < n; i++)
        if (kids[i]->hwnd == control) start = i;
    if (start == n) return previous ? stops.back() : stops.front();
    for (size_t step = 1; step <= n; step++) {
        // Adding n keeps the unsigned index from going below zero: from 0 backwards among 5
        // controls it gives (0 + 5 - 1) % 5 = 4. The last step comes back to the start, so a lone
        // tab stop finds itself.
        size_t i = previous ? (start + n - step) % n : (start + step) % n;
        if (w32::CanTakeFocus(*kids[i])) return kids[i]->hwnd;
    }
    return control;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    Window *w = FindWindowRecord(dialog);
    if (!w || !w->dialog || !rect) return FALSE;
    int bx = w->dialog->baseX, by = w->dialog->baseY;
    // Each edge is scaled by itself, unlike in ToPixels, so a width can differ by a pixel: with a
    // base of 6, units 1 to 2 become pixels 2 to 3, while a width of 1 unit alone becomes 2.
    rect->left = w32::MulDivRound(rect->left, bx, 4);
    rect->right = w32::MulDivRound(rect->right, bx, 4);
    rect->top = w32::MulDivRound(rect->top, by, 8);
    rect->bottom = w32::MulDivRound(rect->bottom, by, 8);
    return TRUE;
}

// A fixed 8 by 16, whatever font a dialog has; MapDialogRect uses the dialog's own units.
LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }
