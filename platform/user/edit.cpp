// The standard edit class: single- and multi-line, read-only, with the user's
// text limit (EM_LIMITTEXT) and, without auto-scrolling, no more typed text than
// the field shows.
#include "desktop/desktop.h"
#include "user/window_state.h"

#include <string>

namespace w32 {
namespace {

constexpr UINT kDefaultLimit = 32767;
constexpr int kMargin = 1;  // pixels left and right of the text

bool Multiline(const Window &w) { return (w.style & ES_MULTILINE) != 0; }

void Notify(Window &w, WORD code) { SendToWindow(w.parent, WM_COMMAND, MAKEWPARAM((WORD)w.id, code), (LPARAM)w.hwnd); }

void Changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    Window *w = FindWindowRecord(hwnd);
    if (!w) return;
    Notify(*w, EN_UPDATE);
    if ((w = FindWindowRecord(hwnd))) Notify(*w, EN_CHANGE);
}

// The characters that a single-line field without auto-scrolling can show, by the
// average character width of its font.
size_t VisibleCharacters(const Window &w) {
    int baseX, baseY;
    FontBaseUnits(w.font, baseX, baseY);
    RECT r;
    GetClientRect(w.hwnd, &r);
    int room = (int)(r.right - r.left) - 2 * kMargin;
    return room > 0 && baseX > 0 ? (size_t)(room / baseX) : 0;
}

// What the field accepts of a typed text, cut to its limits; `note` says why
// something was left out.
std::string Accepted(const Window &w, const std::string &typed, std::string &note) {
    std::string t;
    for (char c : typed) {
        if (c == '\r') continue;
        if (c == '\n') {
            if (Multiline(w)) t += "\r\n";
            continue;
        }
        if ((w.style & ES_NUMBER) && (c < '0' || c > '9')) continue;
        if (w.style & ES_UPPERCASE) c = UpperAnsi(c);
        if ((w.style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        t += c;
    }
    size_t limit = w.textLimit;
    if (!Multiline(w) && !(w.style & ES_AUTOHSCROLL)) {
        size_t visible = VisibleCharacters(w);
        if (visible < limit) limit = visible;
    }
    if (t.size() > limit) {
        t.resize(limit);
        note = "cut to " + std::to_string(limit) + " characters";
    }
    return t;
}

// The text from its first line and column: a single line centred in the
// height; several lines from the top, broken between words unless the field
// scrolls sideways. A password field shows asterisks.
void PaintText(HDC dc, const Window &w, RECT r) {
    if (w.text.empty()) return;
    HGDIOBJ old = w.font ? SelectObject(dc, w.font) : nullptr;
    if (w.style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    std::string shown = (w.style & ES_PASSWORD) ? std::string(w.text.size(), '*') : w.text;
    RECT text = RectOf(r.left + 2, r.top + 1, r.right - 1, r.bottom);
    UINT format = DT_NOPREFIX | DT_EXPANDTABS;
    if (!Multiline(w)) {
        format |= DT_SINGLELINE | DT_VCENTER;
        text.top = r.top;
        if (w.style & ES_CENTER)
            format |= DT_CENTER;
        else if (w.style & ES_RIGHT)
            format |= DT_RIGHT;
    } else if (!(w.style & (WS_HSCROLL | ES_AUTOHSCROLL))) {
        format |= DT_WORDBREAK;
    }
    DrawTextA(dc, shown.c_str(), (int)shown.size(), &text, format);
    if (old) SelectObject(dc, old);
}

void Paint(HWND hwnd, Window &w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    bool grey = (w.style & (ES_READONLY | WS_DISABLED)) != 0;
    HWND owner = w.parent;
    HBRUSH back = (HBRUSH)SendToWindow(owner, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)hwnd);
    if (!back) back = SystemColourBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(dc, &r, back);
    PaintText(dc, w, r);
    EndPaint(hwnd, &ps);
}

void TypeCharacter(HWND hwnd, Window &w, char c) {
    if (w.style & ES_READONLY) return;
    if (c == 0x08) {
        if (w.text.empty()) return;
        w.text.pop_back();
    } else if ((unsigned char)c >= 0x20) {
        std::string note;
        std::string next = Accepted(w, w.text + c, note);
        if (next == w.text) return;
        w.text = next;
    } else {
        return;
    }
    w.modified = true;
    Changed(hwnd);
}

}  // namespace

bool TypeIntoEdit(HWND edit, const std::string &text, std::string &result) {
    Window *w = FindWindowRecord(edit);
    if (!w) return false;
    if (w->style & ES_READONLY) {
        result = "read-only";
        return false;
    }
    std::string note;
    w->text = Accepted(*w, text, note);
    w->modified = true;
    result = note.empty() ? "typed" : note;
    Changed(edit);
    return true;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CREATE: w->textLimit = kDefaultLimit; return 0;
    case WM_SETTEXT: {
        DefWindowProcA(hwnd, msg, wParam, lParam);
        // A program's text is not held to the user's limit; a single-line field
        // reports the change.
        w->frameDirty = true;  // the scroll bars follow the text
        if (Multiline(*w))
            InvalidateRect(hwnd, nullptr, TRUE);
        else
            Changed(hwnd);
        return TRUE;
    }
    case WM_CHAR: TypeCharacter(hwnd, *w, (char)wParam); return 0;
    case EM_LIMITTEXT: w->textLimit = wParam ? (UINT)wParam : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return (LRESULT)w->textLimit;
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_GETMODIFY: return w->modified;
    case EM_SETMODIFY: w->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: {
        LRESULT lines = 1;
        for (char c : w->text)
            if (c == '\n') lines++;
        return lines;
    }
    case EM_GETSEL: return MAKELONG(w->text.size(), w->text.size());
    case EM_SETSEL: return 0;
    case EM_REPLACESEL: {
        if (!lParam) return 0;
        w->text += (const char *)lParam;
        Changed(hwnd);
        return 0;
    }
    case kTypeMessage: {
        const std::string *text = TypedText(wParam);
        if (!text) return 0;
        std::string result;
        TypeIntoEdit(hwnd, *text, result);
        Record("user", {Field("action", "type"), Field("hwnd", HandleNumber(hwnd)), Field("id", (long long)w->id),
                        Field("text", *text), Field("result", result)});
        return 0;
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multiline(*w) && (w->style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS: Notify(*w, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(*w, EN_KILLFOCUS); return 0;
    case WM_SETFONT: w->font = (HFONT)wParam; return 0;
    case WM_GETFONT: return (LRESULT)w->font;
    case WM_PAINT: Paint(hwnd, *w); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace w32
