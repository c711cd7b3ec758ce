// Regions as lists of disjoint rectangles, and the region functions of the
// platform over them.
#include "gdi/graphics.h"

#include <algorithm>

namespace w32 {

// Handles areas as lists of half-open rectangles that do not overlap, with empty ones dropped, so
// that an empty list is the empty region. Cutting one rectangle by another is the base step: a
// difference is repeated cutting, a union is the first list plus what the second adds beyond it,
// and an exclusive-or is the union of both differences. The handle functions look up the region
// objects, work on these lists and store the result in the target object. Lists are not merged
// afterwards, so they can grow as regions are combined.
bool RectIsEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectOf(LONG left, LONG top, LONG right, LONG bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

Region Region::FromRect(const RECT &r) {
    Region region;
    if (!RectIsEmpty(r)) region.rects.push_back(r);
    return region;
}

// An empty region has no first rectangle to start from, so it gives all zeros.
RECT Region::Bounds() const {
    if (rects.empty()) return RectOf(0, 0, 0, 0);
    RECT b = rects[0];
    for (const RECT &r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::Contains(int x, int y) const {
    for (const RECT &r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

void Region::Offset(int dx, int dy) {
    for (RECT &r : rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// As the rectangles are disjoint, their areas add up to the area of the bounds exactly when they
// fill it. The halves (0,0,5,10) and (5,0,10,10) add up to 100, the area of their bounds, so the
// region counts as simple although it is held as two rectangles.
int Region::Kind() const {
    if (rects.empty()) return NULLREGION;
    RECT b = Bounds();
    long long area = 0;
    for (const RECT &r : rects) area += (long long)(r.right - r.left) * (r.bottom - r.top);
    return area == (long long)(b.right - b.left) * (b.bottom - b.top) ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

// The result in out is of use only when this returns true, as rectangles that do not meet give
// inverted corners. Touching is not overlap: (0,0,5,5) and (5,0,9,5) give left 5 and right 5,
// which is empty.
bool Overlap(const RECT &a, const RECT &b, RECT &out) {
    out = RectOf(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
    return !RectIsEmpty(out);
}

// a minus b as at most four rectangles: the bands above and below b, and the
// parts left and right of it.
void SubtractRect(const RECT &a, const RECT &b, std::vector<RECT> &out) {
    RECT common;
    if (!Overlap(a, b, common)) {
        out.push_back(a);
        return;
    }
    // The bands above and below take the full width of a, and the side parts only the height of
    // the overlap, so no pixel lands in two pieces. (0,0,10,10) minus (3,3,6,6) gives (0,0,10,3),
    // (0,6,10,10), (0,3,3,6) and (6,3,10,6).
    if (a.top < common.top) out.push_back(RectOf(a.left, a.top, a.right, common.top));
    if (common.bottom < a.bottom) out.push_back(RectOf(a.left, common.bottom, a.right, a.bottom));
    if (a.left < common.left) out.push_back(RectOf(a.left, common.top, common.left, common.bottom));
    if (common.right < a.right) out.push_back(RectOf(common.right, common.top, a.right, common.bottom));
}

}  // namespace

Region Intersect(const Region &a, const Region &b) {
    Region out;
    RECT common;
    for (const RECT &ra : a.rects)
        for (const RECT &rb : b.rects)
            if (Overlap(ra, rb, common)) out.rects.push_back(common);
    return out;
}

// Each rectangle of b cuts the pieces left by the ones before it, so what remains lies outside all
// of b.
Region Subtract(const Region &a, const Region &b) {
    std::vector<RECT> pieces = a.rects;
    for (const RECT &rb : b.rects) {
        std::vector<RECT> next;
        for (const RECT &piece : pieces) SubtractRect(piece, rb, next);
        pieces.swap(next);
    }
    Region out;
    out.rects = pieces;
    return out;
}

// Only the part of b outside a is added. Appending b whole would count shared pixels twice and
// break the area sum in Kind.
Region Unite(const Region &a, const Region &b) {
    Region out = a;
    Region extra = Subtract(b, a);
    out.rects.insert(out.rects.end(), extra.rects.begin(), extra.rects.end());
    return out;
}

Region Exclusive(const Region &a, const Region &b) { return Unite(Subtract(a, b), Subtract(b, a)); }

}  // namespace w32

namespace {

w32::GdiObject *RegionObject(HRGN region) { return w32::FindObject(region, w32::ObjectKind::Region); }

}  // namespace

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    auto object = std::make_unique<w32::GdiObject>();
    object->kind = w32::ObjectKind::Region;
    // The platform orders the corners of a rectangle given the wrong way round.
    object->region = w32::Region::FromRect(
        w32::RectOf(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)));
    return (HRGN)w32::AddObject(std::move(object));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT *rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The object keeps its handle and only its rectangles are replaced. Equal edges give an empty
// region, which is still a success.
BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    w32::GdiObject *object = RegionObject(region);
    if (!object) return FALSE;
    object->region = w32::Region::FromRect(
        w32::RectOf(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)));
    return TRUE;
}

int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
    w32::GdiObject *object = RegionObject(region);
    if (!object) return ERROR;
    object->region.Offset(dx, dy);
    return object->region.Kind();
}

// The target must exist already, and it may also be one of the sources, since each result is built
// as a new region before it is assigned.
int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    w32::GdiObject *target = RegionObject(dest);
    w32::GdiObject *first = RegionObject(a);
    if (!target || !first) return ERROR;
    // A copy is settled before b is looked up, so b does not matter in this mode.
    if (mode == RGN_COPY) {
        target->region = first->region;
        return target->region.Kind();
    }
    w32::GdiObject *second = RegionObject(b);
    if (!second) return ERROR;
    switch (mode) {
    case RGN_AND: target->region = w32::Intersect(first->region, second->region); break;
    case RGN_OR: target->region = w32::Unite(first->region, second->region); break;
    case RGN_XOR: target->region = w32::Exclusive(first->region, second->region); break;
    case RGN_DIFF: target->region = w32::Subtract(first->region, second->region); break;
    // An unknown mode leaves the target as it was.
    default: return ERROR;
    }
    return target->region.Kind();
}

int WINAPI GetRgnBox(HRGN region, LPRECT rect) {
    w32::GdiObject *object = RegionObject(region);
    if (!object || !rect) return ERROR;
    *rect = object->region.Bounds();
    return object->region.Kind();
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
    w32::GdiObject *object = RegionObject(region);
    return object && object->region.Contains(x, y) ? TRUE : FALSE;
}
