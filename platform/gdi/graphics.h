// The raster graphics of the layer, which the user part draws with: regions as
// sets of disjoint rectangles, pixel surfaces (the one screen of the desktop and
// the bitmaps), the graphics objects behind the handles and device contexts.
#ifndef W32_GDI_GRAPHICS_H
#define W32_GDI_GRAPHICS_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace w32 {

// ---- Regions ------------------------------------------------------------------
// A region is a list of disjoint, non-empty rectangles (right and bottom edges
// exclusive). Every operation keeps them disjoint.
struct Region {
    std::vector<RECT> rects;

    static Region FromRect(const RECT &r);
    bool Empty() const { return rects.empty(); }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    void Offset(int dx, int dy);
    // The platform's complexity code: NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
};

Region Intersect(const Region &a, const Region &b);
Region Subtract(const Region &a, const Region &b);
Region Unite(const Region &a, const Region &b);
Region Exclusive(const Region &a, const Region &b);
bool RectIsEmpty(const RECT &r);
RECT RectOf(LONG left, LONG top, LONG right, LONG bottom);

// ---- Pixel surfaces -------------------------------------------------------------
// Colours are kept as COLORREF values (red in the low byte); bitsPerPixel is the
// depth the surface reports (1 for monochrome bitmaps, whose pixels are black or
// white).
struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    bool indexed = false;  // pixels are indices into the system palette (palette screens)
    std::vector<COLORREF> pixels;

    Surface(int w, int h, int bpp, COLORREF fill);
    COLORREF At(int x, int y) const { return pixels[(size_t)y * width + x]; }
    // Stores a colour as the surface can hold it (monochrome: black or white).
    void Put(int x, int y, COLORREF c);
    COLORREF Representable(COLORREF c) const;
};

// The screen of the desktop, made on first use with the desktop's size and black.
Surface &Screen();
// A picture of a surface as a PNG file, showing a palette screen through the
// system palette as it is now; false when it cannot be written.
bool WritePngFile(const Surface &surface, const std::string &hostPath);

// ---- Objects behind the handles -------------------------------------------------
enum class ObjectKind { Brush, Pen, Font, Bitmap, Region, Palette, Icon, Cursor };

struct FontSpec {
    int pointSize = 0;  // as a template's FONT statement gives it, 0 when unknown
    int height = 0;
    int width = 0;
    int escapement = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int pitchAndFamily = 0;
    std::string face;
};

struct GdiObject {
    ObjectKind kind = ObjectKind::Brush;
    bool stock = false;
    COLORREF colour = 0;                // brushes and pens
    bool hollow = false;                // NULL_BRUSH and NULL_PEN
    std::unique_ptr<Surface> image;     // bitmaps; icons and cursors
    std::unique_ptr<Surface> mask;      // icons and cursors: white where transparent
    Region region;                      // regions
    std::vector<PALETTEENTRY> palette;  // palettes
    std::vector<int> mapping;           // palettes: system palette index of each entry, once realised
    FontSpec font;                      // fonts
    HDC selectedInto = nullptr;         // bitmaps: the memory DC holding it
};

// The dialog base units of a font, as the dialog manager takes them: the
// average width of the 52 letters, rounded, and the cell height. MS Sans Serif 8
// and Helv 8 give 6 x 13, the System font 8 x 16.
void FontBaseUnits(const std::string &face, int pointSize, int &x, int &y);
void FontBaseUnits(HFONT font, int &x, int &y);
HFONT CreateTemplateFont(const std::string &face, int pointSize);

// The object behind a handle, or null (stock objects included).
GdiObject *FindObject(HGDIOBJ handle);
GdiObject *FindObject(HGDIOBJ handle, ObjectKind kind);
// Registers a new object and gives it a handle.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);
// Deletes a (non-stock) object and frees its number; false when there is none.
bool RemoveObject(HGDIOBJ handle);
// The handle of a stock object (GetStockObject's index), or null.
HGDIOBJ StockHandle(int index);
// True while a DC has the object selected.
bool SelectedAnywhere(HGDIOBJ handle);
// True when the desktop's [faults] make a graphics call fail ("gdi CALL = fail").
bool GdiCallFails(const char *call);
// The colour of a solid brush object; false for a hollow brush or no brush.
bool BrushColour(HBRUSH brush, COLORREF &colour);

