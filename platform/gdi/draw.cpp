// Drawing on device contexts: single pixels, block transfers with the ternary
// raster operations, and icons.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

namespace w32 {
namespace {

bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
bool UsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// The result of a ternary raster operation on 24-bit colours: bit n of the
// operation's index byte is the result for pattern, source and destination bits
// P S D with n = 4P + 2S + D.
COLORREF Rop3(DWORD rop, COLORREF p, COLORREF s, COLORREF d) {
    unsigned index = (rop >> 16) & 0xFF;
    uint32_t result = 0;
    for (int n = 0; n < 8; n++) {
        if (!((index >> n) & 1)) continue;
        uint32_t term = (n & 4 ? p : ~p) & (n & 2 ? s : ~s) & (n & 1 ? d : ~d);
        result |= term;
    }
    return result & 0x00FFFFFF;
}

}  // namespace

RECT ToDevice(const DrawTarget &t, const RECT &r) {
    return RectOf(r.left + t.originX, r.top + t.originY, r.right + t.originX, r.bottom + t.originY);
}

bool BrushColour(HBRUSH brush, COLORREF &colour) {
    GdiObject *o = FindObject(brush, ObjectKind::Brush);
    if (!o || o->hollow) return false;
    colour = o->colour;
    return true;
}

}  // namespace w32

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    w32::DrawTarget target;
    if (!w32::TargetOf(dc, target)) return CLR_INVALID;
    int dx = x + target.originX, dy = y + target.originY;
    if (!target.area.Contains(dx, dy) || dx < 0 || dy < 0 || dx >= target.surface->width ||
        dy >= target.surface->height)
        return CLR_INVALID;
    return target.surface->At(dx, dy);
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    w32::DrawTarget target;
    if (!w32::TargetOf(dc, target)) return (COLORREF)-1;
    int dx = x + target.originX, dy = y + target.originY;
    if (!target.area.Contains(dx, dy) || dx < 0 || dy < 0 || dx >= target.surface->width ||
        dy >= target.surface->height)
        return (COLORREF)-1;
    target.surface->Put(dx, dy, colour);
    return target.surface->At(dx, dy);
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    w32::DrawTarget to;
    w32::DeviceContext *destDC = w32::FindDC(dest);
    if (!destDC || !w32::TargetOf(dest, to)) return FALSE;
    bool needSource = w32::UsesSource(rop);
    w32::DrawTarget from;
    w32::DeviceContext *sourceDC = needSource ? w32::FindDC(source) : nullptr;
    if (needSource && (!sourceDC || !w32::TargetOf(source, from))) return FALSE;
    COLORREF pattern = 0;
    if (w32::UsesPattern(rop) && !w32::BrushColour((HBRUSH)destDC->brush, pattern)) pattern = 0;
    if (width <= 0 || height <= 0) return TRUE;

    // The source block is read first, so that a transfer within one surface sees
    // the pixels as they were.
    std::vector<COLORREF> block;
    std::vector<bool> present;
    if (needSource) {
        block.assign((size_t)width * height, 0);
        present.assign((size_t)width * height, false);
        const w32::Surface &s = *from.surface;
        bool monoToColour = s.bitsPerPixel == 1 && to.surface->bitsPerPixel != 1;
        bool colourToMono = s.bitsPerPixel != 1 && to.surface->bitsPerPixel == 1;
        for (int j = 0; j < height; j++)
            for (int i = 0; i < width; i++) {
                int sx = sourceX + i + from.originX, sy = sourceY + j + from.originY;
                if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
                COLORREF c = s.At(sx, sy);
                // Monochrome white takes the destination's background colour and black
                // its text colour; to monochrome, the source's background colour is white.
                if (monoToColour) c = c ? destDC->bkColour : destDC->textColour;
                if (colourToMono) c = c == (sourceDC->bkColour & 0xFFFFFF) ? RGB(255, 255, 255) : 0;
                block[(size_t)j * width + i] = c & 0xFFFFFF;
                present[(size_t)j * width + i] = true;
            }
    }
    w32::Surface &d = *to.surface;
    w32::Region area =
        w32::Intersect(to.area, w32::Region::FromRect(w32::RectOf(x + to.originX, y + to.originY,
                                                                  x + to.originX + width, y + to.originY + height)));
    for (const RECT &r : area.rects)
        for (LONG dy = r.top; dy < r.bottom; dy++)
            for (LONG dx = r.left; dx < r.right; dx++) {
                if (dx < 0 || dy < 0 || dx >= d.width || dy >= d.height) continue;
                size_t k = (size_t)(dy - y - to.originY) * width + (size_t)(dx - x - to.originX);
                if (needSource && !present[k]) continue;
                COLORREF s = needSource ? block[k] : 0;
                d.Put(dx, dy, w32::Rop3(rop, pattern, s, d.At(dx, dy)));
            }
    return TRUE;
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (w32::UsesSource(rop)) return FALSE;
    return BitBlt(dc, x, y, width, height, nullptr, 0, 0, rop);
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    w32::DrawTarget target;
    w32::GdiObject *o = w32::FindObject(icon);
    if (!o || !o->image || !w32::TargetOf(dc, target)) return FALSE;
    const w32::Surface &image = *o->image;
    for (int j = 0; j < image.height; j++)
        for (int i = 0; i < image.width; i++) {
            if (o->mask && o->mask->At(i, j)) continue;
            int dx = x + i + target.originX, dy = y + j + target.originY;
            if (target.area.Contains(dx, dy)) target.surface->Put(dx, dy, image.At(i, j));
        }
    return TRUE;
}
