// List boxes and combo boxes: the list of strings they share (sorted lists keep
// the platform's case-insensitive order), the combo box's edit field, and their
// messages.
#include "desktop/desktop.h"
#include "user/draw_3d.h"
#include "user/window_state.h"

#include <algorithm>

#include <cstring>

namespace w32 {
namespace {

// Runs list boxes and combo boxes on one shared list engine. Each window procedure first
// translates its message to a ListOp; if there is one, RunListOp carries it out on the window's
// own ListItems and the procedure repaints where needed. Other messages go through a second switch
// and end in DefWindowProcA. A combo box may also own a child edit field, which then holds its
// text, takes its focus and font, and has its notifications passed on under the combo box's id.
// Painting reads the same list and the focus.
constexpr int kComboEditId = 1001;
// With a client area of this height, the 3 pixels kept free above and below leave 15 for the edit
// field.
constexpr int kClosedHeight = 21;

// The LB_ and CB_ messages have different numbers but the same meaning, so both are mapped to
// these values. None means the message is not a list operation and goes on to the window
// procedure's own switch.
enum class ListOp {
    None,
    Add,
    Insert,
    Delete,
    Count,
    GetText,
    GetTextLen,
    Find,
    FindExact,
    SetCurrent,
    GetCurrent,
    Reset,
    Select,
    GetData,
    SetData
};

ListOp ListBoxOp(UINT msg) {
    switch (msg) {
    case LB_ADDSTRING: return ListOp::Add;
    case LB_INSERTSTRING: return ListOp::Insert;
    case LB_DELETESTRING: return ListOp::Delete;
    case LB_GETCOUNT: return ListOp::Count;
    case LB_GETTEXT: return ListOp::GetText;
    case LB_GETTEXTLEN: return ListOp::GetTextLen;
    case LB_FINDSTRING: return ListOp::Find;
    case LB_FINDSTRINGEXACT: return ListOp::FindExact;
    case LB_SETCURSEL: return ListOp::SetCurrent;
    case LB_GETCURSEL: return ListOp::GetCurrent;
    case LB_RESETCONTENT: return ListOp::Reset;
    case LB_SELECTSTRING: return ListOp::Select;
    case LB_GETITEMDATA: return ListOp::GetData;
    case LB_SETITEMDATA: return ListOp::SetData;
    default: return ListOp::None;
    }
}

ListOp ComboOp(UINT msg) {
    switch (msg) {
    case CB_ADDSTRING: return ListOp::Add;
    case CB_INSERTSTRING: return ListOp::Insert;
    case CB_DELETESTRING: return ListOp::Delete;
    case CB_GETCOUNT: return ListOp::Count;
    case CB_GETLBTEXT: return ListOp::GetText;
    case CB_GETLBTEXTLEN: return ListOp::GetTextLen;
    case CB_FINDSTRING: return ListOp::Find;
    case CB_FINDSTRINGEXACT: return ListOp::FindExact;
    case CB_SETCURSEL: return ListOp::SetCurrent;
    case CB_GETCURSEL: return ListOp::GetCurrent;
    case CB_RESETCONTENT: return ListOp::Reset;
    case CB_SELECTSTRING: return ListOp::Select;
    case CB_GETITEMDATA: return ListOp::GetData;
    case CB_SETITEMDATA: return ListOp::SetData;
    default: return ListOp::None;
    }
}

// An empty prefix matches every item. The length test comes first so that item[i] stays inside the
// string.
bool StartsWithNoCase(const std::string &item, const std::string &prefix) {
    if (prefix.size() > item.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++)
        if (UpperAnsi(item[i]) != UpperAnsi(prefix[i])) return false;
    return true;
}

// The first matching item after `start` (-1: from the top), wrapping round.
LRESULT FindItem(const ListItems &list, WPARAM start, const char *text, bool exact) {
    // An empty list must leave here, since its size is the divisor of the remainder below.
    if (!text || list.text.empty()) return LB_ERR;
    int n = (int)list.text.size();
    int from = (int)(INT_PTR)start;
    // A start outside the list counts as -1, so the search begins at item 0 instead of failing.
    if (from < -1 || from >= n) from = -1;
    for (int step = 1; step <= n; step++) {
        // With 3 items and start 1 the order is 2, 0, 1: the start item itself is tried last, so
        // it is found again when it is the only match. With start -1 the order is 0, 1, 2.
        int i = (from + step) % n;
        bool match =
            exact ? lstrcmpiA(list.text[(size_t)i].c_str(), text) == 0 : StartsWithNoCase(list.text[(size_t)i], text);
        if (match) return i;
    }
    return LB_ERR;
}

// Carries out one operation for either kind of control. LB_ERR and LB_OKAY can serve combo boxes
// as well because CB_ERR and CB_OKAY have the same values, -1 and 0. The text and data vectors
// must keep the same length and order, and current must be -1 or a valid index, so each change to
// the list adjusts all three.
LRESULT RunListOp(ListItems &list, ListOp op, bool sorted, WPARAM wParam, LPARAM lParam) {
    int n = (int)list.text.size();
    // For some operations wParam is no index: Add ignores it and the searches take it as the start
    // item. The cast by way of INT_PTR turns (WPARAM)-1 into -1.
    int index = (int)(INT_PTR)wParam;
    switch (op) {
    case ListOp::Add:
    case ListOp::Insert: {
        if (!lParam) return LB_ERR;
        std::string text = (const char *)lParam;
        size_t at;
        // Only Add respects the sort order; Insert puts the string where the caller says, even in
        // a sorted list. Strings that compare equal are passed over, so adding "b" to "a", "B",
        // "c" gives index 2, behind "B".
        if (op == ListOp::Add && sorted) {
            // A new string goes before the first one that sorts after it.
            at = 0;
            while (at < list.text.size() && lstrcmpiA(list.text[at].c_str(), text.c_str()) <= 0) at++;
        } else if (op == ListOp::Add || index == -1) {
            at = list.text.size();
        } else {
            // An index equal to the count is allowed and appends.
            if (index < 0 || index > n) return LB_ERR;
            at = (size_t)index;
        }
        list.text.insert(list.text.begin() + (long)at, text);
        // The new item's data starts at 0 until SetData changes it.
        list.data.insert(list.data.begin() + (long)at, 0);
        // The selection stays with its item, not with its number: with item 2 selected, an
        // insertion at 2 makes it 3. A current of -1 is below any position and stays.
        if (list.current >= (int)at) list.current++;
        return (LRESULT)at;
    }
    case ListOp::Delete:
        if (index < 0 || index >= n) return LB_ERR;
        list.text.erase(list.text.begin() + index);
        list.data.erase(list.data.begin() + index);
        // Deleting the selected item leaves no selection. Deleting an earlier one moves the number
        // down with its item, so 3 becomes 2 when item 1 goes.
        if (list.current == index)
            list.current = -1;
        else if (list.current > index)
            list.current--;
        // The result is the number of items left; n was taken before the deletion.
        return n - 1;
    case ListOp::Count: return n;
    case ListOp::GetText:
        // The platform copies the whole item: the caller's buffer must hold it.
        if (index < 0 || index >= n || !lParam) return LB_ERR;
        // The terminating null is copied as well, but the returned length leaves it out, so the
        // buffer needs one byte more than GetTextLen reports.
        memcpy((char *)lParam, list.text[(size_t)index].c_str(), list.text[(size_t)index].size() + 1);
        return (LRESULT)list.text[(size_t)index].size();
    case ListOp::GetTextLen:
        if (index < 0 || index >= n) return LB_ERR;
        return (LRESULT)list.text[(size_t)index].size();
    case ListOp::Find: return FindItem(list, wParam, (const char *)lParam, false);
    case ListOp::FindExact: return FindItem(list, wParam, (const char *)lParam, true);
    case ListOp::SetCurrent:
        // An index of -1 is a valid request to clear the selection, though it also answers LB_ERR.
        // Any other index out of range clears the selection too.
        if (index < -1 || index >= n) {
            list.current = -1;
            return LB_ERR;
        }
        list.current = index;
        return index == -1 ? LB_ERR : index;
    case ListOp::GetCurrent: return list.current;
    case ListOp::Reset: list = ListItems(); return LB_OKAY;
    case ListOp::Select: {
        LRESULT found = FindItem(list, wParam, (const char *)lParam, false);
        // A failed search leaves the old selection in place, unlike a failed SetCurrent.
        if (found != LB_ERR) list.current = (int)found;
        return found;
    }
    case ListOp::GetData:
        if (index < 0 || index >= n) return LB_ERR;
        // An item whose stored value is -1 cannot be told from a bad index by this result alone.
        return list.data[(size_t)index];
    case ListOp::SetData:
        if (index < 0 || index >= n) return LB_ERR;
        list.data[(size_t)index] = lParam;
        return LB_OKAY;
    default: return 0;
    }
}

// The two low style bits are one number, not two flags: CBS_DROPDOWNLIST is 3, CBS_SIMPLE 1 and
// CBS_DROPDOWN 2. Testing a single bit would mix them up.
bool HasEdit(const Window &w) { return (w.style & 3) != CBS_DROPDOWNLIST; }

// One item's line: its text from 2 pixels in, the selected item in the
// highlight colours.
void PaintItem(HDC dc, const std::string &text, RECT line, bool selected, bool focused) {
    FillSolid(dc, line, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT r = RectOf(line.left + 2, line.top, line.right, line.bottom);
    // DT_NOPREFIX shows an "&" in an item as it is, instead of underlining the next letter.
    DrawTextA(dc, text.c_str(), (int)text.size(), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (focused) DrawFocusRect(dc, &line);
}

// A list box: its items one per line of the font from the top.
void PaintList(HWND hwnd, Window &w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, SystemColourBrush(COLOR_WINDOW));
    HGDIOBJ old = w.font ? SelectObject(dc, w.font) : nullptr;
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // At least 1, because with a height of 0 no line would ever reach the bottom and the loop
    // would run through the whole list.
    int height = std::max(1, (int)tm.tmHeight);
    // Stops at the first line that would begin below the client area. With a height of 13 and a
    // bottom of 40, items 0 to 3 are drawn, the last one (39 to 52) cut off.
    for (size_t i = 0; i < w.list.text.size() && (int)i * height < r.bottom; i++) {
        bool current = (int)i == w.list.current;
        RECT line = RectOf(0, (LONG)i * height, r.right, (LONG)(i + 1) * height);
        PaintItem(dc, w.list.text[i], line, current, current && GetFocus() == hwnd);
    }
    // The font that was in the DC goes back before EndPaint; with no font of its own, the window
    // draws in the DC's font and nothing is restored.
    if (old) SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// A closed drop-down combo box: a sunken field with the arrow button at its
// right; a drop-down list shows the chosen item (highlighted while it has the
// focus), a drop-down combo box's own edit field covers the rest.
void PaintCombo(HWND hwnd, Window &w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, SystemColourBrush(COLOR_WINDOW));
    SunkenEdge(dc, r);
    int button = GetSystemMetrics(SM_CXVSCROLL);
    // In a client area 100 wide, a 16 pixel button spans 82 to 98, inside the 2 pixels left for
    // the sunken edge.
    RECT arrow = RectOf(r.right - 2 - button, r.top + 2, r.right - 2, r.bottom - 2);
    RaisedFace(dc, arrow, false);
    DrawArrow(dc, arrow, Arrow::Down, GetSysColor((w.style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // With an edit field the text is that child's to paint. The range test leaves the field blank
    // when nothing is selected.
    if (!HasEdit(w) && w.list.current >= 0 && w.list.current < (int)w.list.text.size()) {
        HGDIOBJ old = w.font ? SelectObject(dc, w.font) : nullptr;
        bool focused = GetFocus() == hwnd;
        // The same 3 pixel inset as the edit field in CreateComboEdit: at a width of 100 it runs
        // from 3 to 81, one pixel short of the arrow button.
        RECT field = RectOf(r.left + 3, r.top + 3, arrow.left - 1, r.bottom - 3);
        PaintItem(dc, w.list.text[(size_t)w.list.current], field, focused, focused);
        if (old) SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

// Sends the combo box's own id and handle, so the parent does not see the edit field's
// kComboEditId.
void NotifyParent(Window &w, WORD code) {
    SendToWindow(w.parent, WM_COMMAND, MAKEWPARAM((WORD)w.id, code), (LPARAM)w.hwnd);
}

// Needs the window's final size, since the edit field is measured from the client area; WM_CREATE
// therefore sets the closed height first. A drop-down list gets no edit field, and its comboEdit
// stays unset here.
void CreateComboEdit(Window &w) {
    if (!HasEdit(w)) return;
    RECT r;
    GetClientRect(w.hwnd, &r);
    int button = GetSystemMetrics(SM_CXVSCROLL);
    DWORD style = WS_CHILD | WS_VISIBLE | ((w.style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    if (w.style & CBS_UPPERCASE) style |= ES_UPPERCASE;
    // The third and fourth numbers are a width and a height, not edges: a client area 100 wide
    // gives 100 - 16 - 6 = 78, so the field ends at 81.
    HWND edit = CreateWindowExA(0, "Edit", "", style, 3, 3, (int)r.right - button - 6, (int)r.bottom - 6, w.hwnd,
                                (HMENU)(INT_PTR)kComboEditId, w.instance, nullptr);
    if (Window *c = FindWindowRecord(w.hwnd)) c->comboEdit = edit;
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    ListOp op = ListBoxOp(msg);
    if (op != ListOp::None) {
        LRESULT r = RunListOp(w->list, op, (w->style & LBS_SORT) != 0, wParam, lParam);
        // These operations can change what is shown, so the list is repainted, even if the
        // operation failed. SetData is left out because item data is not drawn.
        if (op == ListOp::Add || op == ListOp::Insert || op == ListOp::Delete || op == ListOp::Reset ||
            op == ListOp::SetCurrent || op == ListOp::Select) {
            InvalidateRect(hwnd, nullptr, TRUE);
            // The record is looked up again by handle instead of relying on the pointer from
            // before InvalidateRect.
            if (Window *again = FindWindowRecord(hwnd)) again->frameDirty = true;  // the scroll bar
        }
        return r;
    }
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT: w->font = (HFONT)wParam; return 0;
    case WM_GETFONT: return (LRESULT)w->font;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: PaintList(hwnd, *w); return 0;
    // PaintList fills the whole client area itself, so the background is reported as erased.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    ListOp op = ComboOp(msg);
    if (op != ListOp::None) {
        LRESULT r = RunListOp(w->list, op, (w->style & CBS_SORT) != 0, wParam, lParam);
        // Choosing an item shows it in the edit field.
        if ((op == ListOp::SetCurrent || op == ListOp::Select) && r != CB_ERR && w->comboEdit)
            if (Window *e = FindWindowRecord(w->comboEdit)) {
                e->text = w->list.text[(size_t)r];
                InvalidateRect(e->hwnd, nullptr, TRUE);
            }
        if (op == ListOp::SetCurrent || op == ListOp::Select) InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    // Null for a combo box without an edit field; the cases below use this to tell the two kinds
    // apart.
    Window *edit = FindWindowRecord(w->comboEdit);
    switch (msg) {
    case WM_CREATE:
        // A closed drop-down combo box is one line high; the template's height is
        // the list's.
        if ((w->style & 3) != CBS_SIMPLE) {
            w->rect.bottom = w->rect.top + kClosedHeight;
            WindowTreeChanged();
        }
        CreateComboEdit(*w);
        return 0;
    case WM_SETTEXT: {
        const char *text = lParam ? (const char *)lParam : "";
        // A drop-down list can only show one of its items, so the text must equal an item,
        // ignoring case, and selects it. Without a match nothing changes and the answer is CB_ERR.
        if (!edit) {
            LRESULT found = FindItem(w->list, (WPARAM)-1, text, true);
            if (found == CB_ERR) return CB_ERR;
            w->list.current = (int)found;
        } else {
            edit->text = text;
        }
        StoreWindowText(*w, text);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // The edit field's text wins over the selection, as the user may have typed something that
        // is not in the list. Without either, the text is empty.
        std::string text = edit ? edit->text : (w->list.current >= 0 ? w->list.text[(size_t)w->list.current] : "");
        if (msg == WM_GETTEXTLENGTH) return (LRESULT)text.size();
        return CopyText((char *)lParam, (int)wParam, text);
    }
    case CB_LIMITTEXT:
        if (edit) SendToWindow(edit->hwnd, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SHOWDROPDOWN: return TRUE;
    case CB_GETDROPPEDSTATE: return FALSE;
    case kTypeMessage: {
        const std::string *text = TypedText(wParam);
        if (!text) return 0;
        std::string result = "no edit field";
        if (edit) {
            // The field gets the focus before the typing, so the focus messages come ahead of the
            // edit's own notifications.
            SetFocus(edit->hwnd);
            TypeIntoEdit(edit->hwnd, *text, result);
        }
        // Focus changes and typing can run the dialog's code, which may destroy the combo box; the
        // event is written only if it still exists.
        w = FindWindowRecord(hwnd);
        if (w)
            Record("user", {Field("action", "type"), Field("hwnd", HandleNumber(hwnd)), Field("id", (long long)w->id),
                            Field("text", *text), Field("result", result)});
        return 0;
    }
    case WM_COMMAND:
        // The edit field's changes reach the dialog as the combo box's own.
        if (edit && (HWND)lParam == edit->hwnd) {
            if (HIWORD(wParam) == EN_CHANGE)
                NotifyParent(*w, CBN_EDITCHANGE);
            else if (HIWORD(wParam) == EN_UPDATE)
                NotifyParent(*w, CBN_EDITUPDATE);
            else if (HIWORD(wParam) == EN_SETFOCUS)
                NotifyParent(*w, CBN_SETFOCUS);
            else if (HIWORD(wParam) == EN_KILLFOCUS)
                NotifyParent(*w, CBN_KILLFOCUS);
        }
        return 0;
    case WM_SETFOCUS:
        // The combo box does not keep the focus when it has an edit field: the nested SetFocus
        // hands it on, so GetFocus then reports the child.
        if (edit) SetFocus(edit->hwnd);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFONT:
        w->font = (HFONT)wParam;
        if (edit) SendToWindow(edit->hwnd, WM_SETFONT, wParam, lParam);
        return 0;
    case WM_GETFONT: return (LRESULT)w->font;
    case WM_PAINT: PaintCombo(hwnd, *w); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace w32
