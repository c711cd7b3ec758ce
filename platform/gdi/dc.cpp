// Device contexts: memory DCs, the objects selected into a DC, its colours, its
// clip region, the capabilities of the desktop's display, and where a DC draws.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

namespace w32 {
namespace {

// Keeps the state of device contexts and works out where each one draws. CreateCompatibleDC starts
// a memory DC with default objects and a shared small bitmap, and SelectObject swaps objects while
// tracking which DC holds a bitmap. The colour and mode setters return the previous value.
// TargetOf turns a DC handle into a surface, an origin and a drawable area; for window DCs it asks
// the locator that SetWindowClientLocator installs.
HBITMAP &DefaultBitmapSlot() {
    static HBITMAP bitmap;
    return bitmap;
}

void ForgetDefaultBitmap() { DefaultBitmapSlot() = nullptr; }

const bool registered = (RegisterReset(ForgetDefaultBitmap), true);

// While this is null, TargetOf fails for window DCs.
WindowClientLocator g_locateWindowClient = nullptr;

// The 1 x 1 monochrome bitmap that every new memory DC holds.
HBITMAP DefaultBitmap() {
    (void)registered;
    HBITMAP &bitmap = DefaultBitmapSlot();
    // The stored handle is looked up again, so a bitmap that no longer exists is replaced by a new
    // one.
    if (!bitmap || !FindObject(bitmap)) {
        auto o = std::make_unique<GdiObject>();
        o->kind = ObjectKind::Bitmap;
        // The stock mark lets SelectObject accept this bitmap in several memory DCs at once.
        o->stock = true;
        o->image = std::make_unique<Surface>(1, 1, 1, RGB(0, 0, 0));
        bitmap = (HBITMAP)AddObject(std::move(o));
    }
    return bitmap;
}

HGDIOBJ &SlotFor(DeviceContext &dc, ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Pen: return dc.pen;
    case ObjectKind::Font: return dc.font;
    case ObjectKind::Bitmap: return dc.bitmap;
    case ObjectKind::Palette: return dc.palette;
    // Brushes land here; SelectObject turns regions, palettes, icons and cursors away before it
    // asks for a slot.
    default: return dc.brush;
    }
}

}  // namespace

void SetWindowClientLocator(WindowClientLocator locate) { g_locateWindowClient = locate; }

// A DC with the platform's default objects selected.
std::unique_ptr<DeviceContext> NewDeviceContext() {
    auto dc = std::make_unique<DeviceContext>();
    dc->brush = StockHandle(WHITE_BRUSH);
    dc->pen = StockHandle(BLACK_PEN);
    dc->font = StockHandle(SYSTEM_FONT);
    dc->palette = StockHandle(DEFAULT_PALETTE);
    return dc;
}

// Picks the surface by the kind of DC: the selected bitmap, a window's part of the screen, or the
// whole screen. The area is in surface coordinates, while clip and paint regions are kept relative
// to the DC and must be moved by the origin first. On false the target may be partly filled and
// must not be used.
bool TargetOf(HDC handle, DrawTarget &target) {
    DeviceContext *dc = FindDC(handle);
    if (!dc) return false;
    if (dc->memory) {
        GdiObject *bitmap = FindObject(dc->bitmap, ObjectKind::Bitmap);
        if (!bitmap) return false;
        target.surface = bitmap->image.get();
        target.originX = target.originY = 0;
        target.area = Region::FromRect(RectOf(0, 0, target.surface->width, target.surface->height));
    } else if (dc->window) {
        POINT origin;
        if (!g_locateWindowClient || !g_locateWindowClient(dc->window, origin, target.area)) return false;
        target.surface = &Screen();
        target.originX = origin.x;
        target.originY = origin.y;
        // A paint DC draws only inside its paint region, even where more of the window is visible.
        if (dc->paint) {
            Region update = dc->paintRegion;
            update.Offset(origin.x, origin.y);
            target.area = Intersect(target.area, update);
        }
    } else {
        target.surface = &Screen();
        target.originX = target.originY = 0;
        target.area = Region::FromRect(RectOf(0, 0, target.surface->width, target.surface->height));
    }
    target.palette = dc->palette;
    if (dc->hasClip) {
        Region clip = dc->clip;
        // With the origin at (100, 50), a clip of (0, 0)-(10, 10) limits drawing to (100,
        // 50)-(110, 60).
        clip.Offset(target.originX, target.originY);
        target.area = Intersect(target.area, clip);
    }
    return true;
}

}  // namespace w32

HDC WINAPI CreateCompatibleDC(HDC dc) {
    // A null handle is accepted, but one that names no DC is refused.
    if ((dc && !w32::FindDC(dc)) || w32::GdiCallFails("CreateCompatibleDC")) return nullptr;
    std::unique_ptr<w32::DeviceContext> memory = w32::NewDeviceContext();
    memory->memory = true;
    // Until the caller selects a bitmap of its own, drawing reaches only this single pixel.
    memory->bitmap = w32::DefaultBitmap();
    return w32::AddDC(std::move(memory));
}

