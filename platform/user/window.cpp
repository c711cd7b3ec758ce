// Window classes and windows: registration, creation, destruction (owned windows
// and children too), texts, the window's stored values and its relations.
#include "desktop/desktop.h"
#include "desktop/text.h"
#include "user/window_state.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace w32 {
namespace {

// Window handles are small numbers that are never used twice in a run. A started
// program numbers its windows apart from the first program's.
constexpr uintptr_t kDesktopWindow = 0x10;
constexpr uintptr_t kFirstWindow = 0x20;
constexpr uintptr_t kFirstStartedWindow = 0x8000;

// The `windows` map owns the records, while `creationOrder` lists handles only. A window is
// entered in both and removed from both. A `next` of 0 means that no number has been given yet.
struct WindowTables {
    std::map<std::string, ClassRecord> classes;  // by upper-case name
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> creationOrder;
    uintptr_t next = 0;
};

WindowTables &Tables() {
    static WindowTables tables;
    return tables;
}

// Drops the records without sending any message, and the window numbers start again.
void Forget() { Tables() = WindowTables(); }

const bool registered = (RegisterReset(Forget), true);

std::string ClassKey(const std::string &name) { return ToUpperAnsi(name); }

uintptr_t NewWindowNumber() {
    (void)registered;
    WindowTables &t = Tables();
    // The range is chosen when the first window is made. In the first program the windows are then
    // 0x20, 0x21 and so on, in a started one 0x8000, 0x8001.
    if (t.next == 0) t.next = IsStartedProcess() ? kFirstStartedWindow : kFirstWindow;
    return t.next++;
}

void RecordWindow(const Window &w) {
    RECT r = WindowRectOnScreen(w);
    Record("window",
           {Field("hwnd", HandleNumber(w.hwnd)), Field("class", w.cls.name), Field("title", w.text),
            Field("owner", HandleNumber(w.owner)), Field("parent", HandleNumber(w.parent)),
            Field("id", (long long)w.id), Field("style", (unsigned)w.style), Field("x", (int)r.left),
            Field("y", (int)r.top), Field("cx", (int)(r.right - r.left)), Field("cy", (int)(r.bottom - r.top))});
}

// The position of a new window, with the platform's defaults for CW_USEDEFAULT
// and the maximized placement of WS_MAXIMIZE.
RECT InitialRect(DWORD style, DWORD exStyle, int x, int y, int cx, int cy, bool child) {
    const Desktop &d = TheDesktop();
    // CW_USEDEFAULT in x makes y meaningless too, and in cx it does the same to cy, so each pair
    // is replaced together.
    if (!child && x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (!child && cx == CW_USEDEFAULT) {
        cx = d.screenWidth * 3 / 4;
        cy = d.screenHeight * 3 / 4;
    }
    if (child && x == CW_USEDEFAULT) x = y = 0;
    if (child && cx == CW_USEDEFAULT) cx = cy = 0;
    if (!child && (style & WS_MAXIMIZE)) {
        // A maximized window covers the screen with its frame just outside it.
        Insets in = NonClientInsets(style, exStyle);
        // The side insets serve for top and bottom as well, so the caption stays on the screen.
        // With side insets of 4 on a 640 by 480 screen the result is -4, -4, 644, 484.
        return RectOf(-in.left, -in.left, d.screenWidth + in.right, d.screenHeight + in.right);
    }
    // A negative size counts as 0, which keeps right and bottom from falling before left and top.
    return RectOf(x, y, x + std::max(cx, 0), y + std::max(cy, 0));
}

// The procedures called on the way may destroy windows themselves, so the
// windows to visit are taken by handle first.
void SendDestroyMessages(HWND hwnd) {
    // WM_DESTROY goes to the parent before its children, so a parent can still use its controls
    // while handling it. WM_NCDESTROY below runs the other way, children first.
    SendToWindow(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : Handles(ChildrenOf(hwnd))) SendDestroyMessages(child);
}

void SendNcDestroyMessages(HWND hwnd) {
    for (HWND child : Handles(ChildrenOf(hwnd))) SendNcDestroyMessages(child);
    SendToWindow(hwnd, WM_NCDESTROY, 0, 0);
}

// Works from the leaves up, because ChildrenOf finds children through the tables that this
// function empties.
void RemoveRecords(HWND hwnd) {
    for (HWND child : Handles(ChildrenOf(hwnd))) RemoveRecords(child);
    KillTimersOf(hwnd);
    Record("destroy", {Field("hwnd", HandleNumber(hwnd))});
    WindowTables &t = Tables();
    t.creationOrder.erase(std::remove(t.creationOrder.begin(), t.creationOrder.end(), hwnd), t.creationOrder.end());
    RemoveFromZOrder(hwnd);
    // This frees the Window, so a pointer from FindWindowRecord is dead from here on.
    t.windows.erase((uintptr_t)hwnd);
    WindowTreeChanged();
}

void DestroyTree(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    // The flag stops a second pass when a procedure called on the way destroys the same window
    // again.
    if (!w || w->destroying) return;
    w->destroying = true;
    // Owned windows go first, each completely.
    std::vector<HWND> owned;
    // The handles are collected before the first is destroyed, because each destruction frees
    // records that the list from AllWindows points to.
    for (Window *other : AllWindows())
        if (other->owner == hwnd && !other->destroying) owned.push_back(other->hwnd);
    for (HWND o : owned) DestroyTree(o);
    // Destroying the owned windows ran their procedures, which may have removed this window too,
    // for instance by destroying its parent. The pointer is therefore fetched again.
    if (!(w = FindWindowRecord(hwnd))) return;
    if (w->style & WS_VISIBLE) ShowWindow(hwnd, SW_HIDE);
    ForgetFocusOf(hwnd);
    SendDestroyMessages(hwnd);
    SendNcDestroyMessages(hwnd);
    // The messages posted to the destroyed windows are taken out of the queue.
    ForgetPostedMessages(hwnd);
    for (HWND child : Handles(ChildrenOf(hwnd))) ForgetPostedMessages(child);
    // The records go last, so the procedures could still look up the windows during both rounds of
    // messages.
    RemoveRecords(hwnd);
}

}  // namespace

// The pointer is borrowed from the tables and holds until the window is destroyed or the tables
// are reset. After sending a message, look the handle up again before using the record.
Window *FindWindowRecord(HWND hwnd) {
    WindowTables &t = Tables();
    auto it = t.windows.find((uintptr_t)hwnd);
    return it == t.windows.end() ? nullptr : it->second.get();
}

std::vector<Window *> AllWindows() {
    std::vector<Window *> out;
    for (HWND h : Tables().creationOrder)
        if (Window *w = FindWindowRecord(h)) out.push_back(w);
    return out;
}

// Gives the direct children in creation order, which GetWindow also uses as their sibling order.
// Owned windows are left out, as they are linked by `owner`.
std::vector<Window *> ChildrenOf(HWND parent) {
    std::vector<Window *> out;
    for (Window *w : AllWindows())
        if (w->parent == parent && (w->style & WS_CHILD)) out.push_back(w);
    return out;
}

bool IsTopLevel(const Window &w) { return !(w.style & WS_CHILD); }

// Climbs until it meets a window without WS_CHILD. If a parent has no record, the last window
// reached is the answer; an unknown handle gives null.
HWND TopLevelOf(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    while (w && !IsTopLevel(*w)) {
        Window *p = FindWindowRecord(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

// WS_VISIBLE must be set on the window and on each parent up to the top-level one. A single hidden
// parent, or one without a record, makes the answer false.
bool ReallyVisible(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (IsTopLevel(*w)) return true;
        w = FindWindowRecord(w->parent);
    }
    return false;
}

// Turns pointers into handles, which can be looked up again after a procedure has destroyed some
// of the windows.
std::vector<HWND> Handles(const std::vector<Window *> &windows) {
    std::vector<HWND> out;
    for (const Window *w : windows) out.push_back(w->hwnd);
    return out;
}

unsigned long long HandleNumber(HWND hwnd) { return (unsigned long long)(uintptr_t)hwnd; }

const ClassRecord *FindClass(const std::string &name) {
    RegisterSystemClasses();
    WindowTables &t = Tables();
    auto it = t.classes.find(ClassKey(name));
    return it == t.classes.end() ? nullptr : &it->second;
}

void RegisterSystemClasses() {
    WindowTables &t = Tables();
    // An empty table means the system classes are still to be entered, at the first use or after a
    // reset. Code that adds a class must call this function first; otherwise the table would no
    // longer be empty and they would never be added.
    if (!t.classes.empty()) return;
    struct System {
        const char *name;
        WNDPROC proc;
        ControlKind kind;
    };
    static const System systemClasses[] = {
        {"#32770", DialogWindowProc, ControlKind::Dialog}, {"Button", ButtonProc, ControlKind::Button},
        {"Static", StaticProc, ControlKind::Static},       {"Edit", EditProc, ControlKind::Edit},
        {"ComboBox", ComboBoxProc, ControlKind::ComboBox}, {"ListBox", ListBoxProc, ControlKind::ListBox},
    };
    for (const System &s : systemClasses) {
        ClassRecord c;
        c.name = s.name;
        c.proc = s.proc;
        c.kind = s.kind;
        c.style = CS_GLOBALCLASS;
        c.cursor = LoadCursorA(nullptr, IDC_ARROW);
        t.classes[ClassKey(s.name)] = c;
    }
}

// An owner is a top-level window: if a control is passed, the window that holds it becomes the
// owner. A null or unknown handle gives no owner.
HWND OwnerWindowFor(HWND owner) {
    if (!owner || !FindWindowRecord(owner)) return nullptr;
    return TopLevelOf(owner);
}

void StoreWindowText(Window &w, const char *text) {
    w.text = text ? text : "";
    // A top-level window shows its text in the caption, so its frame needs drawing again.
    // Repainting a child is left to its own procedure, as StaticProc does after WM_SETTEXT.
    if (IsTopLevel(w)) w.frameDirty = true;
    Record("text", {Field("hwnd", HandleNumber(w.hwnd)), Field("id", (long long)w.id), Field("text", w.text)});
}

}  // namespace w32

using w32::FindWindowRecord;
using w32::Window;

ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
    w32::RegisterSystemClasses();
    std::string key = w32::ClassKey(wc->lpszClassName);
    w32::WindowTables &t = w32::Tables();
    auto it = t.classes.find(key);
    // Kind None marks the classes of the program, and a second one of the same name is refused. A
    // system class of that name does not block the call: its entry is overwritten below.
    if (it != t.classes.end() && it->second.kind == w32::ControlKind::None) {
        SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    w32::ClassRecord c;
    c.name = wc->lpszClassName;
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.icon = wc->hIcon;
    c.cursor = wc->hCursor;
    c.background = wc->hbrBackground;
    // A negative count becomes 0, because CreateWindowExA converts it to an unsigned size.
    c.wndExtra = wc->cbWndExtra > 0 ? wc->cbWndExtra : 0;
    c.instance = wc->hInstance;
    t.classes[key] = c;
    // The result is nonzero, which callers take as success. With the six system classes present,
    // the first class under a new name gives 0xC007.
    return (ATOM)(0xC000 + t.classes.size());
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    w32::WindowTables &t = w32::Tables();
    auto it = t.classes.find(w32::ClassKey(className));
    // System classes cannot be removed. Windows of a removed class go on working, since each holds
    // its own copy of the class record.
    if (it == t.classes.end() || it->second.kind != w32::ControlKind::None) return FALSE;
    t.classes.erase(it);
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!className || IS_INTRESOURCE(className)) return nullptr;
    const w32::ClassRecord *cls = w32::FindClass(className);
    if (!cls) {
        SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !FindWindowRecord(parent)) {
        SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    // WS_OVERLAPPED has the value 0, so an overlapped window can be told only by the absence of
    // the other two styles.
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped

    auto record = std::make_unique<Window>();
    Window &w = *record;
    w.hwnd = (HWND)w32::NewWindowNumber();
    w.cls = *cls;
    w.proc = cls->proc;
    w.instance = instance;
    // The window stays hidden while it handles its creation messages, and ShowWindow makes it
    // visible at the end. The CREATESTRUCTA still carries the style with WS_VISIBLE.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    if (child) {
        w.parent = parent;
        // For a child window the menu argument carries the control's id.
        w.id = (LONG_PTR)menu;
    } else {
        w.owner = w32::OwnerWindowFor(parent);
    }
    w.rect = w32::InitialRect(style, exStyle, x, y, width, height, child);
    w.extra.assign((size_t)cls->wndExtra, 0);
    w.text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    HWND hwnd = w.hwnd;
    w32::WindowTables &t = w32::Tables();
    // Moving the pointer leaves the Window where it is, so the reference `w` stays valid. The
    // window is entered before the creation messages because its procedure looks it up by handle.
    t.windows[(uintptr_t)hwnd] = std::move(record);
    t.creationOrder.push_back(hwnd);
    w32::WindowTreeChanged();
    if (!child) w32::BringToTop(hwnd);
    w32::RecordWindow(w);

    // The structure gets the position already worked out, so a procedure sees real numbers in
    // place of CW_USEDEFAULT.
    RECT r = w.rect;
    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = (int)(r.bottom - r.top);
    cs.cx = (int)(r.right - r.left);
    cs.y = (int)r.top;
    cs.x = (int)r.left;
    cs.style = (LONG)style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // The title was set above for the record only. DefWindowProcA sets it again on WM_NCCREATE, so
    // a procedure that keeps that message to itself leaves the window without text.
    w.text.clear();
    // A 0 from WM_NCCREATE ends the creation without sending WM_CREATE; a -1 from WM_CREATE ends
    // it too. The procedure may have destroyed the window by then, so from here on only the handle
    // is used.
    if (!w32::SendToWindow(hwnd, WM_NCCREATE, 0, (LPARAM)&cs) ||
        w32::SendToWindow(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!FindWindowRecord(hwnd)) return nullptr;
    // A child is shown without being activated. Showing runs procedures again, hence one more
    // lookup before the handle is returned.
    if (style & WS_VISIBLE) ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    return FindWindowRecord(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    w32::DestroyTree(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    // The desktop has a handle but no record, so it is tested by its number.
    return (uintptr_t)hwnd == w32::kDesktopWindow || FindWindowRecord(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) { return w32::ReallyVisible(hwnd) ? TRUE : FALSE; }

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // True when the state really flips: enabling a disabled window or disabling an enabled one.
    // Otherwise nothing is recorded, sent or repainted.
    bool change = (enable != 0) == (wasDisabled != 0);
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (change) {
        w32::Record("enable", {w32::Field("hwnd", w32::HandleNumber(hwnd)), w32::Field("id", (long long)w->id),
                               w32::Field("enabled", enable != 0)});
        w32::SendToWindow(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // The result is the earlier state, not success: nonzero means the window was disabled before.
    return wasDisabled;
}

HWND WINAPI GetDesktopWindow(void) { return (HWND)w32::kDesktopWindow; }

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!FindWindowRecord(hwnd)) return FALSE;
    // The text goes through the window's own procedure, not straight into the record, so that a
    // control can react to it.
    return w32::SendToWindow(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
    if (!text || maxCount <= 0) return 0;
    // The buffer is terminated first, so the caller reads an empty string even when the window
    // does not exist.
    text[0] = 0;
    if (!FindWindowRecord(hwnd)) return 0;
    return (int)w32::SendToWindow(hwnd, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
    if (!FindWindowRecord(hwnd)) return 0;
    return (int)w32::SendToWindow(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int maxCount) {
    Window *w = FindWindowRecord(hwnd);
    if (!w || !name || maxCount <= 0) return 0;
    return w32::CopyText(name, maxCount, w->cls.name);
}

HWND WINAPI GetParent(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_OWNER) return IsTopLevel(*w) ? w->owner : nullptr;
    if (cmd == GW_CHILD) {
        std::vector<Window *> kids = w32::ChildrenOf(hwnd);
        return kids.empty() ? nullptr : kids.front()->hwnd;
    }
    std::vector<HWND> siblings;
    // Top-level windows are siblings in the Z order, children in the order they were created.
    if (IsTopLevel(*w)) {
        siblings = w32::ZOrder();
    } else {
        for (Window *s : w32::ChildrenOf(w->parent)) siblings.push_back(s->hwnd);
    }
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end()) return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

// Follows parents only while the window is a child, so a deeper descendant counts, but an owned
// window does not, nor does the window itself.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = FindWindowRecord(w->parent);
    }
    return FALSE;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    return w && (w->style & WS_CHILD) ? (int)w->id : 0;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    // The DWLP_ indexes start at 0, just like offsets into the extra bytes, so on a dialog they
    // must be tested first.
    if (w->dialog && index >= 0) {
        if (index == DWLP_MSGRESULT) return w->dialog->msgResult;
        if (index == DWLP_DLGPROC) return (LONG_PTR)w->dialog->proc;
        if (index == DWLP_USER) return w->dialog->user;
    }
    switch (index) {
    case GWL_WNDPROC: return (LONG_PTR)w->proc;
    case GWL_HINSTANCE: return (LONG_PTR)w->instance;
    case GWL_HWNDPARENT: return (LONG_PTR)GetParent(hwnd);
    case GWL_ID: return w->id;
    // The cast through LONG keeps the sign: in a 64-bit build a style with WS_POPUP (0x80000000)
    // comes back negative, as it does from GetWindowLongA.
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
    case GWL_USERDATA: return w->userData;
    default: break;
    }
    // The whole value must fit in the extra bytes. With 16 of them and an 8-byte LONG_PTR, index 8
    // is the last one accepted. The copy by memcpy allows offsets that are not aligned.
    if (index < 0 || (size_t)index + sizeof(LONG_PTR) > w->extra.size()) return 0;
    LONG_PTR value;
    memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    if (w->dialog && index >= 0) {
        if (index == DWLP_MSGRESULT) {
            w->dialog->msgResult = value;
            return old;
        }
        if (index == DWLP_DLGPROC) {
            w->dialog->proc = (DLGPROC)value;
            return old;
        }
        if (index == DWLP_USER) {
            w->dialog->user = value;
            return old;
        }
    }
    switch (index) {
    // Changes this window only, not its class. A program that subclasses a control keeps the
    // returned procedure and calls it through CallWindowProcA.
    case GWL_WNDPROC: w->proc = (WNDPROC)value; return old;
    case GWL_HINSTANCE: w->instance = (HINSTANCE)value; return old;
    case GWL_ID: w->id = value; return old;
    case GWL_STYLE:
        w->style = (DWORD)value;
        // The style bits decide whether a window is a child and whether it shows, so a change to
        // them counts as a change to the tree.
        w32::WindowTreeChanged();
        return old;
    case GWL_EXSTYLE:
        w->exStyle = (DWORD)value;
        w32::WindowTreeChanged();
        return old;
    case GWL_USERDATA: w->userData = value; return old;
    default: break;
    }
    if (index < 0 || (size_t)index + sizeof(LONG_PTR) > w->extra.size()) return 0;
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) { return (LONG)GetWindowLongPtrA(hwnd, index); }

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) { return (LONG)SetWindowLongPtrA(hwnd, index, value); }

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        const CREATESTRUCTA *cs = (const CREATESTRUCTA *)lParam;
        // Sets the first title directly, so creation makes no "text" record, as WM_SETTEXT would.
        // The TRUE that follows lets the creation go on.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_SETTEXT: w32::StoreWindowText(*w, (const char *)lParam); return TRUE;
    case WM_GETTEXT: {
        char *buffer = (char *)lParam;
        int size = (int)wParam;
        if (!buffer || size <= 0) return 0;
        return w32::CopyText(buffer, size, w->text);
    }
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_PAINT: {
        // The empty pair marks the window as painted; without it the window would go on asking for
        // WM_PAINT.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!w->cls.background) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect((HDC)wParam, &r, w->cls.background);
        return 1;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are reserved for the system and are masked off: 0xF063
        // still counts as SC_CLOSE (0xF060). Closing goes through WM_CLOSE, so the program can
        // refuse it.
        if ((wParam & 0xFFF0) == SC_CLOSE) w32::SendToWindow(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
        // Edit fields and list boxes get the window colours, the other kinds the button face. The
        // brush returned is what a static fills its background with when its parent leaves the
        // message to this default.
        bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor((HDC)wParam, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor((HDC)wParam, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
        return (LRESULT)w32::SystemColourBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    default: return 0;
    }
}
