// Graphics objects: stock objects, brushes, bitmaps and palettes, their deletion
// and their descriptions.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

#include <cstring>

namespace w32 {
namespace {

// Implements the platform calls that create, describe and delete graphics objects, on top of the
// handle tables. Each creator checks its arguments, fills a GdiObject and passes ownership to
// AddObject, whose number becomes the handle. Both bitmap calls share NewBitmap, which starts the
// pixels at zero: black as a colour and also as index 0 of the system palette. The other calls
// look the handle up again and answer by the object's kind.
HBITMAP NewBitmap(int width, int height, int bpp) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjectKind::Bitmap;
    o->image = std::make_unique<Surface>(width, height, bpp, RGB(0, 0, 0));
    // Colour bitmaps of a palette screen hold its palette indices.
    o->image->indexed = bpp == 8 && TheDesktop().paletteDevice;
    return (HBITMAP)AddObject(std::move(o));
}

int ScreenDepth() { return TheDesktop().paletteDevice ? 8 : 24; }

}  // namespace

// Only a rule whose result is exactly "fail" counts; a call without a rule proceeds normally.
bool GdiCallFails(const char *call) {
    const FaultRule *rule = FindFault("gdi", call);
    return rule && rule->result == "fail";
}

}  // namespace w32

HGDIOBJ WINAPI GetStockObject(int index) { return w32::StockHandle(index); }

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    auto o = std::make_unique<w32::GdiObject>();
    o->kind = w32::ObjectKind::Brush;
    // PALETTEINDEX and PALETTERGB colours keep their kind in the high byte.
    o->colour = colour & 0x03FFFFFF;
    return (HBRUSH)w32::AddObject(std::move(o));
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    w32::GdiObject *o = w32::FindObject(object);
    if (!o) return FALSE;
    // Tested before the selection check, so deleting a stock object reports success even while it
    // is selected, and leaves it in place.
    if (o->stock) return TRUE;
    // An object still selected into a device context is not deleted.
    if (w32::SelectedAnywhere(object)) return FALSE;
    return w32::RemoveObject(object) ? TRUE : FALSE;
}

DWORD WINAPI GetObjectType(HGDIOBJ object) {
    // Device contexts live in a table of their own, which FindObject does not search.
    if (w32::DeviceContext *dc = w32::FindDC((HDC)object)) return dc->memory ? OBJ_MEMDC : OBJ_DC;
    w32::GdiObject *o = w32::FindObject(object);
    if (!o) return 0;
    switch (o->kind) {
    case w32::ObjectKind::Brush: return OBJ_BRUSH;
    case w32::ObjectKind::Pen: return OBJ_PEN;
    case w32::ObjectKind::Font: return OBJ_FONT;
    case w32::ObjectKind::Bitmap: return OBJ_BITMAP;
    case w32::ObjectKind::Region: return OBJ_REGION;
    case w32::ObjectKind::Palette: return OBJ_PAL;
    // Icons and cursors have no type code here and answer 0, like an unknown handle.
    default: return 0;
    }
}

int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    w32::GdiObject *o = w32::FindObject(object);
    if (!o) return 0;
    if (o->kind == w32::ObjectKind::Bitmap) {
        // Without a buffer the call returns the size needed, so a caller can ask first and
        // allocate afterwards.
        if (!buffer) return (int)sizeof(BITMAP);
        if (size < (int)sizeof(BITMAP)) return 0;
        BITMAP bm;
        memset(&bm, 0, sizeof bm);
        bm.bmWidth = o->image->width;
        bm.bmHeight = o->image->height;
        // Rows are rounded up to whole 16-bit words: 3 pixels of 24 bits are 72 bits, (72 + 15) /
        // 16 = 5 words, so 10 bytes. CreateBitmap reads its rows with the same formula.
        bm.bmWidthBytes = ((o->image->width * o->image->bitsPerPixel + 15) / 16) * 2;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = (WORD)o->image->bitsPerPixel;
        memcpy(buffer, &bm, sizeof bm);
        return (int)sizeof(BITMAP);
    }
    if (o->kind == w32::ObjectKind::Palette) {
        if (!buffer) return (int)sizeof(WORD);
        if (size < (int)sizeof(WORD)) return 0;
        // A palette is described by its entry count alone; the colours come from
        // GetPaletteEntries.
        WORD count = (WORD)o->palette.size();
        memcpy(buffer, &count, sizeof count);
        return (int)sizeof(WORD);
    }
    return 0;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d || width < 0 || height < 0 || w32::GdiCallFails("CreateCompatibleBitmap")) return nullptr;
    // An empty size still yields a valid handle, to a monochrome bitmap of one pixel.
    if (width == 0 || height == 0) return w32::NewBitmap(1, 1, 1);
    int depth = w32::ScreenDepth();
    // A memory DC makes bitmaps like the one selected into it, monochrome at first.
    if (d->memory) {
        w32::GdiObject *selected = w32::FindObject(d->bitmap, w32::ObjectKind::Bitmap);
        // With a monochrome bitmap selected, the result is monochrome even on a colour screen.
        depth = selected ? selected->image->bitsPerPixel : 1;
    }
    return w32::NewBitmap(width, height, depth);
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void *bits) {
    if (width <= 0 || height <= 0 || planes != 1) return nullptr;
    // Depth 8 is refused, so NewBitmap never marks these surfaces as indexed and the loop below
    // can store plain RGB colours.
    if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    HBITMAP bitmap = w32::NewBitmap(width, height, (int)bitsPerPixel);
    if (!bits) return bitmap;
    w32::Surface &s = *w32::FindObject(bitmap)->image;
    const unsigned char *p = (const unsigned char *)bits;
    // Rows of the platform's device-dependent bitmaps are padded to 16 bits.
    size_t rowBytes = (((size_t)width * bitsPerPixel + 15) / 16) * 2;
    for (int y = 0; y < height; y++) {
        const unsigned char *row = p + (size_t)y * rowBytes;
        for (int x = 0; x < width; x++) {
            if (bitsPerPixel == 1) {
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted
                // right by 5. A set bit is white.
                bool white = (row[x / 8] >> (7 - x % 8)) & 1;
                s.Put(x, y, white ? RGB(255, 255, 255) : RGB(0, 0, 0));
            } else {
                const unsigned char *px = row + (size_t)x * (bitsPerPixel / 8);
                // The source bytes run blue, green, red, the reverse of RGB's arguments. At 32
                // bits the fourth byte is skipped.
                s.Put(x, y, RGB(px[2], px[1], px[0]));
            }
        }
    }
    return bitmap;
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette) {
    if (!palette || palette->palNumEntries == 0 || w32::GdiCallFails("CreatePalette")) return nullptr;
    auto o = std::make_unique<w32::GdiObject>();
    o->kind = w32::ObjectKind::Palette;
    // The entries are copied with their flags, which Realise needs later. The mapping stays empty
    // until the palette is realised.
    o->palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return (HPALETTE)w32::AddObject(std::move(o));
}

UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
    w32::GdiObject *o = w32::FindObject(palette, w32::ObjectKind::Palette);
    if (!o) return 0;
    UINT size = (UINT)o->palette.size();
    if (!entries) return size;
    if (start >= size) return 0;
    // Comparing with size - start avoids overflow in start + count, and the check above keeps the
    // subtraction from wrapping. With 16 entries, start 10 and count 20, 6 are copied.
    UINT n = count < size - start ? count : size - start;
    for (UINT i = 0; i < n; i++) entries[i] = o->palette[start + i];
    return n;
}
