// Drawing on device contexts: single pixels, block transfers with the ternary
// raster operations, and icons.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

#include <algorithm>
#include <memory>

namespace w32 {

// Turns a source pixel into the destination's kind of value. A monochrome
// source gives the destination's text colour for 0 bits and its background
// colour for 1 bits; a colour source on a monochrome destination gives 1 bits
// where it has the source's background colour and 0 bits elsewhere.
struct PixelConverter {
    // The way is settled once from the two surfaces, and the call operator then applies it to each
    // pixel. A default converter passes pixels through unchanged.
    enum class Way { Same, FromMono, ToMono, IndexToColour, ColourToIndex } way = Way::Same;
    COLORREF zero = 0, one = 0, background = 0;
    PixelConverter() = default;
    PixelConverter(const Surface &s, const DeviceContext &sourceDC, const DrawTarget &from, const Surface &d,
                   const DeviceContext &destDC, const DrawTarget &to) {
        bool sMono = s.bitsPerPixel == 1, dMono = d.bitsPerPixel == 1;
        // The monochrome cases come first, so an indexed source on a monochrome destination is
        // compared with the background instead of being turned into colours.
        if (sMono && !dMono) {
            way = Way::FromMono;
            // Both colours are put into the destination's stored form now, so the results can be
            // written without further conversion.
            zero = StoreColour(to, destDC.textColour);
            one = StoreColour(to, destDC.bkColour);
        } else if (!sMono && dMono) {
            way = Way::ToMono;
            // This is compared with raw source pixels, so it needs the source's stored form, not
            // the destination's.
            background = StoreColour(from, sourceDC.bkColour);
        } else if (s.indexed && !d.indexed && !dMono) {
            way = Way::IndexToColour;
        } else if (!s.indexed && d.indexed) {
            way = Way::ColourToIndex;
        }
    }
    COLORREF operator()(COLORREF c) {
        switch (way) {
        case Way::FromMono: return c ? one : zero;
        case Way::ToMono: return c == background ? 0xFFFFFF : 0;
        case Way::IndexToColour: return ShownColour(Screen(), c);
        case Way::ColourToIndex:
            // The last lookup is remembered, so a run of equal pixels searches the system colours
            // once.
            if (c != lastIn) {
                lastIn = c;
                lastOut = (COLORREF)NearestSystemIndex(c);
            }
            return lastOut;
        default: return c;
        }
    }
    // The starting value has a nonzero top byte, so no 24-bit colour equals it and the first pixel
    // is looked up.
    COLORREF lastIn = 0xFFFFFFFF, lastOut = 0;
};

namespace {

// Compares the index bits that differ only in S, which lie two apart; any difference means the
// source matters. SRCCOPY, 0xCC, gives (0x33 ^ 0xCC) & 0x33 = 0x33, while PATCOPY, 0xF0, gives
// (0x3C ^ 0xF0) & 0x33 = 0.
bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
// The same test for P, whose index bits lie four apart: 0xF0 gives 0x0F and 0xCC gives 0.
bool UsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// The result of a ternary raster operation on 24-bit colours: bit n of the
// operation's index byte is the result for pattern, source and destination bits
// P S D with n = 4P + 2S + D.
COLORREF Rop3(DWORD rop, COLORREF p, COLORREF s, COLORREF d) {
    unsigned index = (rop >> 16) & 0xFF;
    uint32_t result = 0;
    for (int n = 0; n < 8; n++) {
        if (!((index >> n) & 1)) continue;
        // The term has a 1 wherever the three inputs have exactly the bits of n. For 0xCC the
        // terms 2, 3, 6 and 7 are joined, which together are the source.
        uint32_t term = (n & 4 ? p : ~p) & (n & 2 ? s : ~s) & (n & 1 ? d : ~d);
        result |= term;
    }
    // The complements set the top byte, which is not part of a colour.
    return result & 0x00FFFFFF;
}

}  // namespace

RECT ToDevice(const DrawTarget &t, const RECT &r) {
    return RectOf(r.left + t.originX, r.top + t.originY, r.right + t.originX, r.bottom + t.originY);
}

// A hollow or unknown brush leaves the colour as it was, so BitBlt goes on with a pattern of 0.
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
    // The surface bounds are checked apart from the area, so the pixel access never depends on the
    // area lying inside the surface.
    if (!target.area.Contains(dx, dy) || dx < 0 || dy < 0 || dx >= target.surface->width ||
        dy >= target.surface->height)
        return CLR_INVALID;
    return w32::ShownColour(*target.surface, target.surface->At(dx, dy));
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    w32::DrawTarget target;
    if (!w32::TargetOf(dc, target)) return (COLORREF)-1;
    int dx = x + target.originX, dy = y + target.originY;
    if (!target.area.Contains(dx, dy) || dx < 0 || dy < 0 || dx >= target.surface->width ||
        dy >= target.surface->height)
        return (COLORREF)-1;
    target.surface->Put(dx, dy, w32::StoreColour(target, colour));
    // Returns the colour as the surface now shows it, which can differ from the one asked for when
    // the surface cannot hold it exactly.
    return w32::ShownColour(*target.surface, target.surface->At(dx, dy));
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    w32::DrawTarget to;
    w32::DeviceContext *destDC = w32::FindDC(dest);
    if (!destDC || !w32::TargetOf(dest, to)) return FALSE;
    // The source handle is looked at only if the operation depends on it, which lets PatBlt pass
    // null.
    bool needSource = w32::UsesSource(rop);
    w32::DrawTarget from;
    w32::DeviceContext *sourceDC = needSource ? w32::FindDC(source) : nullptr;
    if (needSource && (!sourceDC || !w32::TargetOf(source, from))) return FALSE;
    COLORREF pattern = 0;
    if (w32::UsesPattern(rop) && w32::BrushColour((HBRUSH)destDC->brush, pattern))
        pattern = w32::StoreColour(to, pattern);
    // An empty or negative size succeeds without drawing, but only after the handles were found
    // valid.
    if (width <= 0 || height <= 0) return TRUE;
    w32::Surface &d = *to.surface;
    w32::PixelConverter convert;
    if (needSource) convert = w32::PixelConverter(*from.surface, *sourceDC, from, d, *destDC, to);
    // A transfer within one surface reads the pixels as they were.
    std::unique_ptr<w32::Surface> copy;
    const w32::Surface *s = needSource ? from.surface : nullptr;
    // Without the copy, moving a row one pixel to the right would read pixels just written and
    // smear the first one along the row.
    if (s == &d) {
        copy = std::make_unique<w32::Surface>(*s);
        s = copy.get();
    }
    // On an indexed surface a pixel is a palette index, so an inverting operation must be cut back
    // to one byte.
    COLORREF mask = d.indexed ? 0xFF : 0xFFFFFF;
    DWORD op = rop & 0x00FF0000;
    w32::Region area =
        w32::Intersect(to.area, w32::Region::FromRect(w32::RectOf(x + to.originX, y + to.originY,
                                                                  x + to.originX + width, y + to.originY + height)));
    // Adding the shift to a destination pixel gives its source pixel. With x = 10, sourceX = 3 and
    // both origins 0, shiftX is -7, so column 10 reads column 3.
    int shiftX = sourceX + from.originX - x - to.originX, shiftY = sourceY + from.originY - y - to.originY;
    for (const RECT &r : area.rects) {
        // The rows below are indexed directly, so each rectangle must first be cut to the surface.
        LONG left = std::max(r.left, (LONG)0), right = std::min(r.right, (LONG)d.width);
        LONG top = std::max(r.top, (LONG)0), bottom = std::min(r.bottom, (LONG)d.height);
        if (needSource) {
            // Only the part that the source covers is transferred.
            left = std::max(left, (LONG)-shiftX);
            // A column is covered when dx + shiftX lies from 0 up to the source width: a shift of
            // -7 and a width of 5 leave columns 7 to 11.
            right = std::min(right, (LONG)(s->width - shiftX));
            top = std::max(top, (LONG)-shiftY);
            bottom = std::min(bottom, (LONG)(s->height - shiftY));
        }
        for (LONG dy = top; dy < bottom; dy++) {
            COLORREF *row = &d.pixels[(size_t)dy * d.width];
            const COLORREF *src = needSource ? &s->pixels[(size_t)(dy + shiftY) * s->width + shiftX] : nullptr;
            for (LONG dx = left; dx < right; dx++) {
                COLORREF sv = src ? convert(src[dx]) : 0;
                COLORREF &dv = row[dx];
                // The four common operations are done directly and need no mask, since they set no
                // bits that neither operand has. The others go through Rop3.
                switch (op) {
                case SRCCOPY & 0x00FF0000: dv = sv; break;
                case SRCPAINT & 0x00FF0000: dv = dv | sv; break;
                case SRCAND & 0x00FF0000: dv = dv & sv; break;
                case SRCINVERT & 0x00FF0000: dv = dv ^ sv; break;
                default: dv = w32::Rop3(rop, pattern, sv, dv) & mask; break;
                }
                // A monochrome pixel is kept as 0 or 0xFFFFFF, so a partly set result counts as a
                // 1 bit.
                if (d.bitsPerPixel == 1) dv = dv ? 0xFFFFFF : 0;
            }
        }
    }
    return TRUE;
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    // An operation that needs a source is refused, as there is none to read.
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
            // A set mask pixel leaves the destination as it is; an icon without a mask is drawn in
            // full.
            if (o->mask && o->mask->At(i, j)) continue;
            int dx = x + i + target.originX, dy = y + j + target.originY;
            // The area is tested for each pixel, so an icon partly outside it is cut off there and
            // the call still succeeds.
            if (target.area.Contains(dx, dy)) target.surface->Put(dx, dy, w32::StoreColour(target, image.At(i, j)));
        }
    return TRUE;
}
