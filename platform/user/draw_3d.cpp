// The 3-D look of windows and controls, drawn with plain lines and fills.
#include "user/draw_3d.h"

#include "gdi/graphics.h"

namespace w32 {
namespace {

// The right and bottom bounds are exclusive, as in a RECT. An empty or inverted span draws
// nothing, so callers may pass the bounds of a rectangle too small for its edges.
void Line(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF colour) {
    if (right > left && bottom > top) FillSolid(dc, RectOf(left, top, right, bottom), colour);
}

}  // namespace

void FillSolid(HDC dc, const RECT &r, COLORREF colour) {
    DrawTarget t;
    // The rectangle is logical and FillArea works in device coordinates, hence ToDevice. A DC
    // without a target is skipped silently.
    if (TargetOf(dc, t)) FillArea(t, ToDevice(t, r), colour);
}

void Edge(HDC dc, const RECT &r, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left lines stop one pixel short, so the top right and bottom left corners take
    // the bottomRight colour. For 0,0,10,10 the top line covers x 0 to 8 and the right line has
    // all of x 9.
    Line(dc, r.left, r.top, r.right - 1, r.top + 1, topLeft);
    Line(dc, r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
    Line(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
    Line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
}

void RaisedFace(HDC dc, const RECT &r, bool pressed) {
    // The fill covers all of r, so it has to come before the two rings of edges.
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    RECT inner = RectOf(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    if (pressed) {
        Edge(dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        Edge(dc, inner, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
        return;
    }
    Edge(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    Edge(dc, inner, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void SunkenEdge(HDC dc, const RECT &r) {
    Edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    Edge(dc, RectOf(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), GetSysColor(COLOR_3DDKSHADOW),
         GetSysColor(COLOR_3DLIGHT));
}

void DrawArrow(HDC dc, const RECT &r, Arrow direction, COLORREF colour) {
    // Four rows of 7, 5, 3 and 1 pixels, the point toward the direction.
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; i++) {
        // The half width shrinks from 3 to 0. For Down, the first row is 7 pixels wide at cy - 2
        // and the last is the single pixel at cy + 1.
        int half = 3 - i;
        switch (direction) {
        case Arrow::Down: Line(dc, cx - half, cy - 2 + i, cx + half + 1, cy - 1 + i, colour); break;
        case Arrow::Up: Line(dc, cx - half, cy + 1 - i, cx + half + 1, cy + 2 - i, colour); break;
        case Arrow::Right: Line(dc, cx - 2 + i, cy - half, cx - 1 + i, cy + half + 1, colour); break;
        case Arrow::Left: Line(dc, cx + 1 - i, cy - half, cx + 2 - i, cy + half + 1, colour); break;
        }
    }
}

void DrawCheckMark(HDC dc, const RECT &r, COLORREF colour) {
    // A 7 x 7 tick, three pixels thick.
    int x = (r.left + r.right) / 2 - 3, y = (r.top + r.bottom) / 2 - 3;
    // The top of each column's three pixels: column 2 is the lowest and covers y + 4 to y + 6.
    static const int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; i++) Line(dc, x + i, y + kTop[i], x + i + 1, y + kTop[i] + 3, colour);
}

void Checker(HDC dc, const RECT &r, COLORREF a, COLORREF b) {
    DrawTarget t;
    if (!TargetOf(dc, t)) return;
    // The pixels are written directly below, so both colours are first put into the surface's
    // stored form.
    COLORREF sa = StoreColour(t, a), sb = StoreColour(t, b);
    RECT d = ToDevice(t, r);
    Surface &s = *t.surface;
    // The colour follows the parity of the device position, not the offset within r, so
    // neighbouring checkers on one surface join without a seam.
    for (const RECT &part : Intersect(t.area, Region::FromRect(d)).rects)
        for (LONG y = part.top; y < part.bottom; y++)
            for (LONG x = part.left; x < part.right; x++)
                if (x >= 0 && y >= 0 && x < s.width && y < s.height)
                    s.pixels[(size_t)y * s.width + x] = ((x + y) & 1) ? sb : sa;
}

void DrawCloseMark(HDC dc, const RECT &r, COLORREF colour) {
    int x = (r.left + r.right) / 2 - 4, y = (r.top + r.bottom) / 2 - 4;
    // Two diagonals of two-pixel steps, 8 wide and 7 high, which meet in row 3 at x + 3 and x + 4.
    for (int i = 0; i < 7; i++) {
        Line(dc, x + i, y + i, x + i + 2, y + i + 1, colour);
        Line(dc, x + 6 - i, y + i, x + 8 - i, y + i + 1, colour);
    }
}

}  // namespace w32