// ---- Device contexts ----------------------------------------------------------
struct DeviceContext {
    HWND window = nullptr;  // a window's client area on the screen, or null
    bool memory = false;    // a memory DC drawing into its selected bitmap
    bool paint = false;     // made by BeginPaint: clipped to the update region
    Region paintRegion;     // BeginPaint's region, in client coordinates
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory DCs
    HGDIOBJ palette = nullptr;
    bool paletteBackground = false;  // SelectPalette forced it to the background
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    bool hasClip = false;
    Region clip;  // SelectClipRgn's region, in logical coordinates
};

DeviceContext *FindDC(HDC dc);
// A new DC with the platform's default objects selected (not yet registered).
std::unique_ptr<DeviceContext> NewDeviceContext();
HDC AddDC(std::unique_ptr<DeviceContext> dc);
void RemoveDC(HDC dc);

// Where a DC draws: the surface, the device position of its logical origin and
// the region of the surface it may touch (in device coordinates). False for a DC
// that cannot draw (a memory DC without bitmap, a destroyed window).
struct DrawTarget {
    Surface *surface = nullptr;
    int originX = 0;
    int originY = 0;
    Region area;
    HGDIOBJ palette = nullptr;  // the DC's logical palette, for PALETTEINDEX and PALETTERGB colours
};
bool TargetOf(HDC dc, DrawTarget &target);

// A rectangle of a DC's logical coordinates in device coordinates.
RECT ToDevice(const DrawTarget &target, const RECT &logical);

// Where a window's client area lies on the screen and which of it is visible (not
// covered by windows above it, inside its ancestors). The window manager, which
// knows the windows, installs the routine; a window DC draws nowhere without it.
using WindowClientLocator = bool (*)(HWND hwnd, POINT &origin, Region &visible);
void SetWindowClientLocator(WindowClientLocator locate);

// ---- Colours and the system palette ---------------------------------------------
// A colour as the target's surface stores it: an RGB value, black or white on a
// monochrome surface, an index into the system palette on an indexed one.
// PALETTEINDEX and PALETTERGB colours go through the target's logical palette;
// a plain RGB colour on a palette screen takes the nearest static colour (a
// brush's may be dithered, see DitherOf).
COLORREF StoreColour(const DrawTarget &target, COLORREF colour);
COLORREF StoreColour(const Surface &surface, HGDIOBJ palette, COLORREF colour);
// The colour that a stored value shows (through the system palette as it is now).
COLORREF ShownColour(const Surface &surface, COLORREF stored);
// The system palette's entry nearest to a colour.
int NearestSystemIndex(COLORREF colour);
// How a solid brush of a plain RGB colour that the palette lacks is drawn on an
// indexed surface, as the platform dithers it: two static entries (as stored)
// mixed with `share` sixteenths of the second. False for a colour that is drawn
// solid (in the palette, a palette colour, or a surface of true colour).
bool DitherOf(const Surface &surface, COLORREF colour, COLORREF &first, COLORREF &second, int &share);
// Turns a colour bitmap into one of the screen's kind (device colours).
void MatchScreen(Surface &surface);
// The window manager is told when a realised palette changed the system
// palette (to send WM_PALETTECHANGED); the window is the DC's, or null.
using PaletteListener = void (*)(HWND cause);
void SetPaletteListener(PaletteListener listener);
// Fills a rectangle of device coordinates inside the target's area, with a
// colour (FillArea) or with a value as the surface stores it (FillStored).
void FillArea(DrawTarget &target, const RECT &deviceRect, COLORREF colour);
void FillStored(DrawTarget &target, const RECT &deviceRect, COLORREF stored);

// The extent of a text in the font selected into a DC; false for no DC.
bool TextExtent(HDC dc, const char *text, int length, SIZE &size);

}  // namespace w32

#endif