BOOL WINAPI DeleteDC(HDC dc) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d || d->window) return FALSE;
    // If the mark stayed, SelectObject would refuse to put the bitmap into another DC.
    if (w32::GdiObject *bitmap = w32::FindObject(d->bitmap, w32::ObjectKind::Bitmap)) bitmap->selectedInto = nullptr;
    w32::RemoveDC(dc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    w32::DeviceContext *d = w32::FindDC(dc);
    w32::GdiObject *o = w32::FindObject(object);
    if (!d || !o) return nullptr;
    // A region has no slot to swap: it becomes the clip, and the result is the region's kind cast
    // to a handle, not a previous object to restore.
    if (o->kind == w32::ObjectKind::Region) {
        d->hasClip = true;
        d->clip = o->region;
        return (HGDIOBJ)(uintptr_t)d->clip.Kind();
    }
    // In Win32 palettes are selected with SelectPalette, and icons and cursors are not selectable
    // at all.
    if (o->kind == w32::ObjectKind::Palette || o->kind == w32::ObjectKind::Icon || o->kind == w32::ObjectKind::Cursor)
        return nullptr;
    if (o->kind == w32::ObjectKind::Bitmap) {
        // Only memory DCs hold bitmaps, and a bitmap is in one DC at a time.
        if (!d->memory) return nullptr;
        if (o->selectedInto && o->selectedInto != dc && !o->stock) return nullptr;
        // The old bitmap is released before the new one is marked. When the same bitmap is
        // selected again, the reverse order would erase its mark.
        if (w32::GdiObject *old = w32::FindObject(d->bitmap, w32::ObjectKind::Bitmap)) old->selectedInto = nullptr;
        o->selectedInto = dc;
    }
    HGDIOBJ &slot = w32::SlotFor(*d, o->kind);
    HGDIOBJ previous = slot;
    slot = object;
    return previous;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d) return CLR_INVALID;
    COLORREF old = d->textColour;
    d->textColour = colour;
    return old;
}

COLORREF WINAPI GetTextColor(HDC dc) {
    w32::DeviceContext *d = w32::FindDC(dc);
    return d ? d->textColour : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d) return CLR_INVALID;
    COLORREF old = d->bkColour;
    d->bkColour = colour;
    return old;
}

COLORREF WINAPI GetBkColor(HDC dc) {
    w32::DeviceContext *d = w32::FindDC(dc);
    return d ? d->bkColour : CLR_INVALID;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    w32::DeviceContext *d = w32::FindDC(dc);
    // Zero is free to mean failure, because TRANSPARENT is 1 and OPAQUE is 2.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = d->bkMode;
    d->bkMode = mode;
    return old;
}

int WINAPI GetBkMode(HDC dc) {
    w32::DeviceContext *d = w32::FindDC(dc);
    return d ? d->bkMode : 0;
}

int WINAPI SelectClipRgn(HDC dc, HRGN region) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d) return ERROR;
    // A null region removes the clip. TargetOf looks at the flag, not at whether the region is
    // empty.
    if (!region) {
        d->hasClip = false;
        d->clip = w32::Region();
        return SIMPLEREGION;
    }
    w32::GdiObject *o = w32::FindObject(region, w32::ObjectKind::Region);
    if (!o) return ERROR;
    d->hasClip = true;
    // The new region replaces the old clip instead of being combined with it.
    d->clip = o->region;
    return d->clip.Kind();
}

int WINAPI GetClipBox(HDC dc, LPRECT rect) {
    w32::DrawTarget target;
    if (!rect || !w32::TargetOf(dc, target)) return ERROR;
    w32::Region area = target.area;
    // Moves the area back from surface to DC coordinates: with the origin at (100, 50), an area
    // starting there is reported from (0, 0).
    area.Offset(-target.originX, -target.originY);
    *rect = area.Bounds();
    return area.Kind();
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
    if (!w32::FindDC(dc)) return 0;
    const w32::Desktop &desk = w32::TheDesktop();
    // This flag decides all the colour answers together, so that they agree: a palette display
    // reports 8 bits, 256 entries and RC_PALETTE.
    bool palette = desk.paletteDevice;
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return desk.screenWidth;
    case VERTRES: return desk.screenHeight;
    // Millimetres at 96 dots per inch, with 25.4 mm to the inch, in whole numbers: 640 pixels give
    // 640 * 254 / 960 = 169.
    case HORZSIZE: return desk.screenWidth * 254 / 960;
    case VERTSIZE: return desk.screenHeight * 254 / 960;
    case BITSPIXEL: return palette ? 8 : 24;
    case PLANES: return 1;
    // Win32 reports -1 here for displays with more than 8 bits per pixel.
    case NUMCOLORS: return palette ? 20 : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | (palette ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY: return 36;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 24;
    default: return 0;
    }
}
