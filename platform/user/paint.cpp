// Painting: update regions, WM_PAINT and WM_ERASEBKGND as the platform sends
// them, device contexts of windows, and the frames the layer draws itself.
#include "desktop/desktop.h"
#include "user/window_state.h"

#include <algorithm>

namespace w32 {
namespace {

// Window DCs are made here: the graphics part learns from the window manager
// where they draw.
const bool located = (SetWindowClientLocator(WindowClientOnScreen), true);

// A null filter accepts any window; otherwise the window itself and its descendants at any depth
// match.
bool Matches(HWND filter, HWND hwnd) { return !filter || filter == hwnd || IsChild(filter, hwnd); }

// Falls back to an empty rectangle, so an unknown window yields an empty region and nothing is
// invalidated or filled.
RECT ClientBounds(HWND hwnd) {
    RECT r;
    if (!GetClientRect(hwnd, &r)) r = RectOf(0, 0, 0, 0);
    return r;
}

}  // namespace

// PaintNonClient clears the flag. A window that is not really visible keeps it, and its frame is
// drawn once it can be seen.
void PaintFrames() {
    for (Window *w : AllWindows())
        if (w->frameDirty && ReallyVisible(w->hwnd)) PaintNonClient(*w);
}

// Takes client coordinates and cuts the region to the client area. What remains joins the update
// region, then passes down the tree, translated for each child it touches.
void InvalidateWindowRegion(HWND hwnd, const Region &clientRegion, bool erase) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return;
    Region part = Intersect(clientRegion, Region::FromRect(ClientBounds(hwnd)));
    if (part.Empty()) return;
    w->update = Unite(w->update, part);
    if (erase) w->erasePending = true;
    // Without WS_CLIPCHILDREN the parent paints over its children, so they repaint too.
    if (w->style & WS_CLIPCHILDREN) return;
    for (Window *child : ChildrenOf(hwnd)) {
        if (!(child->style & WS_VISIBLE)) continue;
        // A child's rect is relative to its parent's client area, as the region is, so the two can
        // be intersected directly.
        Region overlap = Intersect(part, Region::FromRect(child->rect));
        if (overlap.Empty()) continue;
        child->frameDirty = true;
        RECT childClient = ClientRectOnScreen(*child);
        RECT parentClient = ClientRectOnScreen(*w);
        // Moves the overlap into the child's client coordinates. With the parent's client at
        // (100,100) and a child at (20,30) with a one-pixel border, the child's client is at
        // (121,131); the offset (-21,-31) turns (21,31) into (0,0).
        overlap.Offset(parentClient.left - childClient.left, parentClient.top - childClient.top);
        InvalidateWindowRegion(child->hwnd, overlap, erase);
    }
}

void PaintEverything() {
    std::vector<HWND> painted;
    // The search starts afresh each time because a WM_PAINT handler may create, destroy or
    // invalidate windows. It returns the first match, so a window that stays dirty would come up
    // forever; meeting one again therefore ends the loop.
    while (HWND h = WindowNeedingPaint(nullptr)) {
        // A window that leaves its update region as it was is painted once only.
        if (std::count(painted.begin(), painted.end(), h)) break;
        painted.push_back(h);
        SendToWindow(h, WM_PAINT, 0, 0);
    }
}

// Dirty frames are drawn first, even when no window then turns out to need WM_PAINT.
HWND WindowNeedingPaint(HWND filter) {
    PaintFrames();
    for (Window *w : AllWindows())
        if (!w->update.Empty() && Matches(filter, w->hwnd) && ReallyVisible(w->hwnd)) return w->hwnd;
    return nullptr;
}

void FillClient(HWND hwnd, HDC dc, COLORREF colour) {
    DrawTarget t;
    if (!TargetOf(dc, t)) return;
    RECT r = ClientBounds(hwnd);
    // The client rectangle starts at 0,0 and is shifted by the target's origin to where the
    // context draws.
    FillArea(t, RectOf(r.left + t.originX, r.top + t.originY, r.right + t.originX, r.bottom + t.originY), colour);
}

}  // namespace w32

