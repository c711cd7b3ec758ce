// Where windows are: frames and client areas, showing and hiding, moving and
// sizing, the z-order of the top-level windows, and what a change uncovers.
#include "desktop/desktop.h"
#include "user/window_state.h"

#include <algorithm>
#include <unordered_map>

namespace w32 {
namespace {

// Frame and caption sizes of the desktop's windows, in pixels.
constexpr int kCaption = 18;
constexpr int kThickFrame = 4;
constexpr int kDialogFrame = 3;
constexpr int kBorder = 1;
constexpr int kClientEdge = 2;

std::vector<HWND> &Order() {
    static std::vector<HWND> order;  // top-level windows, front first
    return order;
}

// Where each window's client area lies and which of it is visible, as last
// worked out; kept until a window is made, destroyed, moved, shown, hidden,
// restyled or restacked, since every drawing call asks for it.
struct ClientPlace {
    // Both members are in screen coordinates.
    POINT origin;
    Region visible;
};

std::unordered_map<HWND, ClientPlace> &Places() {
    static std::unordered_map<HWND, ClientPlace> places;
    return places;
}

void Forget() {
    Order().clear();
    Places().clear();
}

const bool registered = (RegisterReset(Forget), true);

// A handle without a window counts as not topmost.
bool Topmost(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// The windows owned by a window and by those it owns, in z-order.
std::vector<HWND> OwnedChain(HWND owner) {
    // For each window the owner links are followed upwards until they reach the given owner or run
    // out. If A owns B and B owns C, the chain of A holds both B and C. The links must not form a
    // ring, or the walk would not end.
    std::vector<HWND> chain;
    for (HWND h : Order()) {
        HWND o = h;
        while (Window *w = FindWindowRecord(o)) {
            o = w->owner;
            if (!o) break;
            if (o == owner) {
                chain.push_back(h);
                break;
            }
        }
    }
    return chain;
}

// The position is recorded in screen coordinates, for child windows too.
void RecordMove(const Window &w) {
    RECT r = WindowRectOnScreen(w);
    Record("move", {Field("hwnd", HandleNumber(w.hwnd)), Field("x", (int)r.left), Field("y", (int)r.top),
                    Field("cx", (int)(r.right - r.left)), Field("cy", (int)(r.bottom - r.top))});
}

// The full rectangle with its frame, whether or not it is covered or cut off by a parent.
Region WindowArea(const Window &w) { return Region::FromRect(WindowRectOnScreen(w)); }

// Marks the frame and the whole client area, with its background, for repainting. Children follow
// as InvalidateWindowRegion decides.
void InvalidateWhole(Window &w) {
    w.frameDirty = true;
    RECT client;
    GetClientRect(w.hwnd, &client);
    InvalidateWindowRegion(w.hwnd, Region::FromRect(client), true);
}

// The top-level window that takes over when the active one goes: its owner when
// that is visible, else the front-most other visible window.
HWND NextToActivate(HWND leaving) {
    Window *w = FindWindowRecord(leaving);
    // A disabled owner is passed over, and the search goes on through the z-order from the front.
    if (w && w->owner && ReallyVisible(w->owner) && IsWindowEnabled(w->owner)) return w->owner;
    for (HWND h : Order())
        if (h != leaving && ReallyVisible(h) && IsWindowEnabled(h)) return h;
    return nullptr;
}

}  // namespace

// The single source of frame sizes for layout, painting and AdjustWindowRectEx. Scroll bars are
// not included; ScrollBarInsets gives those.
Insets NonClientInsets(DWORD style, DWORD exStyle) {
    Insets in;
    int frame = 0;
    // The first matching style decides the base thickness and the edge styles add to it.
    // WS_CAPTION contains WS_DLGFRAME, so a plain captioned window has 3 at the sides and 3 + 18 =
    // 21 at the top; a client edge makes that 5 and 23.
    if (style & WS_THICKFRAME)
        frame = kThickFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE) frame += kClientEdge;
    if (exStyle & WS_EX_STATICEDGE) frame += kBorder;
    in.left = in.right = in.top = in.bottom = frame;
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += kCaption;
    return in;
}

// A top-level rect is already in screen coordinates. A child's is shifted by its parent's client
// origin, which ClientRectOnScreen gets by calling back here, so the two climb the tree until they
// reach a top-level window. If the parent is not found, the rect is returned unshifted.
RECT WindowRectOnScreen(const Window &w) {
    RECT r = w.rect;
    if (!IsTopLevel(w)) {
        if (Window *p = FindWindowRecord(w.parent)) {
            RECT pc = ClientRectOnScreen(*p);
            r.left += pc.left;
            r.right += pc.left;
            r.top += pc.top;
            r.bottom += pc.top;
        }
    }
    return r;
}

Insets ScrollBarInsets(const Window &w) {
    Insets in;
    // Edits and list boxes show the scroll bars of their style beside their client area.
    if (w.cls.kind != ControlKind::Edit && w.cls.kind != ControlKind::ListBox) return in;
    if (w.style & WS_VSCROLL) in.right = GetSystemMetrics(SM_CXVSCROLL);
    if (w.style & WS_HSCROLL) in.bottom = GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

RECT ClientRectOnScreen(const Window &w) {
    RECT r = WindowRectOnScreen(w);
    Insets in = NonClientInsets(w.style, w.exStyle);
    Insets bars = ScrollBarInsets(w);
    in.right += bars.right;
    in.bottom += bars.bottom;
    RECT c = RectOf(r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom);
    // A window smaller than its frame gets an empty client area, not an inverted one: 4 wide with
    // a frame of 3 gives left 3 and right 1, and right becomes 3.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// Takes screen coordinates. The rectangle is cut to the client area of each ancestor, then loses
// whatever visible top-level windows in front cover. Siblings and the window's own children are
// not subtracted here.
Region VisiblePart(HWND hwnd, const RECT &screenRect) {
    Window *w = FindWindowRecord(hwnd);
    if (!w || !ReallyVisible(hwnd)) return Region();
    Region visible = Region::FromRect(screenRect);
    Window *a = w;
    // When the loop ends, a is the top-level ancestor, whose place in the z-order decides what
    // lies in front.
    while (!IsTopLevel(*a)) {
        a = FindWindowRecord(a->parent);
        if (!a) return Region();
        visible = Intersect(visible, Region::FromRect(ClientRectOnScreen(*a)));
    }
    for (HWND above : Order()) {
        if (above == a->hwnd) break;
        Window *o = FindWindowRecord(above);
        if (o && (o->style & WS_VISIBLE)) visible = Subtract(visible, WindowArea(*o));
    }
    return visible;
}

// The whole cache goes, since a change to one window can alter the visible part of others and
// shift its children. It must be called after the change and before the next drawing or exposure,
// which would otherwise use old places.
void WindowTreeChanged() { Places().clear(); }

// Gives the client origin and visible region in screen coordinates, working them out only if they
// are not cached. An unknown handle gives false; a hidden window gives true with an empty region.
bool WindowClientOnScreen(HWND hwnd, POINT &origin, Region &visible) {
    auto known = Places().find(hwnd);
    if (known != Places().end()) {
        origin = known->second.origin;
        visible = known->second.visible;
        return true;
    }
    Window *w = FindWindowRecord(hwnd);
    if (!w) return false;
    RECT client = ClientRectOnScreen(*w);
    origin.x = client.left;
    origin.y = client.top;
    visible = VisiblePart(hwnd, client);
    // Drawing in such a window must not touch its visible children, so their areas, frames
    // included, are taken out.
    if (w->style & WS_CLIPCHILDREN)
        for (Window *child : ChildrenOf(hwnd))
            if (child->style & WS_VISIBLE) visible = Subtract(visible, WindowArea(*child));
    Places()[hwnd] = ClientPlace{origin, visible};
    return true;
}

std::vector<HWND> ZOrder() { return Order(); }

void RemoveFromZOrder(HWND hwnd) {
    std::vector<HWND> &order = Order();
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    WindowTreeChanged();
}

void BringToTop(HWND hwnd) {
    (void)registered;
    Window *w = FindWindowRecord(hwnd);
    if (!w || !IsTopLevel(*w)) return;
    std::vector<HWND> &order = Order();
    RemoveFromZOrder(hwnd);
    size_t pos = 0;
    // A window that is not topmost goes behind the topmost ones at the front: with T topmost,
    // raising B in T, A, B gives T, B, A.
    if (!Topmost(hwnd))
        while (pos < order.size() && Topmost(order[pos])) pos++;
    order.insert(order.begin() + (long)pos, hwnd);
    // Owned windows always stay in front of their owner.
    std::vector<HWND> owned = OwnedChain(hwnd);
    // The chain was collected front to back before this removal, so the owned windows keep their
    // order among themselves.
    for (HWND o : owned) RemoveFromZOrder(o);
    // Looked up again because the removals may have shifted the owner. Inserting at its position
    // puts the owned windows directly in front of it.
    auto at = std::find(order.begin(), order.end(), hwnd);
    order.insert(at, owned.begin(), owned.end());
    WindowTreeChanged();
}

// Marks what has to be repainted where an area of the screen was uncovered. The area is in screen
// coordinates, and the change that uncovered it must already have been made, because the present
// places and z-order decide who gets which part.
void ExposeScreenArea(const Region &area) {
    if (area.Empty()) return;
    for (Window *w : AllWindows()) {
        if (!ReallyVisible(w->hwnd)) continue;
        // The frame is marked even if just the client area is touched; PaintNonClient limits the
        // drawing to the visible frame.
        if (!Intersect(WindowArea(*w), area).Empty()) w->frameDirty = true;
        POINT origin;
        Region visible;
        if (!WindowClientOnScreen(w->hwnd, origin, visible)) continue;
        Region exposed = Intersect(visible, area);
        if (exposed.Empty()) continue;
        // Update regions are kept in client coordinates, so the window's origin is taken off.
        exposed.Offset(-origin.x, -origin.y);
        w->update = Unite(w->update, exposed);
        w->erasePending = true;
    }
}

// Only records the change; the caller sets or clears the style bit.
void MarkVisibilityChange(Window &w, bool visible) {
    Record("show", {Field("hwnd", HandleNumber(w.hwnd)), Field("visible", visible)});
}

}  // namespace w32

using w32::FindWindowRecord;
using w32::Window;

// Returns whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (cmdShow == SW_HIDE) {
        if (!wasVisible) return FALSE;
        // The area is noted before WM_SHOWWINDOW, whose handler could move the window.
        w32::Region was = w32::WindowArea(*w);
        bool active = w32::ActiveWindowHandle() == hwnd;
        w32::SendToWindow(hwnd, WM_SHOWWINDOW, FALSE, 0);
        // The bit is cleared and the cache dropped before the area is exposed; otherwise the
        // window would still count as covering those behind it, and they would not be repainted.
        w->style &= ~WS_VISIBLE;
        w32::WindowTreeChanged();
        w32::MarkVisibilityChange(*w, false);
        w32::ExposeScreenArea(was);
        if (active) {
            HWND next = w32::NextToActivate(hwnd);
            if (next)
                w32::ActivateWindow(next);
            else
                SetActiveWindow(nullptr);
        }
        // The focus must not stay in a hidden window, nor in a descendant hidden along with it.
        HWND focus = w32::FocusWindow();
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) w32::ForgetFocusOf(hwnd);
        return TRUE;
    }
    if (cmdShow == SW_SHOWMAXIMIZED && w32::IsTopLevel(*w)) {
        const w32::Desktop &d = w32::TheDesktop();
        w32::Insets in = w32::NonClientInsets(w->style, w->exStyle);
        w->style |= WS_MAXIMIZE;
        // The frame hangs over the screen's edges. The top uses in.left because in.top includes
        // the caption, which would then be off the screen: with a frame of 4 on 640 by 480 the
        // rect is (-4,-4,644,484) and the caption stays in view.
        w->rect = w32::RectOf(-in.left, -in.left, d.screenWidth + in.right, d.screenHeight + in.right);
        w32::WindowTreeChanged();
    }
    if (!wasVisible) {
        w32::SendToWindow(hwnd, WM_SHOWWINDOW, TRUE, 0);
        // The handler of WM_SHOWWINDOW may have destroyed the window, so the record is looked up
        // again before it is used.
        w = FindWindowRecord(hwnd);
        if (!w) return FALSE;
        w->style |= WS_VISIBLE;
        w32::WindowTreeChanged();
        w32::MarkVisibilityChange(*w, true);
        w32::InvalidateWhole(*w);
    }
    bool activate =
        cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE && cmdShow != SW_SHOWMINNOACTIVE && cmdShow != SW_MINIMIZE;
    if (w32::IsTopLevel(*w)) {
        // A window shown without activation still comes to the front if it was hidden; one already
        // visible keeps its place.
        if (activate)
            w32::ActivateWindow(hwnd);
        else if (!wasVisible)
            w32::BringToTop(hwnd);
    }
    w = FindWindowRecord(hwnd);
    // Reported only when the dialog goes from hidden to visible, and only if it is still there
    // after activation.
    if (!wasVisible && w && w->dialog && w32::ReallyVisible(hwnd)) w32::OnDialogShown(hwnd);
    return wasVisible;
}

