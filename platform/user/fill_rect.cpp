// Rectangles filled and framed with a brush or a system colour (a class
// background's COLOR_x + 1), and the solid brushes of the system colours.
#include "desktop/desktop.h"
#include "user/window_state.h"

#include <map>

namespace w32 {
namespace {

std::map<int, HBRUSH> &SystemBrushes() {
    static std::map<int, HBRUSH> brushes;
    return brushes;
}

void ForgetSystemBrushes() { SystemBrushes().clear(); }

const bool registered = (RegisterReset(ForgetSystemBrushes), true);

// A brush handle as FillRect takes it: a brush, or a system colour index plus 1.
bool FillColour(HBRUSH brush, COLORREF &colour) {
    uintptr_t n = (uintptr_t)brush;
    if (n >= 1 && n <= COLOR_BTNTEXT + 1) {
        colour = GetSysColor((int)n - 1);
        return true;
    }
    return BrushColour(brush, colour);
}

}  // namespace

HBRUSH SystemColourBrush(int index) {
    (void)registered;
    std::map<int, HBRUSH> &brushes = SystemBrushes();
    auto it = brushes.find(index);
    if (it != brushes.end()) return it->second;
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjectKind::Brush;
    o->stock = true;
    o->colour = GetSysColor(index);
    HBRUSH brush = (HBRUSH)AddObject(std::move(o));
    brushes[index] = brush;
    return brush;
}

}  // namespace w32

int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush) {
    w32::DrawTarget target;
    COLORREF colour;
    if (!rect || !w32::TargetOf(dc, target)) return 0;
    if (!w32::FillColour(brush, colour)) return 1;
    w32::FillArea(target, w32::ToDevice(target, *rect), colour);
    return 1;
}

int WINAPI FrameRect(HDC dc, const RECT *rect, HBRUSH brush) {
    w32::DrawTarget target;
    COLORREF colour;
    if (!rect || !w32::TargetOf(dc, target)) return 0;
    if (!w32::FillColour(brush, colour) || w32::RectIsEmpty(*rect)) return 1;
    RECT r = w32::ToDevice(target, *rect);
    w32::FillArea(target, w32::RectOf(r.left, r.top, r.right, r.top + 1), colour);
    w32::FillArea(target, w32::RectOf(r.left, r.bottom - 1, r.right, r.bottom), colour);
    w32::FillArea(target, w32::RectOf(r.left, r.top, r.left + 1, r.bottom), colour);
    w32::FillArea(target, w32::RectOf(r.right - 1, r.top, r.right, r.bottom), colour);
    return 1;
}