using w32::FindWindowRecord;
using w32::Window;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
    if (!hwnd) {
        // Children are reached through InvalidateWindowRegion, so those of a window with
        // WS_CLIPCHILDREN are left alone.
        for (Window *w : w32::AllWindows())
            if (w32::IsTopLevel(*w)) InvalidateRect(w->hwnd, nullptr, erase);
        return TRUE;
    }
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    RECT r = rect ? *rect : w32::ClientBounds(hwnd);
    w32::InvalidateWindowRegion(hwnd, w32::Region::FromRect(r), erase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT *rect) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (!rect) {
        w->update = w32::Region();
        w->erasePending = false;
    } else {
        // The pending erase stays set here, as the rest of the update region may still need its
        // background.
        w->update = w32::Subtract(w->update, w32::Region::FromRect(*rect));
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->update.Bounds();
    if (w->update.Empty()) return FALSE;
    // The flag is cleared before the message goes out, so a later BeginPaint does not erase the
    // same background again.
    if (erase && w->erasePending) {
        w->erasePending = false;
        HDC dc = GetDC(hwnd);
        w32::SendToWindow(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
        ReleaseDC(hwnd, dc);
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    (void)w32::located;
    Window *w = FindWindowRecord(hwnd);
    if (!w || !paint) return nullptr;
    // The frame is brought up to date before the client area is erased and painted.
    if (w->frameDirty && w32::ReallyVisible(hwnd)) w32::PaintNonClient(*w);
    std::unique_ptr<w32::DeviceContext> dc = w32::NewDeviceContext();
    dc->window = hwnd;
    dc->paint = true;
    dc->paintRegion = w->update;
    // The region is handed to the context and emptied before WM_ERASEBKGND is sent, so whatever a
    // handler invalidates meanwhile is kept for the next paint.
    w->update = w32::Region();
    bool erase = w->erasePending;
    w->erasePending = false;
    // Read before the context is moved into AddDC, after which dc is null.
    RECT bounds = dc->paintRegion.Bounds();
    HDC handle = w32::AddDC(std::move(dc));
    paint->hdc = handle;
    paint->fErase = FALSE;
    paint->rcPaint = bounds;
    paint->fRestore = FALSE;
    paint->fIncUpdate = FALSE;
    // The background is erased now; fErase tells the program when nobody did it.
    if (erase && !w32::SendToWindow(hwnd, WM_ERASEBKGND, (WPARAM)handle, 0)) paint->fErase = TRUE;
    return handle;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT *paint) {
    if (!paint) return FALSE;
    w32::DeviceContext *dc = w32::FindDC(paint->hdc);
    if (!dc || !dc->paint) return TRUE;
    // A window that does not clip its children has painted over their frames too.
    Window *w = FindWindowRecord(hwnd);
    // The paint region and the children's rects are both in this window's client coordinates. The
    // test has to precede RemoveDC, which ends the context holding the region.
    if (w && !(w->style & WS_CLIPCHILDREN))
        for (Window *child : w32::ChildrenOf(hwnd))
            if (!w32::Intersect(dc->paintRegion, w32::Region::FromRect(child->rect)).Empty()) child->frameDirty = true;
    w32::RemoveDC(paint->hdc);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    Window *w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    w32::PaintFrames();
    // WM_PAINT is sent straight to the window procedure, and only if something is to be updated.
    if (!w->update.Empty() && w32::ReallyVisible(hwnd)) w32::SendToWindow(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
    (void)w32::located;
    std::unique_ptr<w32::DeviceContext> dc = w32::NewDeviceContext();
    // For null or the desktop window no window is set on the context, while an unknown handle gets
    // no context.
    if (hwnd && hwnd != GetDesktopWindow()) {
        if (!FindWindowRecord(hwnd)) return nullptr;
        dc->window = hwnd;
    }
    return w32::AddDC(std::move(dc));
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    w32::DeviceContext *d = w32::FindDC(dc);
    // Contexts from BeginPaint are refused because EndPaint ends them, after using their paint
    // region.
    if (!d || d->memory || d->paint) return 0;
    w32::RemoveDC(dc);
    return 1;
}