// Works in stages: the new rectangle, the repaints and messages it causes, the z-order, then
// showing, hiding or activating. Handlers run in between, so the window is looked up again after
// the size and move messages.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    RECT old = w->rect;
    w32::Region oldArea = w32::WindowArea(*w);
    RECT r = old;
    // Moving keeps the old size and sizing then starts from the new corner: (10,10,110,60) moved
    // to 50,20 becomes (50,20,150,70), and a size of 200 by 80 makes it (50,20,250,100).
    if (!(flags & SWP_NOMOVE)) {
        r.right = x + (old.right - old.left);
        r.bottom = y + (old.bottom - old.top);
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    bool moved = r.left != old.left || r.top != old.top;
    bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
    w->rect = r;
    w32::WindowTreeChanged();
    if (moved || sized) {
        w32::RecordMove(*w);
        if (w->style & WS_VISIBLE) {
            // Only the part the window has left is exposed. SWP_NOREDRAW holds back the window's
            // own repaint, not that of the windows behind it.
            w32::ExposeScreenArea(w32::Subtract(oldArea, w32::WindowArea(*w)));
            if (!(flags & SWP_NOREDRAW)) w32::InvalidateWhole(*w);
        }
        if (sized) {
            RECT client;
            // WM_SIZE carries the size of the client area, not of the whole window.
            GetClientRect(hwnd, &client);
            w32::SendToWindow(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
        }
        if (moved) w32::SendToWindow(hwnd, WM_MOVE, 0, 0);
        w = FindWindowRecord(hwnd);
        // A window destroyed by its own handlers was still placed, so the call counts as done.
        if (!w) return TRUE;
    }
    if (!(flags & SWP_NOZORDER) && w32::IsTopLevel(*w)) {
        // The topmost bit is changed before BringToTop, which reads it to choose the position.
        if (insertAfter == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
        w32::WindowTreeChanged();
        if (insertAfter == HWND_BOTTOM) {
            w32::RemoveFromZOrder(hwnd);
            w32::Order().push_back(hwnd);
            w32::WindowTreeChanged();
            // At the back, the window may uncover others over its whole area, so that area is
            // exposed and each window there repaints its visible part.
            if (w->style & WS_VISIBLE) w32::ExposeScreenArea(w32::WindowArea(*w));
        } else {
            w32::BringToTop(hwnd);
            if ((w->style & WS_VISIBLE) && !(flags & SWP_NOREDRAW)) w32::InvalidateWhole(*w);
        }
    }
    // The result of ShowWindow tells the former visibility, so it is dropped in favour of TRUE.
    if (flags & SWP_HIDEWINDOW) return ShowWindow(hwnd, SW_HIDE), TRUE;
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        return TRUE;
    }
    if (!(flags & SWP_NOACTIVATE) && w32::IsTopLevel(*w) && (w->style & WS_VISIBLE)) w32::ActivateWindow(hwnd);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // With SWP_NOZORDER the null insertAfter passed below is not looked at.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    if (hwnd == GetDesktopWindow()) {
        const w32::Desktop &d = w32::TheDesktop();
        *rect = w32::RectOf(0, 0, d.screenWidth, d.screenHeight);
        return TRUE;
    }
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    *rect = w32::WindowRectOnScreen(*w);
    return TRUE;
}

// The rectangle starts at 0,0, so right and bottom are the width and height. For the desktop
// window it is the whole screen.
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return FALSE;
    if (hwnd == GetDesktopWindow()) return GetWindowRect(hwnd, rect);
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    RECT c = w32::ClientRectOnScreen(*w);
    *rect = w32::RectOf(0, 0, c.right - c.left, c.bottom - c.top);
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    Window *w = FindWindowRecord(hwnd);
    if (!point || (!w && hwnd != GetDesktopWindow())) return FALSE;
    // The desktop window is accepted without a record; its client area starts at the screen's
    // origin, so the point stays as it is.
    if (w) {
        RECT c = w32::ClientRectOnScreen(*w);
        point->x += c.left;
        point->y += c.top;
    }
    return TRUE;
}

// The inverse of ClientToScreen, with the same treatment of a null point, an unknown handle and
// the desktop window.
BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    Window *w = FindWindowRecord(hwnd);
    if (!point || (!w && hwnd != GetDesktopWindow())) return FALSE;
    if (w) {
        RECT c = w32::ClientRectOnScreen(*w);
        point->x -= c.left;
        point->y -= c.top;
    }
    return TRUE;
}

// Goes from a wanted client area to the window around it. A client of (0,0,200,100) in a plain
// captioned window without a menu gives (-3,-21,203,103). Scroll bars are not allowed for.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    w32::Insets in = w32::NonClientInsets(style, exStyle);
    rect->left -= in.left;
    rect->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}
